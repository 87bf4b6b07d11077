/*
 * Reads a text script into a list of checked commands and plays them against the simulated device,
 * a few or many per frame. Parse does all the checking of words and counts, so BeforeFrame indexes
 * numbers and looks up names without testing them again. BeforeFrame runs commands in order until
 * one sets a wait, a sleep or a condition, and Blocked then holds the script across later frames
 * until that is used up. Parse must therefore succeed before BeforeFrame is called.
 */
#include "engine/ar/device_script.h"

#include <charconv>
#include <map>
#include <sstream>

#include "engine/ar/simulated_ar_device.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"

namespace tommerly::engine {
namespace {

// Parse accepts a key command only if its name is in this table, which is what lets BeforeFrame
// use at() without it throwing.
const std::map<std::string, Key>& KeyNames() {
    static const std::map<std::string, Key> names{{"Escape", Key::Escape},
                                                  {"Return", Key::Return},
                                                  {"Backspace", Key::Backspace},
                                                  {"Delete", Key::Delete},
                                                  {"Left", Key::Left},
                                                  {"Right", Key::Right},
                                                  {"Up", Key::Up},
                                                  {"Down", Key::Down},
                                                  {"Home", Key::Home},
                                                  {"End", Key::End},
                                                  {"Tab", Key::Tab},
                                                  {"Space", Key::Space},
                                                  {"W", Key::W},
                                                  {"A", Key::A},
                                                  {"S", Key::S},
                                                  {"D", Key::D},
                                                  {"Q", Key::Q},
                                                  {"E", Key::E},
                                                  {"R", Key::R},
                                                  {"F", Key::F},
                                                  {"P", Key::P},
                                                  {"Shift", Key::Shift},
                                                  {"Control", Key::Control},
                                                  {"F1", Key::F1}};
    return names;
}

// Unsupported has no entry, so a script cannot set it as a condition.
const std::map<std::string, NotTrackingReason>& Reasons() {
    static const std::map<std::string, NotTrackingReason> names{
        {"None", NotTrackingReason::None},
        {"Initializing", NotTrackingReason::Initializing},
        {"Relocalizing", NotTrackingReason::Relocalizing},
        {"InsufficientLight", NotTrackingReason::InsufficientLight},
        {"InsufficientFeatures", NotTrackingReason::InsufficientFeatures},
        {"ExcessiveMotion", NotTrackingReason::ExcessiveMotion},
        {"CameraUnavailable", NotTrackingReason::CameraUnavailable}};
    return names;
}

// The whole word must be consumed: "1.5" passes, while "1.5m" stops at the "m" and is refused.
// from_chars ignores the locale, so the decimal sign is a point on every machine.
bool Number(const std::string& s, float& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

constexpr int UntilLimitFrames = 600;

}  // namespace

// Stops at the first bad line and returns false; commands from the lines above it stay in the
// list.
bool DeviceScript::Parse(const std::string& text, std::string& error) {
    _commands.clear();
    _next = 0;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // The cut comes before the line is split into words, so a "#" inside the text of a log
        // command ends that text too.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        Command c;
        c.Line = n;
        // Blank and comment-only lines are skipped, but n has already counted them, so errors give
        // the line as seen in an editor.
        if (!(words >> c.Verb)) continue;
        for (std::string w; words >> w;)
            c.Words.push_back(w);
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(n) + ": " + why;
            return false;
        };
        const std::string& v = c.Verb;
        if (v == "stand" || v == "walk" || v == "look" || v == "aim") {
            // Index of the first coordinate. In "walk model 1 0 2 1.5" it is 1, so the coordinates
            // are words 1 to 3 and the speed is word 4.
            size_t i = 0;
            if (!c.Words.empty() && c.Words[0] == "model") {
                c.Model = true;
                i = 1;
            }
            float xyz[3];
            for (int k = 0; k < 3; ++k)
                if (i + static_cast<size_t>(k) >= c.Words.size() ||
                    !Number(c.Words[i + static_cast<size_t>(k)], xyz[k]))
                    return fail(v + " needs three numbers");
            c.Point = {xyz[0], xyz[1], xyz[2]};
            if (v == "walk" && i + 3 < c.Words.size()) {
                float speed;
                // Written as a negated comparison so that NaN is refused along with zero and
                // negative speeds.
                if (!Number(c.Words[i + 3], speed) || !(speed > 0))
                    return fail("walk speed must be a positive number");
                c.Numbers.push_back(speed);
            }
        } else if (v == "wait" || v == "sleep" || v == "face") {
            const size_t need = v == "face" ? 2 : 1;
            if (c.Words.size() != need) return fail(v + " needs " + std::to_string(need) + " number(s)");
            for (const std::string& w : c.Words) {
                float f;
                if (!Number(w, f)) return fail("not a number: " + w);
                c.Numbers.push_back(f);
            }
        } else if (v == "key" || v == "press" || v == "release") {
            if (c.Words.size() != 1 || !KeyNames().contains(c.Words[0])) return fail("unknown key");
        } else if (v == "condition") {
            if (c.Words.size() != 1 || !Reasons().contains(c.Words[0])) return fail("unknown reason");
        } else if (v == "until") {
            if (c.Words.size() != 1 || (c.Words[0] != "tracking" && c.Words[0] != "plane"))
                return fail("until tracking or until plane");
        } else if (v != "log" && v != "quit") {
            return fail("unknown command " + v);
        }
        // v refers into c, so neither may be read after this move.
        _commands.push_back(std::move(c));
    }
    return true;
}

// Tells whether the script must hold for this frame, and uses up one frame's worth of waiting as
// it does so. It may return true only once per frame, which holds because a true result ends the
// loop in BeforeFrame.
bool DeviceScript::Blocked(SimulatedArDevice& device, double dt) {
    // The frame that issues the wait counts as well: "wait 3" drops to 2 at once, then to 1 and 0
    // on the next two frames, and the following command runs before the fourth.
    if (_waitFrames > 0) {
        --_waitFrames;
        return true;
    }
    if (_waitSeconds > 0) {
        _waitSeconds -= dt;
        return true;
    }
    switch (_until) {
        case Until::Nothing:
            return false;
        case Until::Arrived:
            if (device.Holder().Walking()) return true;
            break;
        case Until::Tracking:
            // The counter rises only while the goal is unmet. The 600th failed check falls
            // through, so a session that never tracks cannot hang the run.
            if (device.State() != ArSessionState::SessionTracking && ++_untilFrames < UntilLimitFrames)
                return true;
            break;
        case Until::Plane:
            if (device.Planes().empty() && ++_untilFrames < UntilLimitFrames) return true;
            break;
    }
    // Cleared once the goal is met or the limit is reached, so that later commands are not held by
    // it.
    _until = Until::Nothing;
    return false;
}

void DeviceScript::BeforeFrame(SimulatedArDevice& device, Platform& platform, double dt) {
    // Blocked comes last in the condition because it has side effects: it must not count time down
    // when there is no command left to hold back.
    while (!_quit && _next < _commands.size() && !Blocked(device, dt)) {
        const Command& c = _commands[_next++];
        const std::string& v = c.Verb;
        glm::vec3 p = c.Point;
        // Converted when the command runs rather than when it is parsed, so the model's placement
        // at that moment counts. With no model on the site the point is taken as site metres.
        if (c.Model && device.Site().ModelCount() > 0) p = device.Site().ModelPointToSite(0, p);
        DeviceHolder& holder = device.Holder();
        if (v == "wait") {
            _waitFrames = static_cast<int>(c.Numbers[0]);
        } else if (v == "sleep") {
            _waitSeconds = c.Numbers[0];
        } else if (v == "stand") {
            holder.StandAt(p);
        } else if (v == "walk") {
            holder.WalkTo(p, c.Numbers.empty() ? std::nullopt : std::optional<float>(c.Numbers[0]));
            // WalkTo has just set a target, so the next Blocked check holds the script until the
            // holder reaches it or the target is dropped.
            _until = Until::Arrived;
        } else if (v == "face") {
            holder.Face(c.Numbers[0], c.Numbers[1]);
        } else if (v == "look") {
            holder.LookAt(p);
        } else if (v == "aim") {
            holder.AimAt(p, device.Random());
        } else if (v == "key") {
            platform.Input.TapKey(KeyNames().at(c.Words[0]));
        } else if (v == "press") {
            platform.Input.PressKey(KeyNames().at(c.Words[0]));
        } else if (v == "release") {
            platform.Input.ReleaseKey(KeyNames().at(c.Words[0]));
        } else if (v == "condition") {
            device.SetCondition(Reasons().at(c.Words[0]));
        } else if (v == "until") {
            _until = c.Words[0] == "tracking" ? Until::Tracking : Until::Plane;
            // Each until gets the full frame limit, whatever an earlier one used.
            _untilFrames = 0;
        } else if (v == "log") {
            std::string text;
            for (const std::string& w : c.Words)
                text += (text.empty() ? "" : " ") + w;
            platform.Log.Info("[script] " + text);
        } else if (v == "quit") {
            _quit = true;
        }
    }
}

}  // namespace tommerly::engine
