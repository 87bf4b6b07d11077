#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/slow_frames.h"
#include "engine/scene/event.h"

namespace tommerly::engine {

class GlContext;
class GlContextStart;
class MouseFingers;
class Platform;
class GlPictureBlit;
class RenderBackend;
class SidePane;
class Texture;
class StopSignals;
class World;

struct HostOptions {
    bool Headless = false;           // no window: an offscreen context (or none with Render off)
    bool Render = true;              // false: the null backend, no GL at all
    long Frames = -1;                // stop after this many frames; -1 runs until the window closes
    float FrameSeconds = 1.0f / 60;  // the step of a headless frame
    // Headless frames keep the phone's pace in real time, so background reads finish within as many frames
    // as on a device; off, they run as fast as they can (tests).
    bool Paced = true;
    int Width = 390 * 2;  // headless screen in pixels
    int Height = 844 * 2;
    // Ctrl-C and SIGTERM end the run at the next frame, as closing the window does.
    bool StopOnSignals = true;
    // Room for a side pane (`AppHost::SetSidePane`) to the right of the phone's screen, as a share of the
    // screen's width: a window is made that much wider; pictures get it only with `SidePaneInPictures`.
    float SidePaneShare = 0;
    bool SidePaneInPictures = false;
    // A frame whose work (not its wait for the frame's turn) takes longer than this is named in the log, so
    // that a run's log shows where it hitched.
    double SlowFrameMs = 100;
    // Name every frame over SlowFrameMs, not only the first of each stretch (the threshold was asked for).
    bool NameEverySlowFrame = false;
};

// Drives the frame loop on the desktop. With a window: a phone-shaped window that shows the 390 × 844 canvas
// scaled to the screen; the left mouse button is one finger; Ctrl + drag makes a two-finger pinch about the
// window's centre and Shift + drag a two-finger pan; the wheel scrolls; Escape is the back key; typed text
// goes to the input layer (and so to the focused field). Without one: the same loop on an offscreen context
// (or none), with a fixed frame time, for tests, scripts and screenshots.
class AppHost {
  public:
    AppHost(Platform& platform, World& world, HostOptions options);
    ~AppHost();
    AppHost(const AppHost&) = delete;
    AppHost& operator=(const AppHost&) = delete;

    // Opens the window or the offscreen context and attaches a render backend. Without a display a window
    // is not possible: the host then says so in the log and runs headless. Without any GL context it draws
    // with the null backend (and cannot write pictures). Never fails.
    void Open();
    // The same with the offscreen context `StartOffscreen` began (null: made here).
    void Open(std::unique_ptr<GlContextStart> started);
    // For a run that `options` make headless with GL: its offscreen context and backend begun on a thread of
    // their own, to be given to `Open`, so the driver starts while the program does; else null.
    static std::unique_ptr<GlContextStart> StartOffscreen(Platform& platform, const HostOptions& options);
    // Runs frames until the window is closed, `Quit` is called, the frame count is reached or a stop signal
    // came; returns the number of frames run.
    long Run();
    // One frame: events, `BeforeFrame`, the world's step (which draws), pictures asked for, `AfterFrame`, and
    // the frame ended: the buffer swap in a window, the drawing finished offscreen (so the frame's time holds
    // its drawing and no frame's work is left queued behind it). False once the host should stop.
    bool Frame();
    void Quit() { _quit = true; }
    // The pane beside the phone's screen (null: none); it must outlive the host's frames.
    void SetSidePane(SidePane* pane) { _pane = pane; }
    // Changes the frame count to stop at (-1: until the window closes).
    void SetFrameLimit(long frames) { _options.Frames = frames; }

    // Writes the next frame drawn to `path` as a PNG (every path asked for before that frame). The result
    // is logged.
    void CaptureNextFrame(std::string path);
    // Writes the frame just drawn; false (and one error line) when it cannot.
    bool CaptureNow(const std::string& path);

    bool Headless() const { return _headless; }
    bool DrawsPixels() const;
    RenderBackend& Backend() { return *_backend; }
    long FrameCount() const { return _frames; }
    // The stop signal that ended the run (SIGINT, SIGTERM), or 0.
    int StoppedBySignal() const { return _stoppedBy; }

    // Runs before every frame's step, with the number of the frame to come (from 0): scripts feed input here.
    std::function<void(long frame)> BeforeFrame;
    // Runs after every frame has been drawn.
    std::function<void(long frame)> AfterFrame;
    // Runs once when the frames have ended. In the browser `Run` hands the frames to the page's animation
    // frames and never returns to its caller, so what follows the run goes here.
    std::function<void()> Ended;

  private:
    void PumpEvents();
    void ReportFrame(long frame, double seconds);
    // Ends the run's frames: logs what the slow-frame watch still holds; false, for Frame to return.
    bool Stopping();
    int PhoneWidth(int drawableWidth) const;
    void DrawSidePane(glm::ivec2 drawable);
    void AddSidePane(Texture& picture);

    Platform& _platform;
    World& _world;
    HostOptions _options;
    SlowFrames _slowFrames;
    std::unique_ptr<GlContext> _gl;
    std::unique_ptr<RenderBackend> _backend;
    Subscription _drawing;
    std::vector<std::string> _captures;
    std::unique_ptr<StopSignals> _signals;
    int _stoppedBy = 0;
    bool _headless = false;
    bool _quit = false;
    long _frames = 0;
    uint64_t _lastTicks = 0;
    double _nextFrameAt = 0;  // seconds on the performance counter
    std::unique_ptr<MouseFingers> _pointer;
    SidePane* _pane = nullptr;
    bool _paneHeld = false;  // the mouse button went down on the pane
    std::unique_ptr<Texture> _panePicture;
    std::unique_ptr<GlPictureBlit> _paneBlit;
};

}  // namespace tommerly::engine
