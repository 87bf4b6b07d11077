#pragma once

#include <memory>
#include <string>

struct SDL_Thread;

namespace tommerly::engine {

class GlBackend;
class GlContext;
class Platform;

// An offscreen GL context and its render backend, made on a thread of their own from as early in the
// program's start as it can: on a software rasteriser the driver's start and the compile of the first
// frame's program are most of the time to a first frame, and the program's own start (its scene, its
// fonts) does not need GL, so the two run side by side. The backend makes ready there what the first frame
// draws with. `Take` waits for it and makes the context current on the calling thread, which draws from
// then on. Nothing is logged from the other thread: what it has to say comes with the context.
class GlContextStart {
  public:
    struct Started {
        std::unique_ptr<GlContext> Context;  // null when none could be made
        std::unique_ptr<GlBackend> Backend;  // drawing with the context, when there is one
        std::string Error;                   // why there is no context
    };

    // Starts making a `width` × `height` offscreen context. `platform` must outlive this, and its package
    // folder must be set.
    GlContextStart(Platform& platform, int width, int height);
    // Waits for the thread; what was not taken is freed here, with its context current.
    ~GlContextStart();
    GlContextStart(const GlContextStart&) = delete;
    GlContextStart& operator=(const GlContextStart&) = delete;

    // Waits until the context and its backend are made; the context is then current on this thread. Once.
    Started Take();

  private:
    void Make();

    Platform& _platform;
    int _width, _height;
    Started _started;
    // An SDL thread, not a std::thread: SDL keeps per-thread data (its error text) that it frees only at the
    // end of a thread it started.
    SDL_Thread* _thread = nullptr;
    bool _taken = false;
};

}  // namespace tommerly::engine
