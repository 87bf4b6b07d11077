#include "engine/script/screen_commands.h"

#include <cctype>
#include <cmath>
#include <filesystem>

#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/script/script_number.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_probe.h"

namespace tommerly::engine {

namespace {

const std::string PathWord = "path";

// The characters of a UTF-8 text, each as its own UTF-8 piece.
std::vector<std::string> Characters(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so "é" takes 2 bytes, and
        // 0xE2 >> 4 is 14, so "€" takes 3.
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
        // A sequence cut off at the end of the text yields the bytes that are left, so the index
        // never passes the end.
        len = std::min(len, s.size() - i);
        out.push_back(s.substr(i, len));
        i += len;
    }
    return out;
}

// Looking at the first word alone is not enough: a quoted text with leading spaces, such as "
// path", also has "path" as its first word but is a label. The bare word "path" counts as a path
// tap, which lets Check report the missing path.
bool IsPathTap(const ScriptLine& l) {
    return l.Words.size() >= 1 && l.Words[0] == PathWord &&
           (l.Text.size() == PathWord.size() || l.Text[PathWord.size()] == ' ');
}

std::string PathOf(const ScriptLine& l) {
    // Only the spaces after the word are skipped; those inside the path stay, so "path  A/My
    // Button" gives "A/My Button".
    const size_t from = l.Text.find_first_not_of(' ', PathWord.size());
    return from == std::string::npos ? std::string() : l.Text.substr(from);
}

// A file name of letters, digits, '-', '_' and '.', not starting with '.': it stays inside the folder.
bool SafeName(const std::string& name) {
    if (name.empty() || name[0] == '.') return false;
    // The cast matters because isalnum is undefined for negative values, which bytes of non-ASCII
    // text can be where char is signed.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
    return true;
}

// "menu" becomes "menu.png" and "menu.png" stays as it is. The length test comes first so that the
// subtraction cannot wrap around on a short name. The match is case-sensitive: "menu.PNG" becomes
// "menu.PNG.png".
std::string PngName(const std::string& name) {
    const std::string ext = ".png";
    return name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0
               ? name
               : name + ext;
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

bool ScreenCommands::Knows(std::string_view v) const {
    return v == "tap" || v == "type" || v == "clear" || v == "expect" || v == "expect-not" || v == "shot" ||
           v == "back" || v == "scroll" || v == "settle";
}

std::optional<std::string> ScreenCommands::Check(const ScriptLine& l) const {
    const std::string& v = l.Verb;
    if (v == "clear" || v == "back" || v == "settle") {
        if (!l.Text.empty()) return v + " takes nothing after it";
    } else if (l.Text.empty()) {
        return v == "tap"      ? "tap needs a label, or path A/B/C"
               : v == "shot"   ? "shot needs a name"
               : v == "scroll" ? "scroll needs a number of notches"
                               : v + " needs a text";
    }
    if (v == "tap" && IsPathTap(l) && PathOf(l).empty()) return "tap path needs A/B/C";
    if (v == "scroll") {
        const auto notches = l.Words.size() == 1 ? ScriptNumber(l.Words[0]) : std::nullopt;
        if (!notches || *notches == 0 || std::trunc(*notches) != *notches)
            return "scroll needs a whole number of notches other than 0, not " + Quoted(l.Text);
    }
    if (v == "settle" && !_deps.Settled) return "settle needs a run that can tell when its work is done";
    if (v == "shot") {
        if (!SafeName(l.Text))
            return "shot needs a plain file name (letters, digits, - _ .), not " + Quoted(l.Text);
        if (_deps.ScreenshotDir.empty()) return "shot needs a screenshot folder (--screenshot-dir)";
        if (!_deps.DrawsPixels || !_deps.DrawsPixels() || !_deps.CaptureNextFrame)
            return "shot needs drawn frames, and this run draws none";
    }
    return std::nullopt;
}

ScriptStep ScreenCommands::Run(const ScriptLine& l, const ScriptTick& tick, double) {
    const std::string& v = l.Verb;
    if (v == "tap") return Tap(l, tick);
    if (v == "type") return Type(l, tick);
    if (v == "clear") return Clear(tick);
    if (v == "expect") return Expect(l, tick, true);
    if (v == "expect-not") return Expect(l, tick, false);
    if (v == "shot") return Shot(l, tick);
    if (v == "scroll") return Scroll(l, tick);
    if (v == "settle") return Settle(tick);
    // back: the key goes down in one frame; the next command sees what it did.
    if (tick.Frames > 0) return ScriptStep::Done();
    _deps.Platform.Input.TapKey(Key::Escape);
    return ScriptStep::Wait();
}

// Takes two calls: the first turns the wheel, the second reports done. "scroll 3" sends -3 steps.
ScriptStep ScreenCommands::Scroll(const ScriptLine& l, const ScriptTick& tick) {
    // The wheel turns in one frame; the next command sees the page where it went.
    if (tick.Frames > 0) return ScriptStep::Done();
    const Screen& screen = _deps.Platform.Screen;
    // A notch towards the person (further down the page) is a negative step of the wheel.
    _deps.Platform.Input.Scroll(glm::vec2(float(screen.Width), float(screen.Height)) / 2.0f,
                                -*ScriptNumber(l.Words[0]));
    return ScriptStep::Wait();
}

void ScreenCommands::Finger(TouchPhase phase, glm::vec2 at) {
    Input& in = _deps.Platform.Input;
    std::vector<Touch> touches = in.Touches();
    // The old entry goes first, so the list holds at most one touch with this id; touches of other
    // fingers are kept.
    std::erase_if(touches, [](const Touch& t) { return t.FingerId == FingerId; });
    touches.push_back({FingerId, at, glm::vec2(0), phase});
    in.SetTouches(std::move(touches));
}

ScriptStep ScreenCommands::Tap(const ScriptLine& l, const ScriptTick& tick) {
    if (tick.Frames == 0) _phase = Phase::Looking;
    switch (_phase) {
        case Phase::Looking: {
            const UiProbe probe(_deps.World);
            const TapSearch found = IsPathTap(l) ? probe.Path(PathOf(l)) : probe.Button(l.Text);
            if (found) {
                _at = found.Target->Pixel;
                Finger(TouchPhase::Began, _at);
                _phase = Phase::Pressed;
                return ScriptStep::Wait();
            }
            if (OutOfPatience(tick))
                return ScriptStep::Fail(found.Why + " (waited" + Waited() +
                                        "); on screen: " + probe.Describe());
            return ScriptStep::Wait();
        }
        case Phase::Pressed:
            Finger(TouchPhase::Ended, _at);
            _phase = Phase::Lifted;
            return ScriptStep::Wait();
        case Phase::Lifted:
            break;
    }
    return ScriptStep::Done();
}

// Looked up anew on each call, since the selection can change between frames. Null when there is
// no event system, nothing is selected, or the selected object has no input field that is focused.
InputField* ScreenCommands::FocusedField() const {
    EventSystem* events = EventSystem::Current(_deps.World);
    GameObject* selected = events ? events->Selected() : nullptr;
    auto* field = selected ? selected->GetComponent<InputField>() : nullptr;
    return field && field->IsFocused() ? field : nullptr;
}

ScriptStep ScreenCommands::Type(const ScriptLine& l, const ScriptTick& tick) {
    if (tick.Frames == 0) {
        _characters = Characters(l.Text);
        _typed = 0;
    }
    // Tested before the focus, so a field that gives up the focus after the last character does
    // not fail the line. "ab" sends a at Frames 0, b at 1, and is done at 2.
    if (_typed == _characters.size()) return ScriptStep::Done();
    if (!FocusedField())
        return ScriptStep::Fail(_typed == 0 ? "no input field has the focus (tap one first)"
                                            : "the field lost the focus after " + std::to_string(_typed) +
                                                  " character(s)");
    _deps.Platform.Input.TypeText(_characters[_typed++]);
    return ScriptStep::Wait();
}

ScriptStep ScreenCommands::Clear(const ScriptTick& tick) {
    InputField* field = FocusedField();
    if (!field) return ScriptStep::Fail("no input field has the focus (tap one first)");
    // Checked on every call, so the command ends as soon as the field is empty, with no key sent
    // if it was empty from the start.
    if (field->GetText().empty()) return ScriptStep::Done();
    Input& in = _deps.Platform.Input;
    if (tick.Frames == 0) {
        // To the end first, then one Backspace a frame for every character there is.
        _backspaces = Characters(field->GetText()).size();
        in.TapKey(Key::End);
        return ScriptStep::Wait();
    }
    // The count taken at the start bounds the command. Three characters mean End at Frames 0,
    // Backspace at 1 to 3, and at 4 either an empty field or this failure.
    if (_backspaces == 0) return ScriptStep::Fail("the field still holds " + Quoted(field->GetText()));
    --_backspaces;
    in.TapKey(Key::Backspace);
    return ScriptStep::Wait();
}

std::string ScreenCommands::Waited() {
    return " " + std::to_string(PatienceFrames) + " frames and " + std::to_string(int(PatienceSeconds)) +
           " s";
}

ScriptStep ScreenCommands::Expect(const ScriptLine& l, const ScriptTick& tick, bool shown) {
    const UiProbe probe(_deps.World);
    const VisibleText* found = probe.FindText(l.Text);
    if ((found != nullptr) == shown) return ScriptStep::Done();
    if (!OutOfPatience(tick)) return ScriptStep::Wait();
    const std::string waited = " within" + Waited();
    if (shown)
        return ScriptStep::Fail("no visible text contains " + Quoted(l.Text) + waited +
                                "; on screen: " + probe.Describe());
    return ScriptStep::Fail(Quoted(l.Text) + " still on screen" + waited + ", in " + Quoted(found->Content) +
                            " (" + UiProbe::PathOf(found->Source->Object()) + ")");
}

ScriptStep ScreenCommands::Settle(const ScriptTick& tick) {
    // Asked after a frame has been drawn, so that what the last frame showed for the first time has begun.
    if (tick.Frames > 0 && _deps.Settled()) return ScriptStep::Done();
    if (tick.Frames < SettlePatienceFrames) return ScriptStep::Wait();
    return ScriptStep::Fail("the work after the load was not done within " +
                            std::to_string(SettlePatienceFrames) + " frames");
}

ScriptStep ScreenCommands::Shot(const ScriptLine& l, const ScriptTick& tick) {
    std::error_code ec;
    if (tick.Frames == 0) {
        _shotPath = (std::filesystem::path(_deps.ScreenshotDir) / PngName(l.Text)).string();
        // A picture left from an earlier run must not pass for this one.
        std::filesystem::remove(_shotPath, ec);
        _deps.CaptureNextFrame(_shotPath);
        return ScriptStep::Wait();
    }
    // One frame is all the picture gets: the file must exist by the second call. With the error
    // code a failed lookup does not throw and counts as not written.
    if (std::filesystem::exists(_shotPath, ec)) return ScriptStep::Done();
    return ScriptStep::Fail(_shotPath + " was not written (the log says why)");
}

}  // namespace tommerly::engine
