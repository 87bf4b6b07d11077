// The phone build's GL context: WebGL2 on the page's canvas. The canvas's drawing buffer is kept at its CSS
// size times the device pixel ratio, so the app draws at the phone's real resolution.
#include <emscripten/html5.h>

#include "engine/platform/gl_context.h"

namespace tommerly::engine {

namespace {

constexpr const char* CanvasSelector = "#canvas";

// The canvas's CSS size in CSS pixels.
glm::ivec2 CssSize(const char* canvas) {
    double w = 0, h = 0;
    emscripten_get_element_css_size(canvas, &w, &h);
    return {int(w), int(h)};
}

}  // namespace

GlContext::~GlContext() {
    if (_context)
        emscripten_webgl_destroy_context(
            static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<intptr_t>(_context)));
}

std::unique_ptr<GlContext> GlContext::Create(const std::string&, int, int, bool visible, std::string& error) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = false;
    attributes.depth = true;
    attributes.stencil = false;
    attributes.antialias = true;
    // Pictures of a frame (screenshots, the test's captures) read the buffer after it was shown.
    attributes.preserveDrawingBuffer = true;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle =
        emscripten_webgl_create_context(CanvasSelector, &attributes);
    if (handle <= 0) {
        error = "the browser gives no WebGL2 context (error " + std::to_string(handle) + ")";
        return nullptr;
    }
    emscripten_webgl_make_context_current(handle);
    std::unique_ptr<GlContext> gl(new GlContext());
    gl->_context = reinterpret_cast<void*>(static_cast<intptr_t>(handle));
    // The page's canvas stands where the desktop's window does: its selector.
    gl->_window = const_cast<char*>(CanvasSelector);
    gl->_gles = true;
    gl->_offscreen = !visible;
    gl->_description = "WebGL2 (OpenGL ES 3.0) on the page's canvas";
    gl->DrawableSize();
    return gl;
}

std::unique_ptr<GlContext> GlContext::CreateOffscreen(int width, int height, std::string& error) {
    return Create("", width, height, false, error);
}

std::unique_ptr<GlContext> GlContext::CreateWindow(const std::string& title, int width, int height,
                                                   std::string& error) {
    return Create(title, width, height, true, error);
}

bool GlContext::HasDisplay() {
    return true;
}

glm::ivec2 GlContext::WindowSize() const {
    return CssSize(static_cast<const char*>(_window));
}

glm::ivec2 GlContext::DrawableSize() const {
    // Follows the page: a turned phone or a resized window gives the canvas a new size.
    const char* canvas = static_cast<const char*>(_window);
    const glm::ivec2 css = CssSize(canvas);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, int(css.x * ratio + 0.5)), h = std::max(1, int(css.y * ratio + 0.5));
    int cw = 0, ch = 0;
    emscripten_get_canvas_element_size(canvas, &cw, &ch);
    if (cw != w || ch != h) emscripten_set_canvas_element_size(canvas, w, h);
    return {w, h};
}

void GlContext::Swap() {
    // The browser shows the frame when the animation-frame callback returns.
}

void GlContext::MakeCurrent() {
    emscripten_webgl_make_context_current(
        static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<intptr_t>(_context)));
}

std::optional<std::string> GlContext::Minimise() {
    return "a page cannot minimise its browser";
}

}  // namespace tommerly::engine
