/*
 * Works out which texts can be read on the canvases and where a touch would reach a button or
 * object. The constructor walks the canvases once and stores their objects in drawing order, then
 * keeps the texts that no later opaque image covers. Button and Path take positions from that
 * snapshot but ask the current event system, through Reaches, who gets the touch. The snapshot
 * holds raw pointers, so build a new probe after the scene changes.
 */
#include "engine/ui/ui_probe.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::engine {

namespace {

// A fill this opaque hides what lies under it.
constexpr float OpaqueAlpha = 0.99f;
// A text this transparent cannot be read.
constexpr float UnreadableAlpha = 0.01f;

// The result is a view into the same characters, so they must outlive it. Whitespace alone gives
// an empty view.
std::string_view Trimmed(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\n\r");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\n\r") - b + 1);
}

// Shared edges count as inside, so a fill of exactly the same rectangle covers a text.
bool Contains(const UiRect& outer, const UiRect& inner) {
    return inner.Min.x >= outer.Min.x && inner.Min.y >= outer.Min.y && inner.Max.x <= outer.Max.x &&
           inner.Max.y <= outer.Max.y;
}

// H is a handler interface that a class takes on beside Component, as Toggle does, so a
// dynamic_cast on each component finds it.
template <class H>
bool HasEnabled(const GameObject& o) {
    for (const auto& c : o.Components())
        if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled() && !c->IsDestroyed()) return true;
    return false;
}

// An object with neither control counts as interactable, which lets a plain row with a handler
// pass.
bool Interactable(const GameObject& o) {
    if (auto* b = o.GetComponent<engine::Button>(); b && !b->Interactable) return false;
    if (auto* f = o.GetComponent<InputField>(); f && !f->Interactable) return false;
    return true;
}

bool IsUnder(const GameObject* o, const GameObject& ancestor) {
    for (; o; o = o->Parent())
        if (o == &ancestor) return true;
    return false;
}

// Whether `o` and its parents carry the names of `segments`, last segment first.
bool EndsWith(const GameObject& o, const std::vector<std::string_view>& segments) {
    const GameObject* at = &o;
    // The test lowers i before the body runs, so the unsigned index ends at 0 without wrapping.
    // For A/B/C the object itself must be C, its parent B and its grandparent A.
    for (size_t i = segments.size(); i-- > 0;) {
        if (!at || at->Name() != segments[i]) return false;
        at = at->Parent();
    }
    return true;
}

// Depth first, a parent before its children. The first active match stops the search; the first
// inactive one is only remembered, as an active one may still follow.
void FindIn(const GameObject& o, const std::vector<std::string_view>& segments, GameObject*& active,
            GameObject*& inactive) {
    if (active || o.IsDestroyed()) return;
    if (EndsWith(o, segments)) {
        auto* self = const_cast<GameObject*>(&o);
        if (o.ActiveInHierarchy()) {
            active = self;
            return;
        }
        if (!inactive) inactive = self;
    }
    for (const auto& ch : o.Children())
        FindIn(*ch, segments, active, inactive);
}

}  // namespace

UiProbe::UiProbe(const World& world) : _world(world) {
    std::vector<Canvas*> canvases;
    Canvas::All(world, canvases);
    for (Canvas* c : canvases) {
        const float scale = c->ScaleFactor();
        const UiRect rect = c->Rect();
        GameObject& root = c->Object();
        auto* g = root.GetComponent<engine::Graphic>();
        // The root has its own entry because Visit starts at its children. An object without an
        // enabled graphic is listed too, with a null Drawing, so that DrawnOf can still find it.
        _drawn.push_back({&root, g && g->Enabled() ? g : nullptr, rect.Scaled(scale), rect.Scaled(scale)});
        for (const auto& ch : root.Children())
            Visit(*ch, rect, rect, scale);
    }

    // Runs only after all canvases are walked, since what covers a text may belong to a later
    // canvas.
    for (size_t i = 0; i < _drawn.size(); ++i) {
        const auto* text = dynamic_cast<const Text*>(_drawn[i].Drawing);
        if (!text || text->Color.a < UnreadableAlpha) continue;
        std::string content = Readable(*text);
        if (Trimmed(content).empty()) continue;
        const UiRect& seen = _drawn[i].VisiblePx;
        if (seen.Empty()) continue;
        bool hidden = false;
        // Later entries are drawn over this one. A single image has to cover the whole visible
        // part: two that hide one half each leave the text listed.
        for (size_t j = i + 1; j < _drawn.size() && !hidden; ++j) {
            const auto* fill = dynamic_cast<const Image*>(_drawn[j].Drawing);
            hidden = fill && fill->Color.a >= OpaqueAlpha && Contains(_drawn[j].VisiblePx, seen);
        }
        if (!hidden) _texts.push_back({text, std::move(content), text->Color, seen});
    }
}

void UiProbe::Visit(GameObject& o, const UiRect& parent, const UiRect& clip, float scale) {
    // The same walk as the UI pass: what it skips is not drawn, so not seen.
    if (o.IsDestroyed() || !o.ActiveSelf()) return;
    const auto* rt = o.GetComponent<RectTransform>();
    const UiRect rect = rt ? rt->RectIn(parent) : parent;
    UiRect inner = clip;
    if (auto* m = o.GetComponent<RectMask>(); m && m->Enabled()) inner = clip.Intersect(rect);
    if (inner.Empty()) return;
    auto* g = o.GetComponent<engine::Graphic>();
    // An object outside the clip still gets an entry, with an empty VisiblePx, because its
    // children may lie inside. With a rectangle from (0,0) to (100,40), a clip that starts at x =
    // 60 and scale 2, VisiblePx runs from (120,0) to (200,80).
    _drawn.push_back(
        {&o, g && g->Enabled() ? g : nullptr, rect.Scaled(scale), rect.Intersect(inner).Scaled(scale)});
    for (const auto& ch : o.Children())
        Visit(*ch, rect, inner, scale);
}

const UiProbe::Drawn* UiProbe::DrawnOf(const GameObject* o) const {
    for (const Drawn& d : _drawn)
        if (d.Object == o) return &d;
    return nullptr;
}

const VisibleText* UiProbe::FindText(std::string_view part) const {
    for (const VisibleText& t : _texts)
        if (t.Content.find(part) != std::string::npos) return &t;
    return nullptr;
}

// With an owner, the hit must lead up to exactly that owner, so a button nested in a row takes the
// touch away from the row. `coveredBy` is written only when the answer is false.
bool UiProbe::Reaches(glm::vec2 pixel, GameObject* owner, const GameObject* inside,
                      std::string& coveredBy) const {
    EventSystem* events = EventSystem::Current(_world);
    if (!events || !events->Object().GetComponent<PointerInputModule>()) {
        coveredBy = "no event system takes touches";
        return false;
    }
    Graphic* hit = events->RaycastAt(pixel);
    GameObject* hitObject = hit ? &hit->Object() : nullptr;
    const bool reached = owner ? PressOwner(hitObject) == owner : IsUnder(hitObject, *inside);
    if (!reached) coveredBy = hitObject ? "covered by " + PathOf(*hitObject) : "nothing there takes touches";
    return reached;
}

// Tries each text that reads as the label, ignoring whitespace at both ends. A later success
// replaces an earlier one, and the reason for a failure is used only when no text gave a target.
TapSearch UiProbe::Button(std::string_view label) const {
    const std::string_view wanted = Trimmed(label);
    TapSearch found;
    std::string why;
    for (const VisibleText& t : _texts) {
        if (Trimmed(t.Content) != wanted) continue;
        GameObject& textObject = t.Source->Object();
        GameObject* owner = PressOwner(&textObject);
        if (!owner) {
            // Kept only while there is no other reason; a button that fails later in the loop
            // overwrites it, as that says more than a stray label.
            if (why.empty())
                why = "\"" + std::string(wanted) + "\" is a text on no button (" + PathOf(textObject) + ")";
            continue;
        }
        if (!Interactable(*owner)) {
            why = PathOf(*owner) + " is not interactable";
            continue;
        }
        const Drawn* box = DrawnOf(owner);
        std::string covered;
        // Its centre first, as a finger aims; then the centre of its text, for a row whose middle holds
        // another control.
        for (const glm::vec2 at : {box ? box->VisiblePx.Center() : t.Px.Center(), t.Px.Center()}) {
            if (box && box->VisiblePx.Empty()) break;
            if (Reaches(at, owner, owner, covered)) {
                found.Target = TapTarget{owner, at};  // a later one is drawn over an earlier one
                break;
            }
        }
        // The target may come from an earlier text with another owner, which is no success for
        // this one.
        if (!found.Target || found.Target->Object != owner) why = PathOf(*owner) + ": " + covered;
    }
    if (!found.Target)
        found.Why = why.empty() ? "no visible button or row reads \"" + std::string(wanted) + "\"" : why;
    return found;
}

// The checks go from the object's existence to the touch itself, so Why names the first obstacle.
// `d` stays in scope in the later branches and is not null there. The target is the object asked
// for, even when its button up the tree takes the press.
TapSearch UiProbe::Path(std::string_view path) const {
    TapSearch result;
    GameObject* target = Find(_world, path);
    const std::string name(path);
    if (!target) {
        result.Why = "no object at " + name;
    } else if (!target->ActiveInHierarchy()) {
        result.Why = name + " is switched off";
    } else if (const Drawn* d = DrawnOf(target); !d) {
        result.Why = name + " is not on a canvas that is drawn";
    } else if (d->VisiblePx.Empty()) {
        result.Why = name + " is clipped away";
    } else if (GameObject* owner = PressOwner(target); owner && !Interactable(*owner)) {
        result.Why = PathOf(*owner) + " is not interactable";
    } else {
        std::string covered;
        const glm::vec2 at = d->VisiblePx.Center();
        if (Reaches(at, owner, target, covered))
            result.Target = TapTarget{target, at};
        else
            result.Why = name + ": " + covered;
    }
    return result;
}

std::string UiProbe::Describe(size_t limit) const {
    if (_texts.empty()) return "no text";
    std::string out;
    size_t n = 0;
    for (const VisibleText& t : _texts) {
        // n counts the texts already written: with five texts and a limit of 2, two are quoted and
        // the end says 3 more.
        if (n == limit) {
            out += ", … (" + std::to_string(_texts.size() - n) + " more)";
            break;
        }
        std::string line = t.Content;
        // Line breaks become spaces, so the message stays on one line.
        for (char& c : line)
            if (c == '\n' || c == '\r') c = ' ';
        out += (n++ ? ", \"" : "\"") + line + "\"";
    }
    return out;
}

GameObject* UiProbe::Find(const World& world, std::string_view path) {
    std::vector<std::string_view> segments;
    for (size_t start = 0; start <= path.size();) {
        // A missing slash is clamped to the path's end, which yields the last segment and then
        // ends the loop. For A/B, start goes 0, 2, 4 and the segments are A and B. An empty path
        // or a trailing slash leaves an empty segment, refused below.
        const size_t slash = std::min(path.find('/', start), path.size());
        segments.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    for (std::string_view s : segments)
        if (s.empty()) return nullptr;
    GameObject *active = nullptr, *inactive = nullptr;
    for (const auto& r : world.Roots())
        FindIn(*r, segments, active, inactive);
    return active ? active : inactive;
}

std::string UiProbe::PathOf(const GameObject& o) {
    return o.Parent() ? PathOf(*o.Parent()) + "/" + o.Name() : o.Name();
}

// Both kinds of handler are tested at each level before moving up, so the nearer object wins
// whichever kind it has.
GameObject* UiProbe::PressOwner(GameObject* o) {
    for (; o; o = o->Parent())
        if (!o->IsDestroyed() && (HasEnabled<PointerPressHandler>(*o) || HasEnabled<PointerClickHandler>(*o)))
            return o;
    return nullptr;
}

// Only the two bold tags are removed and other angle brackets stay: <b>Hi</b> <i> reads as Hi <i>.
std::string UiProbe::Readable(const Text& text) {
    if (!text.RichText) return text.Content;
    std::string out;
    const std::string_view s = text.Content;
    for (size_t i = 0; i < s.size();) {
        if (s.compare(i, 3, "<b>") == 0) {
            i += 3;
        } else if (s.compare(i, 4, "</b>") == 0) {
            i += 4;
        } else {
            out += s[i++];
        }
    }
    return out;
}

}  // namespace tommerly::engine
