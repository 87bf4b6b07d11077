#include "engine/platform/app_host.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "engine/platform/gl_context.h"
#include "engine/platform/gl_context_start.h"
#include "engine/platform/mouse_fingers.h"
#include "engine/platform/platform.h"
#include "engine/platform/side_pane.h"
#include "engine/platform/stop_signals.h"
#include "engine/render/gl_backend.h"
#include "engine/render/gl_picture_blit.h"
#include "engine/render/null_backend.h"
#include "engine/render/texture.h"
#include "engine/scene/world.h"

namespace tommerly::engine {

namespace {

// Several SDL keys may share one engine key, as both Enter keys give Return; a key without a match
// gives nullopt and PumpEvents ignores it.
std::optional<Key> KeyFor(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_RETURN:
            return Key::Return;
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_w:
            return Key::W;
        case SDLK_a:
            return Key::A;
        case SDLK_s:
            return Key::S;
        case SDLK_d:
            return Key::D;
        case SDLK_q:
            return Key::Q;
        case SDLK_e:
            return Key::E;
        case SDLK_r:
            return Key::R;
        case SDLK_f:
            return Key::F;
        case SDLK_p:
            return Key::P;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return Key::Shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return Key::Control;
        case SDLK_F1:
            return Key::F1;
        default:
            return std::nullopt;
    }
}

}  // namespace

AppHost::AppHost(Platform& platform, World& world, HostOptions options)
    : _platform(platform),
      _world(world),
      _options(options),
      _slowFrames(options.SlowFrameMs, options.NameEverySlowFrame),
      _headless(options.Headless || !options.Render),
      _pointer(std::make_unique<MouseFingers>()) {}

AppHost::~AppHost() {
    _platform.SetBackgroundMover(nullptr);
    _drawing.Reset();
    _paneBlit.reset();
    _backend.reset();  // GL objects go while the context is still current
    _gl.reset();
}

// Also false before Open, when there is no backend yet.
bool AppHost::DrawsPixels() const {
    return _backend && _backend->DrawsPixels();
}

std::unique_ptr<GlContextStart> AppHost::StartOffscreen(Platform& platform, const HostOptions& options) {
    if (!options.Headless || !options.Render) return nullptr;
    // Before SDL starts on the other thread (see Open).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The headless screen's size is known from the start, for what is built before `Open`.
    platform.Screen.Width = options.Width;
    platform.Screen.Height = options.Height;
    return std::make_unique<GlContextStart>(platform, options.Width, options.Height);
}

void AppHost::Open() {
    Open(nullptr);
}

void AppHost::Open(std::unique_ptr<GlContextStart> started) {
    _headless = _options.Headless;
    // The host reads stop signals itself: SDL's own handlers only post a quit event, which no offscreen
    // run would read.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::string error;
    if (!_headless && _options.Render) {
        // Phone-shaped: the reference canvas scaled to most of the screen's height.
        int w = 390, h = 844;
        const float across = 1 + std::max(0.0f, _options.SidePaneShare);
        if (GlContext::HasDisplay() && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            SDL_Rect usable;
            if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
                const float s = std::min(
                    {1.4f, float(usable.h) * 0.92f / 844.0f, float(usable.w) * 0.95f / (390.0f * across)});
                w = int(std::lround(390 * s));
                h = int(std::lround(844 * s));
            }
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        _gl = GlContext::CreateWindow("Tommerly", int(std::lround(float(w) * across)), h, error);
        if (!_gl) {
            _platform.Log.Warning("[Tommerly] cannot open a window (" + error +
                                  "); running headless instead");
            _headless = true;
        }
    }
    if (_headless && _options.Render && started) {
        GlContextStart::Started made = started->Take();
        _gl = std::move(made.Context);
        _backend = std::move(made.Backend);
        error = made.Error;
        if (!_gl) _platform.Log.Warning("[Tommerly] no offscreen GL (" + error + "); drawing nothing");
    } else if (_headless && _options.Render) {
        _gl = GlContext::CreateOffscreen(_options.Width, _options.Height, error);
        if (!_gl) _platform.Log.Warning("[Tommerly] no offscreen GL (" + error + "); drawing nothing");
    }
    // A context begun for a run that did not take it (a window was opened) goes here.
    started.reset();
    if (_gl) _gl->MakeCurrent();
    if (!_options.Render) _headless = true;
    if (_gl) {
        _platform.Log.Info("[Tommerly] GL " + _gl->Description());
        if (!_backend) _backend = std::make_unique<GlBackend>(_platform, _gl->IsGles(), _gl->IsOffscreen());
        if (!_gl->IsOffscreen()) SDL_StartTextInput();
    } else {
        _backend = std::make_unique<NullBackend>();
    }
    if (_headless || !_gl) {
        _platform.Screen.Width = _options.Width;
        _platform.Screen.Height = _options.Height;
    }
    if (_gl && !_gl->IsOffscreen() && _options.SidePaneShare > 0)
        _paneBlit = std::make_unique<GlPictureBlit>();
    // The desktop's background is a minimised window; the app keeps running behind the others. Headless
    // there is no window to minimise, and a window with nothing to bring it back from stays open: either
    // way the run only says that it would.
    _platform.SetBackgroundMover([this]() -> std::optional<std::string> {
        if (_gl && !_gl->IsOffscreen() && _gl->CanBeRestored()) return _gl->Minimise();
        const bool window = _gl && !_gl->IsOffscreen();
        _platform.Log.Info(std::string("[Tommerly] ") +
                           (window ? "no panel or taskbar to bring the window back from" : "headless") +
                           ": would minimise the window now (the app goes to the background)");
        return std::nullopt;
    });
    _drawing = _backend->Attach(_world);
    _lastTicks = SDL_GetPerformanceCounter();
    if (_options.StopOnSignals) _signals = std::make_unique<StopSignals>();
}

// Only queues the path; Frame writes the picture after the next world step.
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
    if (_options.SidePaneInPictures) AddSidePane(picture);
    if (!picture.WritePng(path, error)) {
        _platform.Log.Error("[Tommerly] " + error);
        return false;
    }
    _platform.Log.Info("[Tommerly] screenshot " + path);
    return true;
}

void AppHost::PumpEvents() {
    if (!_gl || _gl->IsOffscreen()) return;
    Input& in = _platform.Input;
    const glm::ivec2 win = _gl->WindowSize(), px = _gl->DrawableSize();
    const int phone = PhoneWidth(px.x);
    const glm::vec2 toPx = win.x > 0 && win.y > 0 ? glm::vec2(px) / glm::vec2(win) : glm::vec2(1);
    auto pixel = [&](int x, int y) { return glm::vec2(float(x) * toPx.x, float(win.y - y) * toPx.y); };

    std::vector<Touch> touches = in.Touches();
    MouseFingers& fingers = *_pointer;
    fingers.BeginFrame(touches);
    const SDL_Keymod mods = SDL_GetModState();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                _quit = true;
                break;
            case SDL_KEYDOWN:
                if (auto k = KeyFor(e.key.keysym.sym)) {
                    // A held key repeats as fresh presses for editing.
                    if (e.key.repeat) in.ReleaseKey(*k);
                    in.PressKey(*k);
                }
                break;
            case SDL_KEYUP:
                if (auto k = KeyFor(e.key.keysym.sym)) in.ReleaseKey(*k);
                break;
            case SDL_TEXTINPUT:
                in.TypeText(e.text.text);
                break;
            case SDL_MOUSEWHEEL: {
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                in.Scroll(pixel(mx, my), float(e.wheel.y));
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button != SDL_BUTTON_LEFT) break;
                // Beside the phone: the side pane's own click, no finger on the phone.
                if (_pane && float(e.button.x) * toPx.x >= float(phone)) {
                    _paneHeld = true;
                    _pane->Click({float(e.button.x) * toPx.x - float(phone), float(e.button.y) * toPx.y},
                                 {px.x - phone, px.y});
                    break;
                }
                fingers.Down(pixel(e.button.x, e.button.y),
                             (mods & KMOD_CTRL)    ? MouseFingers::Mode::Pinch
                             : (mods & KMOD_SHIFT) ? MouseFingers::Mode::Pan
                                                   : MouseFingers::Mode::One,
                             glm::vec2(phone, px.y), touches);
                break;
            case SDL_MOUSEMOTION:
                if (!_paneHeld) fingers.Move(pixel(e.motion.x, e.motion.y), touches);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT) break;
                if (_paneHeld)
                    _paneHeld = false;
                else
                    fingers.Up(pixel(e.button.x, e.button.y), touches);
                break;
            default:
                break;
        }
    }
    in.SetTouches(std::move(touches));
    _platform.Screen.Width = phone;
    _platform.Screen.Height = px.y;
}

bool AppHost::Frame() {
    if (_signals && _signals->Received() && !_stoppedBy) {
        _stoppedBy = _signals->Received();
        _platform.Log.Info(std::string("[Tommerly] ") + StopSignals::NameOf(_stoppedBy) + ": ending the run");
        _quit = true;
    }
    if (_quit) return Stopping();
    if (_options.Frames >= 0 && _frames >= _options.Frames) return Stopping();
    PumpEvents();
    if (_quit) return Stopping();
    if (BeforeFrame) BeforeFrame(_frames);
    float dt = _options.FrameSeconds;
    if (_headless && _options.Paced) {
        const double freq = double(SDL_GetPerformanceFrequency());
        const double now = double(SDL_GetPerformanceCounter()) / freq;
        if (_nextFrameAt == 0) _nextFrameAt = now;
        if (_nextFrameAt > now) SDL_Delay(Uint32((_nextFrameAt - now) * 1000));
        _nextFrameAt = std::max(_nextFrameAt + _options.FrameSeconds, now - 0.25);
    }
    const uint64_t workStart = SDL_GetPerformanceCounter();
    if (!_headless) {
        dt = std::clamp(float(double(workStart - _lastTicks) / double(SDL_GetPerformanceFrequency())), 0.0f,
                        0.1f);
        _lastTicks = workStart;
    }
    _world.Step(dt);
    if (_paneBlit && _pane) DrawSidePane(_gl->DrawableSize());
    for (const std::string& path : _captures)
        CaptureNow(path);
    _captures.clear();
    if (AfterFrame) AfterFrame(_frames);
    if (_gl) _gl->EndFrame();
    _platform.Input.EndFrame();
    ReportFrame(_frames,
                double(SDL_GetPerformanceCounter() - workStart) / double(SDL_GetPerformanceFrequency()));
    ++_frames;
    return true;
}

int AppHost::PhoneWidth(int drawableWidth) const {
    if (!_pane || !(_options.SidePaneShare > 0)) return drawableWidth;
    return int(std::lround(float(drawableWidth) / (1 + _options.SidePaneShare)));
}

void AppHost::DrawSidePane(glm::ivec2 drawable) {
    const int phone = PhoneWidth(drawable.x);
    const bool fresh =
        !_panePicture || _panePicture->Width != drawable.x - phone || _panePicture->Height != drawable.y;
    if (fresh) _panePicture = std::make_unique<Texture>(drawable.x - phone, drawable.y);
    // A walking person moves a pixel or two a frame: painting every other frame (bench_site_pane) is enough.
    if (fresh || _frames % 2 == 0) _pane->Paint(*_panePicture);
    _paneBlit->Draw(*_panePicture, phone, 0, drawable.y);
}

void AppHost::AddSidePane(Texture& picture) {
    if (!_pane || !(_options.SidePaneShare > 0)) return;
    // A window's own drawing already holds the pane; a picture of the phone's screen gets it beside.
    const int paneWidth = int(std::lround(float(picture.Width) * _options.SidePaneShare));
    if (_paneBlit) return;
    Texture pane(paneWidth, picture.Height);
    _pane->Paint(pane);
    Texture both(picture.Width + paneWidth, picture.Height);
    for (int y = 0; y < picture.Height; ++y) {
        const size_t row = size_t(y) * size_t(both.Width) * 4;
        std::copy_n(&picture.Pixels[size_t(y) * size_t(picture.Width) * 4], size_t(picture.Width) * 4,
                    &both.Pixels[row]);
        std::copy_n(&pane.Pixels[size_t(y) * size_t(paneWidth) * 4], size_t(paneWidth) * 4,
                    &both.Pixels[row + size_t(picture.Width) * 4]);
    }
    picture = std::move(both);
}

void AppHost::ReportFrame(long frame, double seconds) {
    // The first frame says when the launch card is up; a frame that takes long enough for the user to see
    // it stall is named, so that a run's log shows where it hitched.
    const double ms = seconds * 1000;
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
    const long start = _frames;
    while (Frame()) {
    }
    if (Ended) Ended();
    return _frames - start;
}

}  // namespace tommerly::engine
