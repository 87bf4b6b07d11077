#include "engine/render/null_backend.h"

#include <algorithm>

#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"

namespace tommerly::engine {

void NullBackend::DrawFrame(World& world) {
    _stats = {};
    CamerasOf(world, _cameras);
    for (Camera* cam : _cameras) {
        ++_stats.Cameras;
        RenderersFor(world, *cam, _renderers);
        for (MeshRenderer* r : _renderers) {
            const auto& mesh = r->Object().GetComponent<MeshFilter>()->Mesh;
            const size_t subs = std::max<size_t>(1, mesh->SubMeshes.size());
            _stats.MeshDraws += int(subs);
        }
    }
    const UiDrawList& list = _ui.Build(world);
    _stats.UiDrawCalls = int(list.Commands.size());
    _stats.UiQuads = int(list.Vertices.size() / 6);
}

}  // namespace tommerly::engine
