#pragma once

#include <glm/glm.hpp>

#include <memory>
#include <optional>
#include <string>

namespace tommerly::engine {

// A window with an OpenGL context, or an offscreen context with no window to see, made through SDL.
// OpenGL 3.3 core is asked for first, OpenGL ES 3.0 second. Offscreen on a machine without a display, SDL's
// offscreen video driver is used (an EGL context on the software rasteriser). A new context is current on
// the creating thread; with several, `MakeCurrent` picks the one to draw with.
class GlContext {
  public:
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Null with `error` saying why when no context can be made.
    static std::unique_ptr<GlContext> CreateOffscreen(int width, int height, std::string& error);
    static std::unique_ptr<GlContext> CreateWindow(const std::string& title, int width, int height,
                                                   std::string& error);
    // Whether a display (X11 or Wayland) is there to open a window on.
    static bool HasDisplay();
    // SDL's offscreen driver and Mesa want a private runtime folder: makes one and names it in
    // XDG_RUNTIME_DIR when the session has none. Making a context does this itself; who makes one on
    // another thread does it first, since the environment may only change while no other thread reads it.
    static void EnsureRuntimeFolder();

    bool IsGles() const { return _gles; }
    bool IsOffscreen() const { return _offscreen; }
    const std::string& Description() const { return _description; }
    // The size of the drawing surface in pixels, and of the window in its own coordinates.
    glm::ivec2 DrawableSize() const;
    glm::ivec2 WindowSize() const;
    void Swap();
    // Ends a frame: a window shows it (`Swap`); offscreen, the frame's drawing is finished before the next
    // frame begins. A driver that falls behind would otherwise keep every queued frame's commands and the
    // memory they hold, and a frame's time would leave out the drawing it queued.
    void EndFrame();
    // Makes this context current again (after another one was), on the calling thread.
    void MakeCurrent();
    // Leaves this context current on no thread, so that another thread can make it its own.
    void Release();
    // Minimises the window; absent when the window system took the request, else why not.
    std::optional<std::string> Minimise();
    // Whether a minimised window can be brought back: there is a window and something on the desktop to
    // restore it from. On X11 that is told by the work area a panel or dock takes off the display (no
    // window manager, or one without a panel, leaves the whole display usable and an iconified window out
    // of reach); other window systems always keep a way back.
    bool CanBeRestored() const;

  private:
    GlContext() = default;
    static std::unique_ptr<GlContext> Create(const std::string& title, int width, int height, bool visible,
                                             std::string& error);

    void* _window = nullptr;   // SDL_Window
    void* _context = nullptr;  // SDL_GLContext
    bool _gles = false;
    bool _offscreen = false;
    std::string _description;
};

}  // namespace tommerly::engine
