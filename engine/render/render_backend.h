#pragma once

#include <vector>

#include "engine/scene/event.h"

namespace tommerly::engine {

class Camera;
class MeshRenderer;
class Texture;
class World;

// What one frame drew; the null backend counts the same as the GL backend would draw.
struct FrameStats {
    int Cameras = 0;
    int MeshDraws = 0;    // one per submesh drawn
    int UiDrawCalls = 0;  // batches of the UI pass
    int UiQuads = 0;
};

// Draws the world once a frame. A backend is attached to a world's Render event; the scene walk (which
// cameras draw, in which order, and which renderers each of them sees) is shared by every backend so that a
// test without pixels sees the same decisions.
class RenderBackend {
  public:
    virtual ~RenderBackend() = default;

    // Draws every enabled camera on an active object in ascending depth, then the UI canvases on top.
    virtual void DrawFrame(World& world) = 0;
    // Whether frames become pixels (false for the null backend).
    virtual bool DrawsPixels() const = 0;
    // The last frame as a picture (rows from the top); false when there are no pixels to read.
    virtual bool ReadPixels(Texture& out) = 0;

    const FrameStats& Stats() const { return _stats; }

    // Draws `world` whenever it renders, for as long as the subscription lives.
    [[nodiscard]] Subscription Attach(World& world);

    // The cameras that draw this frame, in drawing order (ascending depth, then creation order).
    static void CamerasOf(const World& world, std::vector<Camera*>& out);
    // The renderers `camera` sees (by culling mask against each object's layer), in scene order.
    static void RenderersFor(const World& world, const Camera& camera, std::vector<MeshRenderer*>& out);

  protected:
    FrameStats _stats;
};

}  // namespace tommerly::engine
