#include "engine/render/gl_picture_blit.h"

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include "engine/render/texture.h"

namespace tommerly::engine {

GlPictureBlit::~GlPictureBlit() {
    if (_framebuffer) glDeleteFramebuffers(1, &_framebuffer);
    if (_texture) glDeleteTextures(1, &_texture);
}

void GlPictureBlit::Draw(const Texture& picture, int left, int top, int windowHeight) {
    if (picture.Width <= 0 || picture.Height <= 0) return;
    if (!_texture) {
        glGenTextures(1, &_texture);
        glGenFramebuffers(1, &_framebuffer);
    }
    glBindTexture(GL_TEXTURE_2D, _texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (picture.Width != _width || picture.Height != _height) {
        _width = picture.Width;
        _height = picture.Height;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     picture.Pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _framebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture, 0);
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE,
                        picture.Pixels.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    // The picture's first row is its top: it goes to the top of the place, so the blit turns it over.
    const int y0 = windowHeight - top;
    glBlitFramebuffer(0, 0, _width, _height, left, y0, left + _width, y0 - _height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace tommerly::engine
