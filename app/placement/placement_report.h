#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <string>

namespace tommerly::engine {
class SimulatedSite;
class World;
}  // namespace tommerly::engine

namespace tommerly::app {

// How well the app has placed the model on the simulated site: every element's designed centre, where the
// app put it against where it stands on the site, and whether that error lies within the placement's own
// estimate there. The accuracy runs of the phone build and the desktop compare by it.
struct PlacementReport {
    bool Placed = false;
    int Elements = 0;
    int Within = 0;
    float MedianMm = 0, P95Mm = 0, WorstMm = 0;

    // `siteToSession` carries a site point into the AR session's space (the tracker's drift and scale on
    // the simulated phone; none where a test runtime tracks the site exactly).
    static PlacementReport Of(engine::World& world, const engine::SimulatedSite& site,
                              const std::function<glm::vec3(glm::vec3)>& siteToSession);
    // "[placement-report] placed, 81 elements, 79 within the estimate, median 12.3 mm, …"
    std::string Line() const;
};

}  // namespace tommerly::app
