#include "app/placement/placement_report.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "app/model/element_bundle.h"
#include "app/placement/placement_controller.h"
#include "app/placement/placement_flow.h"
#include "app/work/model_loader.h"
#include "core/model/element_index.h"
#include "engine/ar/simulated_site.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::app {

PlacementReport PlacementReport::Of(engine::World& world, const engine::SimulatedSite& site,
                                    const std::function<glm::vec3(glm::vec3)>& siteToSession) {
    PlacementReport r;
    auto* root = world.FindComponent<ModelLoader>(true);
    auto* flow = world.FindComponent<PlacementFlow>(true);
    auto* placement = world.FindComponent<PlacementController>(true);
    if (!root || !flow || !placement || !root->ModelRoot() || !root->Bundle() || site.ModelCount() == 0)
        return r;
    r.Placed = flow->Current() == PlacementFlow::Step::Placed;
    if (!r.Placed) return r;
    std::vector<float> errors;
    for (const core::ElementPtr& e : root->Bundle()->Index()->All()) {
        if (e->CentreMm.size() < 3) continue;
        const glm::vec3 model = ElementBundle::FileMmToMetres(e->CentreMm[0], e->CentreMm[1], e->CentreMm[2]);
        const glm::vec3 placed =
            root->ModelRoot()->GetTransform().TransformPoint(model / ElementBundle::FileUnitsToMetres);
        const glm::vec3 truth = siteToSession(site.ModelPointToSite(0, model));
        const float error = 1000 * glm::length(placed - truth);
        errors.push_back(error);
        if (error <= placement->ConfidenceMmAt(placed)) ++r.Within;
    }
    r.Elements = static_cast<int>(errors.size());
    if (errors.empty()) return r;
    std::sort(errors.begin(), errors.end());
    r.MedianMm = errors[errors.size() / 2];
    r.P95Mm = errors[std::min(errors.size() - 1, errors.size() * 95 / 100)];
    r.WorstMm = errors.back();
    return r;
}

std::string PlacementReport::Line() const {
    if (!Placed) return "[placement-report] not placed";
    return fmt::format(
        "[placement-report] placed, {} elements, {} within the estimate, median {:.1f} mm, p95 {:.1f} mm, "
        "worst {:.1f} mm",
        Elements, Within, MedianMm, P95Mm, WorstMm);
}

}  // namespace tommerly::app
