#include "engine/render/null_backend.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"

namespace tommerly::engine {

void NullBackend::DrawFrame(World& world) {
    _stats = {};
    ++_frame;
    CamerasOf(world, _cameras, &_stats.Covered);
    if (_stats.Covered) _cameras.clear();
    auto count = [&](World& scene, const Camera& cam, const glm::mat4& viewProj) {
        DrawsFor(scene, cam, viewProj, _frame, _draws);
        _stats.Culled += _draws.Culled;
        for (const DrawItem& item : _draws.Items) {
            // As the GL backend: a submesh without triangles makes no draw.
            if (!item.Batch) {
                const auto& mesh = item.Renderer->Object().GetComponent<MeshFilter>()->Mesh;
                if (mesh->Triangles.empty()) continue;
            }
            ++_stats.MeshDraws;
            if (item.Batch) ++_stats.MergedDraws;
            if (item.Batch && item.Detail > 0) ++_stats.CoarseDraws;
        }
    };
    for (Camera* cam : _cameras) {
        ++_stats.Cameras;
        if (Picture picture; PictureBehind(*cam, picture)) count(*picture.Scene, *cam, picture.ViewProj);
        count(world, *cam, cam->ProjectionMatrix() * cam->ViewMatrix());
    }
    const UiDrawList& list = _ui.Build(world);
    _stats.UiDrawCalls = int(list.Commands.size());
    _stats.UiQuads = int(list.Vertices.size() / 6);
}

}  // namespace tommerly::engine
