#pragma once

#include "engine/scene/component.h"

namespace tommerly::engine {
class World;
}

namespace tommerly::app {

class CheckUi;

// The desktop window's keys for the check screen's placement bar, each the same as a tap on the button it
// names while that button shows: Space the action button ("Sikt punkt", "Sett ankerpunkt"), Backspace "Sikt
// på nytt", F "Snu 180°", R "Start på nytt". F1 writes the window's keys to the log. Keys are left to a text
// field while one has the focus. A phone has none of this.
class CheckKeys : public engine::Component {
  public:
    static constexpr const char* HelpNo =
        "[Tommerly] taster: mellomrom = Sikt punkt / Sett ankerpunkt, Backspace = Sikt på nytt, F = Snu "
        "180°, "
        "R = Start på nytt, W/A/S/D = gå, Q/E og piler = snu og se, Shift = fortere, F1 = denne hjelpen";

    // Adds the keys for the world's check screen (nothing without one).
    static CheckKeys* Add(engine::World& world);

  protected:
    void Update() override;

  private:
    bool Press(const char* button) const;

    CheckUi* _check = nullptr;
};

}  // namespace tommerly::app
