#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/bounds.h"
#include "engine/scene/event.h"

namespace tommerly::engine {

class Camera;
class MeshRenderer;
class StaticBatch;
class Texture;
class World;

// What one frame drew; the null backend counts the same as the GL backend would draw.
struct FrameStats {
    int Cameras = 0;
    int MeshDraws = 0;    // draw calls of meshes: one per submesh drawn alone, one per merged chunk
    int MergedDraws = 0;  // of those, merged chunks
    int CoarseDraws = 0;  // of those, chunks drawn with their smallest pieces left out (see `DetailLevel`)
    int Culled = 0;       // chunks and submeshes outside the view
    int Triangles = 0;    // submitted to the GL (the null backend holds no indices and counts none)
    int UiDrawCalls = 0;  // batches of the UI pass
    int UiQuads = 0;
    bool Covered = false;  // a covering screen hid the 3D view
};

// The six planes of a view-projection, for boxes wholly outside the view.
struct Frustum {
    glm::vec4 Planes[6];
    explicit Frustum(const glm::mat4& viewProj);
    bool Outside(const Bounds& worldBox) const;
};

// How many pixels long a box's diagonal shows where the box comes nearest the camera of `viewProj` (a
// perspective view-projection) on a screen `screenHeightPx` tall; infinite when the box reaches the camera.
float DiagonalPixels(const Bounds& worldBox, const glm::mat4& viewProj, float screenHeightPx);

// One draw of a camera pass: a renderer's submesh on its own, or a chunk of a merged drawing.
struct DrawItem {
    MeshRenderer* Renderer = nullptr;
    size_t Sub = 0;
    StaticBatch* Batch = nullptr;
    uint32_t Chunk = 0;
    glm::mat4 Model{1};  // a chunk's root to world
    int Detail = 0;      // a chunk's level (see `DetailLevel`)
};
struct DrawList {
    std::vector<DrawItem> Items;
    int Culled = 0;
    // Merged drawings under the camera's mask, shown or not: a backend may upload them ahead.
    std::vector<std::shared_ptr<StaticBatch>> Batches;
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
    // Whether the work a drawing leaves for later frames is done: every merged drawing drawn so far is on the
    // GPU in its final order and what that freed has gone back. Backends that leave nothing for later:
    // always.
    virtual bool Settled() const { return true; }

    const FrameStats& Stats() const { return _stats; }

    // Draws `world` whenever it renders, for as long as the subscription lives.
    [[nodiscard]] Subscription Attach(World& world);

    // The cameras that draw this frame, in drawing order (ascending depth, then creation order), from the
    // last that clears to its colour on (those before it would be painted over). `covered`
    // (when given) tells whether an active `SceneCover` hides the 3D view.
    static void CamerasOf(const World& world, std::vector<Camera*>& out, bool* covered = nullptr);
    // The renderers `camera` sees (by culling mask against each object's layer), in scene order.
    static void RenderersFor(const World& world, const Camera& camera, std::vector<MeshRenderer*>& out);
    // What `camera` draws of `world` through `viewProj`: renderers alone and chunks of merged drawings
    // (`StaticGeometry`), those outside the view left out. `frame` numbers the frame, so that merged drawings
    // are checked once a frame however many cameras see them.
    static void DrawsFor(World& world, const Camera& camera, const glm::mat4& viewProj, uint64_t frame,
                         DrawList& out);
    // The device camera's picture behind `camera` (an AR camera background showing a scene): the scene, its
    // view-projection and the sky colour it clears to. False when the camera shows none.
    struct Picture {
        World* Scene = nullptr;
        glm::mat4 ViewProj{1};
        glm::vec4 Sky{0};
    };
    static bool PictureBehind(const Camera& camera, Picture& out);

  protected:
    FrameStats _stats;
    uint64_t _frame = 0;
};

}  // namespace tommerly::engine
