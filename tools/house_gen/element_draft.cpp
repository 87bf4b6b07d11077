#include "tools/house_gen/element_draft.h"

namespace tommerly::house_gen {

namespace {
// Half of the joint left between touching pieces; well above the 0.2 mm weld grid of the timber look.
constexpr double kHalfJointMm = 0.25;
}  // namespace

void ElementDraft::CutJoints() {
    Bounds outline;
    for (const auto& b : Blocks) {
        const Bounds e = b.Extent();
        outline.Add(e.Lo);
        outline.Add(e.Hi);
    }
    for (auto& b : Blocks) {
        if (b.IsAxisAligned()) b.InsetWithin(outline, kHalfJointMm);
    }
}

void ElementDraft::Translate(const glm::dvec3& by) {
    for (auto& b : Blocks)
        b.Translate(by);
}

}  // namespace tommerly::house_gen
