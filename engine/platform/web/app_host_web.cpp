// The phone build's host: the frame loop on the browser's animation frames, WebGL2 on the page's canvas,
// touch and pointer input with several fingers, keys, and the browser's back button as the back key.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <vector>

#include "engine/platform/app_host.h"
#include "engine/platform/gl_context.h"
#include "engine/platform/mouse_fingers.h"
#include "engine/platform/platform.h"
#include "engine/platform/stop_signals.h"
#include "engine/render/gl_backend.h"
#include "engine/render/gl_picture_blit.h"
#include "engine/render/null_backend.h"
#include "engine/render/texture.h"
#include "engine/scene/world.h"

namespace tommerly::engine {

namespace {

constexpr const char* CanvasTarget = "#canvas";

// clang-format off
// The browser's back button: the page keeps one history entry of its own above where it was opened, and
// each return to the entry below counts one back press and puts the entry back.
EM_JS(void, InstallBackButton, (), {
    if (Module.tommerlyBack) return;
    Module.tommerlyBack = {presses : 0};
    history.pushState({tommerly : true}, "");
    window.addEventListener(
        "popstate", function() {
            if (Module.tommerlyBack.leaving) return;
            Module.tommerlyBack.presses++;
            history.pushState({tommerly : true}, "");
        });
});

EM_JS(int, TakeBackPresses, (), {
    const b = Module.tommerlyBack;
    if (!b) return 0;
    const n = b.presses;
    b.presses = 0;
    return n;
});

// Going to the background on a phone's browser is leaving the page the way the user came.
EM_JS(void, LeavePage, (), {
    if (Module.tommerlyBack) Module.tommerlyBack.leaving = true;
    history.go(-2);
});

// The phone's keyboard: a hidden input that mirrors the focused field. It holds one space so that a
// Backspace on an empty field still arrives (as the space's removal); what is typed into it is taken out
// each frame and the space put back.
EM_JS(void, ShowKeyboard, (const char* kindText), {
    let k = Module.tommerlyKeyboard;
    if (!k) {
        const input = document.createElement("input");
        input.id = "tommerly-keyboard";
        input.type = "text";
        input.autocomplete = "off";
        input.setAttribute("autocapitalize", "off");
        input.setAttribute("autocorrect", "off");
        input.spellcheck = false;
        // At 16 px a phone does not zoom the page to the field; out of sight but focusable.
        input.style.cssText = "position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;font-size:16px;border:0;padding:0";
        k = Module.tommerlyKeyboard = {input: input, typed: []};
        input.addEventListener("input", function() {
            const v = input.value;
            if (v.length > 1) k.typed.push(v.slice(1));
            else if (v.length < 1) k.typed.push("\b");
            input.value = " ";
        });
        document.body.appendChild(input);
    }
    const kind = UTF8ToString(kindText);
    if (!kind) {
        k.input.blur();
        return;
    }
    k.input.inputMode = kind;
    k.input.value = " ";
    k.input.focus({preventScroll: true});
});

EM_JS(int, KeyboardFocused, (), {
    const k = Module.tommerlyKeyboard;
    return k && document.activeElement === k.input ? 1 : 0;
});

// What was typed on the keyboard since the last frame, pieces separated by U+001F; "\b" is a Backspace.
EM_JS(char*, TakeKeyboardText, (), {
    const k = Module.tommerlyKeyboard;
    if (!k || !k.typed.length) return 0;
    const text = k.typed.join(String.fromCharCode(31));
    k.typed = [];
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

// The work time of each frame, for the benchmarks (the last 1200 frames).
EM_JS(void, RecordFrameMs, (double ms), {
    const frames = Module.tommerlyFrameMs || (Module.tommerlyFrameMs = []);
    frames.push(ms);
    if (frames.length > 1200) frames.shift();
});
// While the browser's AR session runs, the program draws into its layer: the layer's framebuffer size
// stands for the canvas's (web/webxr.js).
EM_JS(int, XrLayerSize, (int* w, int* h), {
    const xr = window.TommerlyXr;
    if (!xr || !xr.session || !xr.layer) return 0;
    HEAP32[w >> 2] = xr.layer.framebufferWidth;
    HEAP32[h >> 2] = xr.layer.framebufferHeight;
    return 1;
});

// The AR session's DOM overlay takes the touches while it shows; they count as the canvas's.
EM_JS(int, HasXrOverlay, (), { return document.getElementById("xr-overlay") ? 1 : 0; });
// clang-format on

constexpr const char* OverlayTarget = "#xr-overlay";

std::optional<Key> KeyFor(const std::string& key) {
    static const std::map<std::string, Key> keys = {
        {"Escape", Key::Escape},
        {"Enter", Key::Return},
        {"Backspace", Key::Backspace},
        {"Delete", Key::Delete},
        {"ArrowLeft", Key::Left},
        {"ArrowRight", Key::Right},
        {"ArrowUp", Key::Up},
        {"ArrowDown", Key::Down},
        {"Home", Key::Home},
        {"End", Key::End},
        {"Tab", Key::Tab},
        {" ", Key::Space},
        {"w", Key::W},
        {"a", Key::A},
        {"s", Key::S},
        {"d", Key::D},
        {"q", Key::Q},
        {"e", Key::E},
        {"r", Key::R},
        {"f", Key::F},
        {"p", Key::P},
        {"Shift", Key::Shift},
        {"Control", Key::Control},
        {"F1", Key::F1},
    };
    std::string k = key;
    if (k.size() == 1 && k[0] >= 'A' && k[0] <= 'Z') k[0] = char(k[0] - 'A' + 'a');
    const auto it = keys.find(k);
    if (it == keys.end()) return std::nullopt;
    return it->second;
}

// What the browser told between two frames, in order; the frame takes it all at its start.
struct PendingEvent {
    enum class Kind {
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        MouseDown,
        MouseMove,
        MouseUp,
        Wheel,
        KeyDown,
        KeyUp,
        Text
    };
    Kind kind = Kind::Text;
    long id = 0;       // the browser's touch identifier
    glm::vec2 css{0};  // CSS pixels from the canvas's top-left corner
    MouseFingers::Mode mode = MouseFingers::Mode::One;
    float steps = 0;
    Key key = Key::Escape;
    bool repeat = false;
    std::string text;
};

PendingEvent Event(PendingEvent::Kind kind) {
    PendingEvent e;
    e.kind = kind;
    return e;
}

std::vector<PendingEvent>& Pending() {
    static std::vector<PendingEvent> pending;
    return pending;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    PendingEvent::Kind kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? PendingEvent::Kind::TouchDown
                              : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? PendingEvent::Kind::TouchMove
                              : type == EMSCRIPTEN_EVENT_TOUCHEND  ? PendingEvent::Kind::TouchUp
                                                                   : PendingEvent::Kind::TouchCancel;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        PendingEvent p = Event(kind);
        p.id = t.identifier;
        p.css = {float(t.targetX), float(t.targetY)};
        Pending().push_back(p);
    }
    return EM_TRUE;  // no emulated mouse events, no page scroll or zoom
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    PendingEvent p = Event(type == EMSCRIPTEN_EVENT_MOUSEDOWN   ? PendingEvent::Kind::MouseDown
                           : type == EMSCRIPTEN_EVENT_MOUSEMOVE ? PendingEvent::Kind::MouseMove
                                                                : PendingEvent::Kind::MouseUp);
    p.css = {float(e->targetX), float(e->targetY)};
    // As on the desktop: Ctrl + drag pinches, Shift + drag pans with two fingers.
    p.mode = e->ctrlKey    ? MouseFingers::Mode::Pinch
             : e->shiftKey ? MouseFingers::Mode::Pan
                           : MouseFingers::Mode::One;
    Pending().push_back(p);
    return EM_TRUE;
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
    PendingEvent p = Event(PendingEvent::Kind::Wheel);
    p.css = {float(e->mouse.targetX), float(e->mouse.targetY)};
    // One notch of a desktop wheel is about 100 CSS pixels; up is away from the user.
    const double pixels = e->deltaMode == DOM_DELTA_PIXEL ? e->deltaY / 100.0 : e->deltaY / 3.0;
    p.steps = float(-pixels);
    Pending().push_back(p);
    return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    const std::string key = e->key;
    // Typing into the keyboard's hidden input arrives as its text (TakeKeyboardText); the browser must get
    // these keys to make it.
    if (KeyboardFocused() && (key == "Backspace" || key.size() == 1 || key == "Unidentified" ||
                              (static_cast<unsigned char>(key[0]) >= 0xC0 && key.size() <= 4)))
        return EM_FALSE;
    bool handled = false;
    if (auto k = KeyFor(key)) {
        PendingEvent p =
            Event(type == EMSCRIPTEN_EVENT_KEYDOWN ? PendingEvent::Kind::KeyDown : PendingEvent::Kind::KeyUp);
        p.key = *k;
        p.repeat = e->repeat;
        Pending().push_back(p);
        handled = true;
    }
    // A printable key (one character, no Ctrl or Alt) also types it.
    const bool printable =
        !key.empty() && (key.size() == 1 || (static_cast<unsigned char>(key[0]) >= 0xC0 && key.size() <= 4));
    if (type == EMSCRIPTEN_EVENT_KEYDOWN && printable && !e->ctrlKey && !e->altKey && !e->metaKey) {
        PendingEvent p = Event(PendingEvent::Kind::Text);
        p.text = key;
        Pending().push_back(p);
        handled = true;
    }
    return handled ? EM_TRUE : EM_FALSE;
}

AppHost* RunningHost = nullptr;

void LoopFrame(void* host) {
    auto* self = static_cast<AppHost*>(host);
    if (!self->Frame()) {
        emscripten_cancel_main_loop();
        RunningHost = nullptr;
        if (self->Ended) self->Ended();
    }
}

}  // namespace

// One frame, called by the browser's AR session on its own animation frames while it runs (the page's
// main loop is paused meanwhile: web/webxr.js).
extern "C" EMSCRIPTEN_KEEPALIVE void tommerly_host_frame() {
    if (RunningHost) LoopFrame(RunningHost);
}

AppHost::AppHost(Platform& platform, World& world, HostOptions options)
    : _platform(platform),
      _world(world),
      _options(options),
      _slowFrames(options.SlowFrameMs, options.NameEverySlowFrame),
      _pointer(std::make_unique<MouseFingers>()) {}

AppHost::~AppHost() {
    emscripten_set_touchstart_callback(CanvasTarget, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(CanvasTarget, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(CanvasTarget, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(CanvasTarget, nullptr, EM_TRUE, nullptr);
    if (HasXrOverlay()) {
        emscripten_set_touchstart_callback(OverlayTarget, nullptr, EM_TRUE, nullptr);
        emscripten_set_touchmove_callback(OverlayTarget, nullptr, EM_TRUE, nullptr);
        emscripten_set_touchend_callback(OverlayTarget, nullptr, EM_TRUE, nullptr);
        emscripten_set_touchcancel_callback(OverlayTarget, nullptr, EM_TRUE, nullptr);
    }
    if (RunningHost == this) RunningHost = nullptr;
    _platform.SetBackgroundMover(nullptr);
    _platform.Keyboard.SetShower(nullptr);
    _drawing.Reset();
    _backend.reset();
    _gl.reset();
}

bool AppHost::DrawsPixels() const {
    return _backend && _backend->DrawsPixels();
}

void AppHost::Open() {
    // A page always has its canvas: "headless" here only means the run is driven by a script.
    _headless = false;
    std::string error;
    if (_options.Render) {
        _gl = GlContext::CreateWindow("Tommerly", 0, 0, error);
        if (!_gl) _platform.Log.Warning("[Tommerly] " + error + "; drawing nothing");
    }
    if (_gl) {
        _platform.Log.Info("[Tommerly] GL " + _gl->Description());
        _backend = std::make_unique<GlBackend>(_platform, true, false);
        const glm::ivec2 px = _gl->DrawableSize();
        _platform.Screen.Width = px.x;
        _platform.Screen.Height = px.y;
    } else {
        _backend = std::make_unique<NullBackend>();
        _platform.Screen.Width = _options.Width;
        _platform.Screen.Height = _options.Height;
    }
    emscripten_set_touchstart_callback(CanvasTarget, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(CanvasTarget, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(CanvasTarget, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(CanvasTarget, nullptr, EM_TRUE, OnTouch);
    if (HasXrOverlay()) {
        emscripten_set_touchstart_callback(OverlayTarget, nullptr, EM_TRUE, OnTouch);
        emscripten_set_touchmove_callback(OverlayTarget, nullptr, EM_TRUE, OnTouch);
        emscripten_set_touchend_callback(OverlayTarget, nullptr, EM_TRUE, OnTouch);
        emscripten_set_touchcancel_callback(OverlayTarget, nullptr, EM_TRUE, OnTouch);
    }
    emscripten_set_mousedown_callback(CanvasTarget, nullptr, EM_TRUE, OnMouse);
    // Moves and releases outside the canvas still belong to a drag that began on it.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnMouse);
    emscripten_set_wheel_callback(CanvasTarget, nullptr, EM_TRUE, OnWheel);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnKey);
    InstallBackButton();
    _platform.Keyboard.SetShower(
        [](const std::string& kind, const std::string&) { ShowKeyboard(kind.c_str()); });
    if (_options.Headless) {
        // A scripted run stays on its page, as the desktop's headless run keeps running.
        _platform.SetBackgroundMover([this]() -> std::optional<std::string> {
            _platform.Log.Info(
                "[Tommerly] headless: would minimise the window now (the app goes to the background)");
            return std::nullopt;
        });
    } else {
        _platform.SetBackgroundMover([]() -> std::optional<std::string> {
            LeavePage();
            return std::nullopt;
        });
    }
    _drawing = _backend->Attach(_world);
    _lastTicks = uint64_t(emscripten_get_now() * 1000);
}

void AppHost::CaptureNextFrame(std::string path) {
    _captures.push_back(std::move(path));
}

bool AppHost::CaptureNow(const std::string& path) {
    Texture picture;
    std::string error;
    if (!_backend || !_backend->ReadPixels(picture)) {
        _platform.Log.Error("[Tommerly] screenshot " + path + " not written: nothing is drawn in this mode");
        return false;
    }
    if (!picture.WritePng(path, error)) {
        _platform.Log.Error("[Tommerly] " + error);
        return false;
    }
    _platform.Log.Info("[Tommerly] screenshot " + path);
    return true;
}

void AppHost::PumpEvents() {
    Input& in = _platform.Input;
    glm::ivec2 px = _gl ? _gl->DrawableSize() : glm::ivec2(_options.Width, _options.Height);
    if (int w = 0, h = 0; _gl && XrLayerSize(&w, &h) && w > 0 && h > 0) px = {w, h};
    const glm::ivec2 css = _gl ? _gl->WindowSize() : px;
    const glm::vec2 toPx = css.x > 0 && css.y > 0 ? glm::vec2(px) / glm::vec2(css) : glm::vec2(1);
    auto pixel = [&](glm::vec2 at) { return glm::vec2(at.x * toPx.x, (float(css.y) - at.y) * toPx.y); };

    std::vector<Touch> touches = in.Touches();
    MouseFingers& fingers = *_pointer;
    fingers.BeginFrame(touches);
    // Browser touch identifiers become the smallest free finger ids. A finger that lifts in the frame it
    // came down in lifts in the next one, so the frame loop sees its press.
    static std::map<long, int> fingerOf;
    std::vector<PendingEvent> later;
    auto touchIndex = [&](int finger) {
        return std::find_if(touches.begin(), touches.end(),
                            [&](const Touch& t) { return t.FingerId == finger; });
    };
    for (PendingEvent& e : Pending()) {
        switch (e.kind) {
            case PendingEvent::Kind::TouchDown: {
                int finger = 10;  // the mouse's two fingers keep 0 and 1 when both are used at once
                while (std::any_of(fingerOf.begin(), fingerOf.end(),
                                   [&](auto& f) { return f.second == finger; }))
                    ++finger;
                fingerOf[e.id] = finger;
                touches.push_back({finger, pixel(e.css), glm::vec2(0), TouchPhase::Began});
                break;
            }
            case PendingEvent::Kind::TouchMove: {
                const auto f = fingerOf.find(e.id);
                if (f == fingerOf.end()) break;
                const auto t = touchIndex(f->second);
                if (t == touches.end()) break;
                const glm::vec2 at = pixel(e.css);
                t->DeltaPosition += at - t->Position;
                t->Position = at;
                if (t->Phase != TouchPhase::Began) t->Phase = TouchPhase::Moved;
                break;
            }
            case PendingEvent::Kind::TouchUp:
            case PendingEvent::Kind::TouchCancel: {
                const auto f = fingerOf.find(e.id);
                if (f == fingerOf.end()) break;
                const auto t = touchIndex(f->second);
                if (t != touches.end() && t->Phase == TouchPhase::Began) {
                    later.push_back(e);
                    break;
                }
                if (t != touches.end()) {
                    t->Position = pixel(e.css);
                    t->Phase =
                        e.kind == PendingEvent::Kind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
                }
                fingerOf.erase(f);
                break;
            }
            case PendingEvent::Kind::MouseDown:
                fingers.Down(pixel(e.css), e.mode, glm::vec2(px), touches);
                break;
            case PendingEvent::Kind::MouseMove:
                if (fingers.IsDown()) fingers.Move(pixel(e.css), touches);
                break;
            case PendingEvent::Kind::MouseUp:
                if (fingers.IsDown()) fingers.Up(pixel(e.css), touches);
                break;
            case PendingEvent::Kind::Wheel:
                in.Scroll(pixel(e.css), e.steps);
                break;
            case PendingEvent::Kind::KeyDown:
                if (e.repeat) in.ReleaseKey(e.key);
                in.PressKey(e.key);
                break;
            case PendingEvent::Kind::KeyUp:
                in.ReleaseKey(e.key);
                break;
            case PendingEvent::Kind::Text:
                in.TypeText(e.text);
                break;
        }
    }
    Pending() = std::move(later);
    if (char* typed = TakeKeyboardText()) {
        const std::string all(typed);
        std::free(typed);
        size_t from = 0;
        while (from <= all.size()) {
            const size_t to = std::min(all.find('\x1f', from), all.size());
            const std::string piece = all.substr(from, to - from);
            if (piece == "\b")
                in.TapKey(Key::Backspace);
            else if (!piece.empty())
                in.TypeText(piece);
            from = to + 1;
        }
    }
    for (int n = TakeBackPresses(); n > 0; --n)
        in.TapKey(Key::Escape);
    in.SetTouches(std::move(touches));
    _platform.Screen.Width = px.x;
    _platform.Screen.Height = px.y;
}

bool AppHost::Frame() {
    if (_quit) return Stopping();
    if (_options.Frames >= 0 && _frames >= _options.Frames) return Stopping();
    PumpEvents();
    if (BeforeFrame) BeforeFrame(_frames);
    const double workStart = emscripten_get_now();
    // A scripted run steps fixed frames, as the desktop's headless run does; otherwise the real time.
    float dt = _options.FrameSeconds;
    if (!_options.Headless) {
        dt = std::clamp(float((workStart / 1000.0) - double(_lastTicks) / 1e6), 0.0f, 0.1f);
        _lastTicks = uint64_t(workStart * 1000);
    }
    _world.Step(dt);
    for (const std::string& path : _captures)
        CaptureNow(path);
    _captures.clear();
    if (AfterFrame) AfterFrame(_frames);
    _platform.Input.EndFrame();
    ReportFrame(_frames, (emscripten_get_now() - workStart) / 1000.0);
    ++_frames;
    return true;
}

void AppHost::ReportFrame(long frame, double seconds) {
    const double ms = seconds * 1000;
    RecordFrameMs(ms);
    if (frame == 0)
        _platform.Log.Info(fmt::format("[Tommerly] first frame drawn ({:.1f} ms)", ms));
    else if (auto line = _slowFrames.Frame(frame, ms))
        _platform.Log.Info(*line);
}

bool AppHost::Stopping() {
    if (auto line = _slowFrames.Flush()) _platform.Log.Info(*line);
    return false;
}

long AppHost::Run() {
    // The browser calls each frame on its animation frames; this returns at once and never comes back to
    // its caller (the page keeps running), so what follows the frames belongs in `Ended`.
    RunningHost = this;
    emscripten_set_main_loop_arg(LoopFrame, this, 0, EM_TRUE);
    return 0;
}

}  // namespace tommerly::engine
