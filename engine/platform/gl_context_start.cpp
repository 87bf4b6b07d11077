#include "engine/platform/gl_context_start.h"

#include <SDL2/SDL.h>

#include "engine/platform/gl_context.h"
#include "engine/render/gl_backend.h"

namespace tommerly::engine {

GlContextStart::GlContextStart(Platform& platform, int width, int height)
    : _platform(platform), _width(width), _height(height) {
    // On this thread, before the other one exists: the environment must not change while it is read.
    GlContext::EnsureRuntimeFolder();
    _thread = SDL_CreateThread(
        [](void* self) {
            static_cast<GlContextStart*>(self)->Make();
            return 0;
        },
        "gl-start", this);
    // Without a thread of its own it is made here.
    if (!_thread) Make();
}

GlContextStart::~GlContextStart() {
    if (!_taken) Take();
    // GL objects go while their context is current.
    _started.Backend.reset();
    _started.Context.reset();
}

void GlContextStart::Make() {
    _started.Context = GlContext::CreateOffscreen(_width, _height, _started.Error);
    if (!_started.Context) return;
    _started.Backend =
        std::make_unique<GlBackend>(_platform, _started.Context->IsGles(), _started.Context->IsOffscreen());
    _started.Backend->Prepare();
    _started.Context->Release();
}

GlContextStart::Started GlContextStart::Take() {
    if (_taken) return {};
    _taken = true;
    if (_thread) SDL_WaitThread(_thread, nullptr);
    _thread = nullptr;
    if (_started.Context) _started.Context->MakeCurrent();
    return std::move(_started);
}

}  // namespace tommerly::engine
