#include "engine/render/render_backend.h"

#include <algorithm>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/ar/ar_camera_background.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/scene_cover.h"
#include "engine/render/static_batch.h"
#include "engine/render/static_geometry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::engine {

Subscription RenderBackend::Attach(World& world) {
    // The callback holds this backend and the world by reference, so both must outlive the
    // subscription.
    return world.Render().Subscribe([this, &world] { DrawFrame(world); });
}

Frustum::Frustum(const glm::mat4& m) {
    // Rows of the matrix combined (Gribb and Hartmann); a point p is inside when dot(plane, (p, 1)) >= 0 for
    // all six.
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]),
        r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    // GLM indexes by column first, hence m[column][row] for the rows above. The planes are left
    // unnormalised: only the sign of the distance is used. The near plane r3 + r2 assumes clip
    // depth from -w to w, which a projection passed in here must follow.
    Planes[0] = r3 + r0;
    Planes[1] = r3 - r0;
    Planes[2] = r3 + r1;
    Planes[3] = r3 - r1;
    Planes[4] = r3 + r2;
    Planes[5] = r3 - r2;
}

bool Frustum::Outside(const Bounds& b) const {
    for (const glm::vec4& p : Planes) {
        const glm::vec3 n(p);
        // How far the box reaches along the plane's normal. For plane (1, 0, 0, 1) and a box at x
        // = -3 with half size 1, the sum is -3 + 1 + 1 = -1, so it is outside. A box beyond a
        // frustum corner but not wholly behind one plane still counts as visible.
        const float reach = glm::dot(glm::abs(n), b.Extents);
        if (glm::dot(n, b.Center) + p.w + reach < 0) return true;
    }
    return false;
}

float DiagonalPixels(const Bounds& b, const glm::mat4& m, float screenHeightPx) {
    // The clip w is the depth in front of the camera and linear in the point: over a box it is smallest at
    // the corner the row points away from.
    const glm::vec3 row3(m[0][3], m[1][3], m[2][3]);
    const float nearest = glm::dot(row3, b.Center) + m[3][3] - glm::dot(glm::abs(row3), b.Extents);
    if (!(nearest > 1e-6f)) return std::numeric_limits<float>::infinity();
    // The projection's vertical scale: the second row's length (the view's rotation keeps lengths).
    const float scale = glm::length(glm::vec3(m[0][1], m[1][1], m[2][1]));
    return 2 * glm::length(b.Extents) * scale * 0.5f * screenHeightPx / nearest;
}

namespace {
void CollectCameras(const GameObject& o, std::vector<Camera*>& out, bool* covered) {
    // An inactive object ends its whole branch, so testing ActiveSelf on the way down amounts to
    // testing the entire chain of parents.
    if (o.IsDestroyed() || !o.ActiveSelf()) return;
    for (const auto& c : o.Components()) {
        if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->Enabled() && !cam->IsDestroyed())
            out.push_back(cam);
        else if (covered && c->Enabled() && !c->IsDestroyed() && dynamic_cast<SceneCover*>(c.get()))
            *covered = true;
    }
    for (const auto& ch : o.Children())
        CollectCameras(*ch, out, covered);
}

struct DrawWalk {
    const Frustum& frustum;
    const glm::mat4& viewProj;
    float screenHeight;
    uint32_t mask;
    uint64_t frame;
    DrawList& out;

    void Single(MeshRenderer* r, size_t sub) {
        if (frustum.Outside(r->WorldBounds())) {
            ++out.Culled;
            return;
        }
        out.Items.push_back({r, sub, nullptr, 0, glm::mat4(1), 0});
    }

    void Merged(GameObject& root, StaticGeometry& g) {
        StaticBatch& batch = *g.Batch();
        out.Batches.push_back(g.Batch());
        if (!root.ActiveSelf()) {
            // Not shown: only merged, so that it can go up before it is.
            if (!batch.Built()) batch.Build(root);
            return;
        }
        batch.Refresh(root, frame);
        const glm::mat4& model = root.GetTransform().LocalToWorld();
        const auto& chunks = batch.Chunks();
        for (uint32_t i = 0; i < chunks.size(); ++i) {
            const auto& c = chunks[i];
            if (c.VisibleMembers == 0 || c.Layer < 0 || c.Layer >= 32 || !(mask & (1u << c.Layer))) continue;
            const Bounds box = c.RootBounds.Transformed(model);
            if (frustum.Outside(box)) {
                ++out.Culled;
                continue;
            }
            const int detail = batch.ChooseDetail(i, DiagonalPixels(box, viewProj, screenHeight));
            out.Items.push_back({nullptr, 0, &batch, i, model, detail});
        }
        for (const auto& s : batch.Singles()) {
            const int layer = s.Renderer->Object().Layer();
            if (layer >= 0 && layer < 32 && (mask & (1u << layer))) Single(s.Renderer, s.Sub);
        }
    }

    void Walk(GameObject& o) {
        if (o.IsDestroyed()) return;
        // Tested ahead of ActiveSelf so that Merged also sees a hidden root and can build it
        // early. The return keeps the renderers below from being listed a second time.
        if (auto* g = o.GetComponent<StaticGeometry>(); g && g->Enabled() && !g->IsDestroyed()) {
            Merged(o, *g);
            return;
        }
        if (!o.ActiveSelf()) return;
        const int layer = o.Layer();
        // The layer gates this object's own renderers only; children are walked whatever their
        // parent's layer is.
        if (layer >= 0 && layer < 32 && (mask & (1u << layer))) {
            for (const auto& c : o.Components()) {
                auto* r = dynamic_cast<MeshRenderer*>(c.get());
                if (!r || !r->Enabled() || r->IsDestroyed()) continue;
                const auto* f = o.GetComponent<MeshFilter>();
                if (!f || !f->Mesh) continue;
                // A mesh without submesh entries still yields one draw, with submesh index 0.
                const size_t subs = std::max<size_t>(1, f->Mesh->SubMeshes.size());
                for (size_t s = 0; s < subs; ++s)
                    Single(r, s);
            }
        }
        for (const auto& ch : o.Children())
            Walk(*ch);
    }
};

// Applies the same activity, layer and mesh conditions as DrawWalk, but lists each renderer once,
// ignoring merging and the frustum.
void CollectRenderers(const GameObject& o, uint32_t mask, std::vector<MeshRenderer*>& out) {
    if (o.IsDestroyed() || !o.ActiveSelf()) return;
    const int layer = o.Layer();
    if (layer >= 0 && layer < 32 && (mask & (1u << layer))) {
        for (const auto& c : o.Components()) {
            auto* r = dynamic_cast<MeshRenderer*>(c.get());
            if (!r || !r->Enabled() || r->IsDestroyed()) continue;
            const auto* f = o.GetComponent<MeshFilter>();
            if (f && f->Mesh) out.push_back(r);
        }
    }
    for (const auto& ch : o.Children())
        CollectRenderers(*ch, mask, out);
}
}  // namespace

void RenderBackend::CamerasOf(const World& world, std::vector<Camera*>& out, bool* covered) {
    out.clear();
    if (covered) *covered = false;
    for (const auto& r : world.Roots())
        CollectCameras(*r, out, covered);
    // Insertion sort: stable, in place and allocation-free for the handful there are.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->Depth < out[j - 1]->Depth; --j)
            std::swap(out[j], out[j - 1]);
    // Every camera draws the whole screen: one that clears it to its colour paints over all drawn before it,
    // which are then not drawn at all.
    for (size_t i = out.size(); i-- > 1;)
        if (out[i]->ClearFlags == CameraClear::SolidColor) {
            out.erase(out.begin(), out.begin() + std::ptrdiff_t(i));
            break;
        }
}

void RenderBackend::DrawsFor(World& world, const Camera& camera, const glm::mat4& viewProj, uint64_t frame,
                             DrawList& out) {
    out.Items.clear();
    out.Batches.clear();
    out.Culled = 0;
    if (camera.CullingMask == 0) return;
    const Frustum frustum(viewProj);
    DrawWalk walk{frustum, viewProj, camera.PixelSize().y, camera.CullingMask, frame, out};
    for (const auto& r : world.Roots())
        walk.Walk(*r);
}

bool RenderBackend::PictureBehind(const Camera& cam, Picture& out) {
    ArCameraView view;
    auto* bg = cam.Object().GetComponent<ArCameraBackground>();
    if (!bg || !bg->TryGetView(view) || !view.Scene) return false;
    const glm::mat4 eye = glm::translate(glm::mat4(1), view.Eye.Position) * glm::mat4_cast(view.Eye.Rotation);
    // Field of view comes from the device's view, aspect and clip planes from the drawing camera.
    // The depth range of -w to w is the one Frustum expects.
    const glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(view.VerticalFovDeg), cam.Aspect(),
                                                       cam.NearClipPlane, cam.FarClipPlane);
    out = {view.Scene, projection * glm::inverse(eye), view.Sky};
    return true;
}

void RenderBackend::RenderersFor(const World& world, const Camera& camera, std::vector<MeshRenderer*>& out) {
    out.clear();
    if (camera.CullingMask == 0) return;
    for (const auto& r : world.Roots())
        CollectRenderers(*r, camera.CullingMask, out);
}

}  // namespace tommerly::engine
