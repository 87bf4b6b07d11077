#include "engine/platform/gl_context_start.h"

#include "engine/platform/gl_context.h"
#include "engine/render/gl_backend.h"

namespace tommerly::engine {

GlContextStart::GlContextStart(Platform& platform, int width, int height) {
    // On this thread, before the other one exists: the environment must not change while it is read.
    GlContext::EnsureRuntimeFolder();
    _thread = std::thread([this, &platform, width, height] { Make(platform, width, height); });
}

GlContextStart::~GlContextStart() {
    if (!_taken) Take();
    // GL objects go while their context is current.
    _started.Backend.reset();
    _started.Context.reset();
}

void GlContextStart::Make(Platform& platform, int width, int height) {
    _started.Context = GlContext::CreateOffscreen(width, height, _started.Error);
    if (!_started.Context) return;
    _started.Backend =
        std::make_unique<GlBackend>(platform, _started.Context->IsGles(), _started.Context->IsOffscreen());
    _started.Backend->Prepare();
    _started.Context->Release();
}

GlContextStart::Started GlContextStart::Take() {
    if (_taken) return {};
    _taken = true;
    if (_thread.joinable()) _thread.join();
    if (_started.Context) _started.Context->MakeCurrent();
    return std::move(_started);
}

}  // namespace tommerly::engine
