#include "engine/ar/device_commands.h"

#include <map>
#include <string>

#include "engine/ar/simulated_ar_device.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/script/script_number.h"

namespace tommerly::engine {
namespace {

// Built on the first call and kept. Check and Run both look names up here, so a new key needs only
// an entry in this table. The transparent comparison lets a lookup take a string view without
// building a string.
const std::map<std::string, Key, std::less<>>& KeyNames() {
    static const std::map<std::string, Key, std::less<>> names{{"Escape", Key::Escape},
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

// NotTrackingReason::Unsupported has no entry, so a script cannot ask for it.
const std::map<std::string, NotTrackingReason, std::less<>>& Reasons() {
    static const std::map<std::string, NotTrackingReason, std::less<>> names{
        {"None", NotTrackingReason::None},
        {"Initializing", NotTrackingReason::Initializing},
        {"Relocalizing", NotTrackingReason::Relocalizing},
        {"InsufficientLight", NotTrackingReason::InsufficientLight},
        {"InsufficientFeatures", NotTrackingReason::InsufficientFeatures},
        {"ExcessiveMotion", NotTrackingReason::ExcessiveMotion},
        {"CameraUnavailable", NotTrackingReason::CameraUnavailable}};
    return names;
}

// Ticks after which an until line gives up waiting, so that a script cannot hang on it.
constexpr int UntilLimitFrames = 600;

bool PointVerb(std::string_view v) {
    return v == "stand" || v == "walk" || v == "look" || v == "aim";
}

// Where the three numbers of a point begin: after the word "model", if it is there.
size_t PointStart(const ScriptLine& l) {
    // The result is also the offset for what follows the point: in "walk model 1 0 2 1.5" it is 1,
    // so the point is words 1 to 3 and the speed is word 4. Without "model" the speed is word 3.
    return !l.Words.empty() && l.Words[0] == "model" ? 1 : 0;
}

}  // namespace

bool DeviceCommands::Knows(std::string_view v) const {
    return PointVerb(v) || v == "face" || v == "key" || v == "press" || v == "release" || v == "condition" ||
           v == "until";
}

// Gives the error text, or nothing when the line is fine. A verb that no branch handles also gives
// nothing, so Knows has to be asked as well.
std::optional<std::string> DeviceCommands::Check(const ScriptLine& l) const {
    const std::string& v = l.Verb;
    if (PointVerb(v)) {
        const size_t i = PointStart(l);
        // The bound is tested before the word is read, so a line that is too short gets the same
        // message as one with a bad number.
        for (size_t k = i; k < i + 3; ++k)
            if (k >= l.Words.size() || !ScriptNumber(l.Words[k])) return v + " needs three numbers";
        if (v == "walk" && i + 3 < l.Words.size()) {
            const auto speed = ScriptNumber(l.Words[i + 3]);
            // Written as "not greater than zero" so that a NaN would be refused too, along with
            // zero and negative speeds.
            if (!speed || !(*speed > 0)) return "walk speed must be a positive number";
        }
    } else if (v == "face") {
        if (l.Words.size() != 2) return "face needs 2 number(s)";
        for (const std::string& w : l.Words)
            if (!ScriptNumber(w)) return "not a number: " + w;
    } else if (v == "key" || v == "press" || v == "release") {
        // The count is tested first, since an empty line has no first word to look up.
        if (l.Words.size() != 1 || !KeyNames().contains(l.Words[0])) return "unknown key";
    } else if (v == "condition") {
        if (l.Words.size() != 1 || !Reasons().contains(l.Words[0])) return "unknown reason";
    } else if (v == "until") {
        if (l.Words.size() != 1 || (l.Words[0] != "tracking" && l.Words[0] != "plane"))
            return "until tracking or until plane";
    }
    return std::nullopt;
}

// Reads three numbers without testing them, so the line must have passed Check.
glm::vec3 DeviceCommands::PointOf(const ScriptLine& l) const {
    const size_t i = PointStart(l);
    const glm::vec3 p{*ScriptNumber(l.Words[i]), *ScriptNumber(l.Words[i + 1]),
                      *ScriptNumber(l.Words[i + 2])};
    // The word "model" means the site's first model, index 0. While none stands there, the numbers
    // are taken as site metres unchanged, so a script has to wait for the model before it uses the
    // word.
    if (i == 1 && _device.Site().ModelCount() > 0) return _device.Site().ModelPointToSite(0, p);
    return p;
}

ScriptStep DeviceCommands::Run(const ScriptLine& l, const ScriptTick& tick, double) {
    const std::string& v = l.Verb;
    DeviceHolder& holder = _device.Holder();
    if (v == "walk") {
        if (tick.Frames == 0) {
            const size_t i = PointStart(l);
            holder.WalkTo(PointOf(l), i + 3 < l.Words.size()
                                          ? std::optional<float>(*ScriptNumber(l.Words[i + 3]))
                                          : std::nullopt);
        }
        return holder.Walking() ? ScriptStep::Wait() : ScriptStep::Done();
    }
    if (v == "until") {
        // A session that never tracks is not a failure of the script: it goes on, as a person would. The AR
        // asked is the app's (the browser's, where the simulated phone only stands in for the world).
        const ArDevice& ar = _platform.Ar ? *_platform.Ar : static_cast<const ArDevice&>(_device);
        const bool there =
            l.Words[0] == "tracking" ? ar.State() == ArSessionState::SessionTracking : !ar.Planes().empty();
        return there || tick.Frames + 1 >= UntilLimitFrames ? ScriptStep::Done() : ScriptStep::Wait();
    }
    if (v == "stand") {
        holder.StandAt(PointOf(l));
    } else if (v == "look") {
        holder.LookAt(PointOf(l));
    } else if (v == "aim") {
        holder.AimAt(PointOf(l), _device.Random());
    } else if (v == "face") {
        holder.Face(*ScriptNumber(l.Words[0]), *ScriptNumber(l.Words[1]));
    } else if (v == "key") {
        _platform.Input.TapKey(KeyNames().find(l.Words[0])->second);
    } else if (v == "press") {
        _platform.Input.PressKey(KeyNames().find(l.Words[0])->second);
    } else if (v == "release") {
        _platform.Input.ReleaseKey(KeyNames().find(l.Words[0])->second);
    } else if (v == "condition") {
        _device.SetCondition(Reasons().find(l.Words[0])->second);
    }
    return ScriptStep::Done();
}

}  // namespace tommerly::engine
