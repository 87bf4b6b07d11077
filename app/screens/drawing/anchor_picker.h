#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <optional>
#include <string>

#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class GameObject;
class Log;
class Text;
}  // namespace tommerly::engine

namespace tommerly::app {

class DrawingMarkers;
class Kit;
class PlacementFlow;
struct CornerSnap;

// Picking the two anchor points on the drawing: a corner tapped on the drawing, then confirmed where the
// phone stands ("Sett ankerpunkt"), first one corner and then the one diagonally across. Holds the card that
// says what to do, the corner aimed at and its dot, and the dot of the first point once set. The card's text
// is kept here and shown on the card when there is one.
class AnchorPicker {
  public:
    // Which point is being picked.
    enum class Stage { Off = 0, First = 1, Second = 2 };
    // What a press on "Sett ankerpunkt" came to.
    enum class Confirmed {
        NothingAimed,  // no corner tapped yet; nothing changed
        Unable,        // no placement flow or no AR camera to ask; nothing changed
        Refused,       // the card says why; the stage stays
        FirstAgain,    // AR began a new tracking space since the first point: the card asks for it again
        FirstSet,      // the second point is next
        Placed,        // both points set: the model is placed
    };

    explicit AnchorPicker(DrawingMarkers& markers) : _markers(markers) {}

    // Builds the card under `ui`, hidden; "Avbryt" runs `cancel` and "Sett ankerpunkt" runs `confirm`.
    void Build(Kit& kit, engine::GameObject& ui, std::function<void()> cancel, std::function<void()> confirm);

    // Picking the first point from nothing, the card on top.
    void Start();
    // A tap on the drawing snapped to `snap`; `modelPoint` is that corner in the model's axes at metre scale,
    // as the placement flow takes it.
    void Aim(const CornerSnap& snap, glm::vec3 modelPoint);
    // Sets the point aimed at with the phone standing at `phoneAt` (world): to the placement flow through
    // `flow`. `whyNotTracking` is present when AR cannot set a point now; `flow` and `phoneAt` may be
    // missing, and nothing is asked then.
    Confirmed Confirm(PlacementFlow* flow, std::optional<glm::vec3> phoneAt,
                      const std::optional<std::string>& whyNotTracking, engine::Log& log);
    // Done or given up: no points, the dots and the card away.
    void End();
    // The drawing goes away under it: the card away, the dots left as they are.
    void Interrupt();

    Stage Current() const { return _stage; }
    bool Picking() const { return _stage != Stage::Off; }
    const std::optional<glm::vec3>& Aimed() const { return _aimed; }
    const std::optional<glm::vec3>& AimedModelPoint() const { return _aimedModel; }
    const std::string& Text() const { return _text; }

  private:
    void SayStage();
    void Say(std::string s);

    DrawingMarkers& _markers;
    Stage _stage = Stage::Off;
    std::optional<glm::vec3> _aimed;       // world
    std::optional<glm::vec3> _aimedModel;  // the model's axes, metres
    std::string _text;
    engine::WeakRef<engine::GameObject> _card;
    engine::WeakRef<engine::Text> _cardText;
};

}  // namespace tommerly::app
