#pragma once

#include <glm/glm.hpp>

#include <optional>
#include <string>

#include "engine/script/script_commands.h"

namespace tommerly::engine {
class Platform;
class SimulatedArDevice;
class World;
}  // namespace tommerly::engine

namespace tommerly::app {

// Script commands for the drawing and for how the person holds the phone at a corner. Points after "model"
// are metres in the model's own axes (file millimetres / 1000 with x negated, as the placement's corners
// are given), so a script names a corner of the building the same way for the drawing and for the site:
//   tap-drawing model X Y Z [DX DY]  a finger taps the drawing where that point shows, DX DY reference units
//                                    off it (x to the right, y down), as a person taps near a corner;
//                                    fails when the drawing is not on or does not show the point
//   pinch-drawing model X Y Z F      two fingers put down around where that point shows draw it to the
//                                    middle of the screen, then spread F times as wide apart (F > 1 zooms
//                                    in), as a person pulls a far corner of a long building near; fails
//                                    when the drawing is not on or does not show the point
//   hold-phone model X Y Z           the person crouches and holds the phone's upper-left corner (where its
//                                    camera is) at that point of the house on the site, facing as before
//   stand-up                         back on their feet, the phone at eye height again
// A tap presses in one frame and lifts in the next, as the screen commands do.
class DrawingCommands : public engine::ScriptCommands {
  public:
    DrawingCommands(engine::World& world, engine::SimulatedArDevice& device);

    bool Knows(std::string_view verb) const override;
    std::optional<std::string> Check(const engine::ScriptLine& line) const override;
    engine::ScriptStep Run(const engine::ScriptLine& line, const engine::ScriptTick& tick,
                           double dt) override;

    // The screen pixel (y up) where `modelMetres` shows on the drawing; absent when the drawing is not on or
    // the point is behind the camera or off the screen.
    static std::optional<glm::vec2> PixelOf(const engine::World& world, glm::vec3 modelMetres);

  private:
    engine::ScriptStep TapDrawing(const engine::ScriptLine& line, const engine::ScriptTick& tick);
    engine::ScriptStep PinchDrawing(const engine::ScriptLine& line, const engine::ScriptTick& tick);
    void Finger(int phase);
    void Fingers(glm::vec2 mid, float spread, int phase);

    engine::World& _world;
    engine::SimulatedArDevice& _device;
    float _eyeHeightM;
    glm::vec2 _at{0};
    glm::vec2 _pinchFrom{0};
    float _pinchSpread = 0;
};

}  // namespace tommerly::app
