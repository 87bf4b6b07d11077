#pragma once

#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/ui_rect.h"

namespace tommerly::engine {

class GameObject;
class Graphic;
class Text;
class World;

// A text as a person looking at the screen reads it.
struct VisibleText {
    const Text* Source = nullptr;
    std::string Content;  // rich-text tags removed
    glm::vec4 Color{1};
    UiRect Px;  // the part of its rectangle that is on screen, in pixels
};

// Where a finger can press: the button, row or object asked for, and the screen pixel (y up) at which the
// event system's raycast gives the touch to it.
struct TapTarget {
    GameObject* Object = nullptr;
    glm::vec2 Pixel{0};
};

// The answer to a look-up for a finger: the target, or the sentence saying why there is none.
struct TapSearch {
    std::optional<TapTarget> Target;
    std::string Why;
    explicit operator bool() const { return Target.has_value(); }
};

// Eyes and the aim of a finger for headless runs and tests: reads what the canvases draw right now, as the UI
// pass draws it (active objects, enabled graphics, clipped by the canvas and every mask above them, later
// over earlier), and asks the event system's raycast where a touch would go. Knows nothing of any app.
//
// A text is visible when it has something to read, is not fully transparent, keeps part of its rectangle
// inside the clipping and is not fully hidden under an opaque fill drawn after it. A button or row is
// tappable when one of its texts is visible and a touch at its centre (or at its text's centre) would reach
// it: a button under a veil, a sheet or a neighbour is not.
class UiProbe {
  public:
    // Takes a snapshot of the world's canvases; the probe does not follow later changes.
    explicit UiProbe(const World& world);

    const std::vector<VisibleText>& Texts() const { return _texts; }
    // The first visible text (in drawing order) that contains `part`; nullptr when none does.
    const VisibleText* FindText(std::string_view part) const;

    // The visible, interactable button or row (the nearest object up from a text that takes presses or
    // clicks) one of whose texts reads exactly `label`; the topmost when several do.
    TapSearch Button(std::string_view label) const;
    // The object at `path` ("A/B/C": an object named C whose parent is B under A, from any depth), when a
    // touch at its centre would reach it (or the button it is part of).
    TapSearch Path(std::string_view path) const;

    // The visible texts quoted and joined, for a failure message: «A», «B», … (at most `limit` of them).
    std::string Describe(size_t limit = 40) const;

    // The first object, in scene order, at `path` (see `Path`); one that is switched on wins over one that
    // is not. nullptr when no object has that path.
    static GameObject* Find(const World& world, std::string_view path);
    // "Root/…/Name" of an object.
    static std::string PathOf(const GameObject& o);
    // The object that takes a press on `o`: the nearest one up from it (itself included) with an enabled
    // press or click handler, as the event system routes presses; nullptr when none.
    static GameObject* PressOwner(GameObject* o);
    // A text's content as it reads: without the tags that rich text interprets.
    static std::string Readable(const Text& text);

  private:
    struct Drawn {
        GameObject* Object = nullptr;
        engine::Graphic* Drawing = nullptr;  // its enabled graphic, if it has one
        UiRect Px;                           // its rectangle, pixels
        UiRect VisiblePx;                    // the part inside the clipping
    };
    void Visit(GameObject& o, const UiRect& parent, const UiRect& clip, float scale);
    const Drawn* DrawnOf(const GameObject* o) const;
    // Whether a touch at `pixel` reaches `owner` (or, with no owner, `inside` or something under it).
    bool Reaches(glm::vec2 pixel, GameObject* owner, const GameObject* inside, std::string& coveredBy) const;
    TapSearch TapOn(GameObject& object, GameObject* owner, const std::string& name) const;

    const World& _world;
    std::vector<Drawn> _drawn;  // drawing order
    std::vector<VisibleText> _texts;
};

}  // namespace tommerly::engine
