#include "app/desktop/site_marks.h"

#include "app/model/element_bundle.h"
#include "app/placement/placement_controller.h"
#include "app/placement/placement_flow.h"
#include "app/screens/drawing/drawing_mode.h"
#include "app/work/model_loader.h"
#include "engine/ar/xr_origin.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace tommerly::app {

engine::SitePane::Marks SiteMarks::Of(engine::World& world) {
    engine::SitePane::Marks marks;
    auto* flow = world.FindComponent<PlacementFlow>(true);
    auto* placement = world.FindComponent<PlacementController>(true);
    auto* root = world.FindComponent<ModelLoader>(true);
    if (!flow || !placement) return marks;
    // The app's world holds the session's space under the origin.
    const auto* origin = world.FindComponent<engine::XrOrigin>(true);
    auto toSession = [&](glm::vec3 p) {
        return origin ? origin->Object().GetTransform().InverseTransformPoint(p) : p;
    };

    const bool placed = flow->Current() == PlacementFlow::Step::Placed && placement->CurrentFit();
    if (placed) {
        for (glm::vec3 p : placement->SetPoints())
            marks.Points.push_back(toSession(p));
    } else if (const std::optional<glm::vec3> first = flow->FirstWorldPoint()) {
        marks.Points.push_back(toSession(*first));
    }
    if (flow->Pending()) marks.Aimed = toSession(*flow->Pending());
    // The corner tapped on the drawing, while its point is still to be set.
    if (const auto* drawing = world.FindComponent<DrawingMode>(true);
        drawing && drawing->PickStage() > 0 && drawing->Aimed() && drawing->AimedLocal())
        marks.Picked = *drawing->AimedLocal();

    engine::GameObject* model = root ? root->ModelRoot() : nullptr;
    if (placed && model && model->ActiveInHierarchy()) {
        const glm::vec3 c = placement->FootprintCentreLocal;
        const float w = placement->FootprintWidthM / 2, d = placement->FootprintDepthM / 2;
        const engine::Transform& t = model->GetTransform();
        for (glm::vec2 k : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)})
            marks.Outline.push_back(toSession(
                t.TransformPoint((c + glm::vec3(k.x * w, 0, k.y * d)) / ElementBundle::FileUnitsToMetres)));
    }
    return marks;
}

}  // namespace tommerly::app
