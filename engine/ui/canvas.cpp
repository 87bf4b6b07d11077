/*
 * Works out how many pixels a canvas unit covers on the current screen, and gathers the canvases
 * of a world in drawing order.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::engine {

float Canvas::ScaleFor(glm::vec2 screen, glm::vec2 reference, float match) {
    // Sizes of zero or less have no usable logarithm; a scale of 1 also keeps Size from dividing
    // by zero.
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
    const float w = std::log2(screen.x / reference.x);
    const float h = std::log2(screen.y / reference.y);
    // For 780x844 against 390x844, w is 1 and h is 0; a match of 0.5 gives 2^0.5, about 1.41.
    return std::exp2(w + (h - w) * std::clamp(match, 0.0f, 1.0f));
}

float Canvas::ScaleFactor() const {
    const Screen& s = GetPlatform().Screen;
    return ScaleFor({float(s.Width), float(s.Height)}, ReferenceResolution, MatchWidthOrHeight);
}

glm::vec2 Canvas::Size() const {
    const Screen& s = GetPlatform().Screen;
    return glm::vec2(float(s.Width), float(s.Height)) / ScaleFactor();
}

namespace {
void Collect(const GameObject& o, std::vector<Canvas*>& out) {
    // An inactive object hides its whole subtree, whereas a merely disabled canvas does not stop
    // the search below it.
    if (o.IsDestroyed() || !o.ActiveSelf()) return;
    if (auto* c = o.GetComponent<Canvas>(); c && c->Enabled()) {
        out.push_back(c);
        return;  // nested canvases draw as part of their parent
    }
    for (const auto& ch : o.Children())
        Collect(*ch, out);
}
}  // namespace

void Canvas::All(const World& world, std::vector<Canvas*>& out) {
    out.clear();
    for (const auto& r : world.Roots())
        Collect(*r, out);
    // Insertion sort: stable, in place and allocation-free for the handful there are.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->SortingOrder < out[j - 1]->SortingOrder; --j)
            std::swap(out[j], out[j - 1]);
}

}  // namespace tommerly::engine
