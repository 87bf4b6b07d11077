#include "app/model/marker_paint.h"

#include <memory>

#include "engine/platform/platform.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader_registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::app {

void MarkerPaint::Paint(engine::GameObject* g, glm::vec4 c) {
    if (!g) return;
    auto* r = g->GetComponent<engine::MeshRenderer>();
    if (!r) return;
    // Asked of the platform's registry every time, which keeps what it found: no cache of our own that could
    // outlive the platform.
    if (auto shader = g->GetWorld().GetPlatform().Shaders.Find(engine::shaders::Unlit)) {
        auto m = std::make_shared<engine::Material>("Helper", shader->Name);
        // The unlit shader's colour is the glTF base colour factor.
        m->Color = c;
        m->Vectors["baseColorFactor"] = c;
        r->SetSharedMaterial(std::move(m));
        return;
    }
    if (r->SharedMaterial()) r->OwnMaterial()->Color = c;
}

}  // namespace tommerly::app
