#include "app/screens/drawing/drawing_commands.h"

#include <algorithm>
#include <cmath>

#include "app/model/element_bundle.h"
#include "app/screens/drawing/drawing_mode.h"
#include "app/work/model_loader.h"
#include "core/common/invariant_number.h"
#include "engine/ar/simulated_ar_device.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/script/script_number.h"
#include "engine/ui/canvas.h"

namespace tommerly::app {

namespace {

constexpr int FingerId = 0;
constexpr int SecondFingerId = 1;
// A pinch: frames drawing the point to the middle, then frames spreading the fingers.
constexpr int PinchPanFrames = 12;
constexpr int PinchSpreadFrames = 8;

bool ModelPoint(const engine::ScriptLine& l) {
    return l.Words.size() >= 4 && l.Words[0] == "model";
}

// Dereferences the parsed values directly, so it may only be given lines that Check has accepted.
glm::vec3 PointOf(const engine::ScriptLine& l) {
    return {*engine::ScriptNumber(l.Words[1]), *engine::ScriptNumber(l.Words[2]),
            *engine::ScriptNumber(l.Words[3])};
}

std::string Text(glm::vec3 p) {
    using core::InvariantNumber;
    return InvariantNumber::Fixed(p.x, 2) + " " + InvariantNumber::Fixed(p.y, 2) + " " +
           InvariantNumber::Fixed(p.z, 2);
}

}  // namespace

DrawingCommands::DrawingCommands(engine::World& world, engine::SimulatedArDevice& device)
    : _world(world), _device(device), _eyeHeightM(device.Holder().EyeHeightM) {}

bool DrawingCommands::Knows(std::string_view v) const {
    return v == "tap-drawing" || v == "pinch-drawing" || v == "hold-phone" || v == "stand-up";
}

std::optional<std::string> DrawingCommands::Check(const engine::ScriptLine& l) const {
    if (l.Verb == "stand-up")
        return l.Text.empty() ? std::nullopt : std::optional<std::string>("stand-up takes nothing after it");
    if (!ModelPoint(l)) return l.Verb + " needs \"model\" and three numbers";
    for (size_t i = 1; i < l.Words.size(); ++i)
        if (!engine::ScriptNumber(l.Words[i])) return "not a number: " + l.Words[i];
    if (l.Verb == "pinch-drawing") {
        if (l.Words.size() != 5) return "pinch-drawing takes model X Y Z and a factor";
        if (*engine::ScriptNumber(l.Words[4]) <= 0) return "pinch-drawing needs a factor above 0";
        return std::nullopt;
    }
    const size_t allowed = l.Verb == "tap-drawing" ? 6 : 4;
    if (l.Words.size() != 4 && l.Words.size() != allowed)
        return l.Verb == "tap-drawing" ? "tap-drawing takes model X Y Z and, if any, DX DY"
                                       : "hold-phone takes model X Y Z";
    return std::nullopt;
}

std::optional<glm::vec2> DrawingCommands::PixelOf(const engine::World& world, glm::vec3 modelMetres) {
    const DrawingMode* drawing = world.FindComponent<DrawingMode>(true);
    const ModelLoader* app = world.FindComponent<ModelLoader>(true);
    if (!drawing || !drawing->IsOn() || !drawing->DrawCamera() || !app || !app->ModelRoot())
        return std::nullopt;
    const glm::vec3 w =
        app->ModelRoot()->GetTransform().TransformPoint(modelMetres / ElementBundle::FileUnitsToMetres);
    const glm::vec3 s = drawing->DrawCamera()->WorldToScreenPoint(w);
    const glm::vec2 size = drawing->DrawCamera()->PixelSize();
    if (s.z <= 0 || s.x < 0 || s.y < 0 || s.x > size.x || s.y > size.y) return std::nullopt;
    return glm::vec2(s);
}

void DrawingCommands::Finger(int phase) {
    engine::Input& in = _world.GetPlatform().Input;
    std::vector<engine::Touch> touches = in.Touches();
    // Removes just this command's own finger, so other touches stay and the finger is not listed
    // twice.
    std::erase_if(touches, [](const engine::Touch& t) { return t.FingerId == FingerId; });
    touches.push_back({FingerId, _at, glm::vec2(0), static_cast<engine::TouchPhase>(phase)});
    in.SetTouches(std::move(touches));
}

void DrawingCommands::Fingers(glm::vec2 mid, float spread, int phase) {
    engine::Input& in = _world.GetPlatform().Input;
    std::vector<engine::Touch> touches = in.Touches();
    std::erase_if(touches, [](const engine::Touch& t) {
        return t.FingerId == FingerId || t.FingerId == SecondFingerId;
    });
    const glm::vec2 half(spread / 2, 0);
    const auto p = static_cast<engine::TouchPhase>(phase);
    touches.push_back({FingerId, mid - half, glm::vec2(0), p});
    touches.push_back({SecondFingerId, mid + half, glm::vec2(0), p});
    in.SetTouches(std::move(touches));
}

engine::ScriptStep DrawingCommands::PinchDrawing(const engine::ScriptLine& l,
                                                 const engine::ScriptTick& tick) {
    using engine::ScriptStep;
    const engine::Screen& screen = _world.GetPlatform().Screen;
    const glm::vec2 middle(float(screen.Width) / 2, float(screen.Height) / 2);
    const float factor = static_cast<float>(*engine::ScriptNumber(l.Words[4]));
    if (tick.Frames == 0) {
        const glm::vec3 p = PointOf(l);
        const auto pixel = PixelOf(_world, p);
        if (!pixel) return ScriptStep::Fail("the drawing does not show model " + Text(p));
        _pinchFrom = *pixel;
        // Wide apart at the end, but within the screen: the start spread follows from the factor.
        const float widest = 0.8f * float(std::min(screen.Width, screen.Height));
        _pinchSpread = factor >= 1 ? widest / factor : widest;
        Fingers(_pinchFrom, _pinchSpread, static_cast<int>(engine::TouchPhase::Began));
        return ScriptStep::Wait();
    }
    const int f = tick.Frames;
    if (f <= PinchPanFrames) {
        // The fingers follow what they hold: a point nearer or further than the middle of the view moves
        // more or less than they do, so each frame they go half the way still left.
        if (const auto now = PixelOf(_world, PointOf(l))) _pinchFrom += (middle - *now) * 0.5f;
        Fingers(_pinchFrom, _pinchSpread, static_cast<int>(engine::TouchPhase::Moved));
        return ScriptStep::Wait();
    }
    if (f <= PinchPanFrames + PinchSpreadFrames) {
        const float t = float(f - PinchPanFrames) / PinchSpreadFrames;
        Fingers(_pinchFrom, _pinchSpread * std::pow(factor, t), static_cast<int>(engine::TouchPhase::Moved));
        return ScriptStep::Wait();
    }
    if (f == PinchPanFrames + PinchSpreadFrames + 1) {
        Fingers(_pinchFrom, _pinchSpread * factor, static_cast<int>(engine::TouchPhase::Ended));
        return ScriptStep::Wait();
    }
    // The lifted fingers leave the screen for a frame, so the next gesture starts afresh.
    if (f == PinchPanFrames + PinchSpreadFrames + 2) {
        engine::Input& in = _world.GetPlatform().Input;
        std::vector<engine::Touch> touches = in.Touches();
        std::erase_if(touches, [](const engine::Touch& t) {
            return t.FingerId == FingerId || t.FingerId == SecondFingerId;
        });
        in.SetTouches(std::move(touches));
        return ScriptStep::Wait();
    }
    return ScriptStep::Done();
}

engine::ScriptStep DrawingCommands::TapDrawing(const engine::ScriptLine& l, const engine::ScriptTick& tick) {
    using engine::ScriptStep;
    // Press on frame 0, release on frame 1, done on the call after, so that press and release fall
    // in different frames.
    if (tick.Frames == 0) {
        const glm::vec3 p = PointOf(l);
        const auto pixel = PixelOf(_world, p);
        if (!pixel) return ScriptStep::Fail("the drawing does not show model " + Text(p));
        // The offset is in reference units, downward; pixels grow upward.
        float scale = 1;
        // Without a canvas, reference units count as pixels.
        if (const auto* canvas = _world.FindComponent<engine::Canvas>()) scale = canvas->ScaleFactor();
        glm::vec2 off(0);
        if (l.Words.size() == 6) off = {*engine::ScriptNumber(l.Words[4]), *engine::ScriptNumber(l.Words[5])};
        // At scale 2, an offset of 10 20 moves pixel (500, 800) to (520, 760).
        _at = *pixel + glm::vec2(off.x, -off.y) * scale;
        Finger(static_cast<int>(engine::TouchPhase::Began));
        return ScriptStep::Wait();
    }
    // Releases at the pixel stored on frame 0, even if the view has moved since.
    if (tick.Frames == 1) {
        Finger(static_cast<int>(engine::TouchPhase::Ended));
        return ScriptStep::Wait();
    }
    return ScriptStep::Done();
}

engine::ScriptStep DrawingCommands::Run(const engine::ScriptLine& l, const engine::ScriptTick& tick, double) {
    if (l.Verb == "tap-drawing") return TapDrawing(l, tick);
    if (l.Verb == "pinch-drawing") return PinchDrawing(l, tick);
    engine::DeviceHolder& holder = _device.Holder();
    if (l.Verb == "stand-up") {
        holder.EyeHeightM = _eyeHeightM;
        return engine::ScriptStep::Done();
    }
    // The phone's camera sits at its upper-left corner, so holding that corner at the point puts the camera
    // there: feet below it, the phone as high above them as the point is.
    const glm::vec3 site =
        _device.Site().ModelCount() > 0 ? _device.Site().ModelPointToSite(0, PointOf(l)) : PointOf(l);
    holder.StandAt({site.x, 0, site.z});
    holder.EyeHeightM = site.y;
    return engine::ScriptStep::Done();
}

}  // namespace tommerly::app
