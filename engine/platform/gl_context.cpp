#include "engine/platform/gl_context.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace tommerly::engine {

namespace {

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

bool libraryHeld = false;

}  // namespace

void GlContext::EnsureRuntimeFolder() {
    if (EnvSet("XDG_RUNTIME_DIR")) return;
    std::error_code ec;
    const auto dir =
        std::filesystem::temp_directory_path(ec) / ("tommerly-runtime-" + std::to_string(getuid()));
    std::filesystem::create_directories(dir, ec);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 0);
}

bool GlContext::HasDisplay() {
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
}

GlContext::~GlContext() {
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
    // The video system (and with it the GL driver) stays loaded for the life of the process: unloading the
    // driver only to load it again for the next context costs time and leaves its allocations unaccounted.
}

std::unique_ptr<GlContext> GlContext::CreateOffscreen(int width, int height, std::string& error) {
    auto ctx = Create("Tommerly (offscreen)", width, height, false, error);
    if (!ctx && HasDisplay()) {
        // A display that cannot give a context (a stale DISPLAY, say): the offscreen driver may still.
        std::string second;
        while (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        libraryHeld = false;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        ctx = Create("Tommerly (offscreen)", width, height, false, second);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
        if (!ctx) error += "; offscreen: " + second;
    }
    return ctx;
}

std::unique_ptr<GlContext> GlContext::CreateWindow(const std::string& title, int width, int height,
                                                   std::string& error) {
    if (!HasDisplay()) {
        error = "no display to open a window on";
        return nullptr;
    }
    return Create(title, width, height, true, error);
}

std::unique_ptr<GlContext> GlContext::Create(const std::string& title, int width, int height, bool visible,
                                             std::string& error) {
    EnsureRuntimeFolder();
    const bool offscreenDriver = !visible && !HasDisplay();
    if (offscreenDriver) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Once per process and driver; a second init only counts up.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("the video system did not start: ") + SDL_GetError();
        return nullptr;
    }
    // Holding the GL library once more than the windows do keeps the driver loaded when the last window goes.
    if (!libraryHeld && SDL_GL_LoadLibrary(nullptr) == 0) libraryHeld = true;
    std::unique_ptr<GlContext> ctx(new GlContext());
    ctx->_offscreen = !visible;
    struct Try {
        int profile, major, minor;
        bool gles;
    };
    const Try tries[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}};
    std::string why;
    for (const Try& t : tries) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, t.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, t.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, t.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        Uint32 flags = SDL_WINDOW_OPENGL |
                       (visible ? SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI : SDL_WINDOW_HIDDEN);
        SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                         height, flags);
        if (!w) {
            why = SDL_GetError();
            continue;
        }
        SDL_GLContext c = SDL_GL_CreateContext(w);
        if (!c) {
            why = SDL_GetError();
            SDL_DestroyWindow(w);
            continue;
        }
        SDL_GL_MakeCurrent(w, c);
        ctx->_window = w;
        ctx->_context = c;
        ctx->_gles = t.gles;
        break;
    }
    if (!ctx->_context) {
        error = "no OpenGL 3.3 or OpenGL ES 3.0 context: " + why;
        return nullptr;  // the destructor ends the video system again
    }
    if (visible) SDL_GL_SetSwapInterval(1);
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ctx->_description = std::string(version ? version : "?") + " on " + (renderer ? renderer : "?") + " (" +
                        SDL_GetCurrentVideoDriver() + ")";
    return ctx;
}

glm::ivec2 GlContext::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &w, &h);
    return {w, h};
}

glm::ivec2 GlContext::WindowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(_window), &w, &h);
    return {w, h};
}

void GlContext::Swap() {
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window));
}

void GlContext::EndFrame() {
    if (!_offscreen) {
        Swap();
        return;
    }
    // What a window's swap does on a software rasteriser: the frame is done when the call returns.
    glFinish();
}

void GlContext::MakeCurrent() {
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(_window), static_cast<SDL_GLContext>(_context));
}

void GlContext::Release() {
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(_window), nullptr);
}

bool GlContext::CanBeRestored() const {
    if (!_window || _offscreen) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string_view(driver) != "x11") return true;
    const int display = SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(_window));
    SDL_Rect whole, usable;
    if (display < 0 || SDL_GetDisplayBounds(display, &whole) != 0 ||
        SDL_GetDisplayUsableBounds(display, &usable) != 0)
        return false;
    return usable.w < whole.w || usable.h < whole.h;
}

std::optional<std::string> GlContext::Minimise() {
    if (!_window || _offscreen) return "there is no window to minimise";
    SDL_ClearError();
    SDL_MinimizeWindow(static_cast<SDL_Window*>(_window));
    // SDL says nothing back but leaves an error text when the request did not reach the window system.
    const std::string error = SDL_GetError();
    if (!error.empty()) return error;
    return std::nullopt;
}

}  // namespace tommerly::engine
