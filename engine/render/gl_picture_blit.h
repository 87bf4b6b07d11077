#pragma once

namespace tommerly::engine {

class Texture;

// Puts a picture in memory onto the window's own framebuffer, pixel for pixel, at a place given from the
// window's top left: for what the host draws beside the scene (the simulator's side pane). Uses the current
// GL context; its texture and framebuffer are made on first use and freed with it, while that context is
// still current.
class GlPictureBlit {
  public:
    GlPictureBlit() = default;
    ~GlPictureBlit();
    GlPictureBlit(const GlPictureBlit&) = delete;
    GlPictureBlit& operator=(const GlPictureBlit&) = delete;

    void Draw(const Texture& picture, int left, int top, int windowHeight);

  private:
    unsigned _texture = 0;
    unsigned _framebuffer = 0;
    int _width = 0, _height = 0;
};

}  // namespace tommerly::engine
