#pragma once

namespace tommerly::engine {

class SimulatedSite;

// A model on the site as it stands part way through building: only what lies no higher than a height above
// its foot is there yet, standing on a plinth of a given height under the footprint of the finished model
// (the foundation of a house, for instance). The model's pose on the site is raised by the plinth, so
// ModelPointToSite still tells where a point of the model stands.
class SiteStage {
  public:
    // Returns false when the model has nothing that low.
    static bool BuildUpTo(SimulatedSite& site, int model, float keepBelowM, float plinthM);
};

}  // namespace tommerly::engine
