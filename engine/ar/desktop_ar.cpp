#include "engine/ar/desktop_ar.h"

#include <filesystem>

#include "engine/ar/site_stage.h"
#include "engine/gltf/gltf_content.h"
#include "engine/gltf/gltf_importer.h"
#include "engine/platform/platform.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"

namespace tommerly::engine {

DesktopAr::DesktopAr(Platform& platform, uint64_t seed)
    : _platform(platform), _device(std::make_unique<SimulatedArDevice>(platform, seed)), _rng(seed ^ 0x5EED) {
    _platform.Ar = _device.get();
    _device->Holder().StandAt({0, 0, -8});
    _device->Holder().Face(0, 20);
}

DesktopAr::~DesktopAr() {
    // Cleared only while it is still this device, so that another one installed since stays in
    // place.
    if (_platform.Ar == _device.get()) _platform.Ar = nullptr;
}

bool DesktopAr::StandModel(const std::string& path, float unitMetres, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "cannot read " + path;
        return false;
    }
    _unitMetres = unitMetres;
    _standing = std::make_unique<GltfImporter>(_platform.Tasks);
    _standing->LoadFile(path, _platform.Models);
    return true;
}

void DesktopAr::Stand() {
    std::unique_ptr<GltfImporter> importer = std::move(_standing);
    std::string error;
    std::uniform_real_distribution<float> yaw(0, 360), offset(-3, 3);
    const Pose pose{{offset(_rng), 0, offset(_rng)},
                    glm::angleAxis(glm::radians(yaw(_rng)), glm::vec3(0, 1, 0))};
    SimulatedSite& site = _device->Site();
    const int model =
        importer->LoadSucceeded() ? site.AddModel(importer->Content(), pose, _unitMetres, true, error) : -1;
    if (model < 0) {
        _platform.Log.Warning("[ar] the simulated site stands without its model: " +
                              (error.empty() ? importer->Error() : error));
        return;
    }
    site.DisplaceRandomNodes(model, 4, 0.003f, 0.03f, _rng);
    if (_keepBelowM > 0) SiteStage::BuildUpTo(site, model, _keepBelowM, _plinthM);

    // Stand 4 m outside the model's box, on the side of the site's −z, looking at it.
    Bounds box;
    bool any = false;
    std::vector<MeshRenderer*> renderers;
    site.Model(model).Root->GetComponentsInChildren(renderers, true);
    for (MeshRenderer* r : renderers) {
        if (!any) box = r->WorldBounds();
        box.Encapsulate(r->WorldBounds());
        any = true;
    }
    if (any) {
        DeviceHolder& holder = _device->Holder();
        holder.StandAt({box.Center.x, 0, box.Min().z - 4});
        holder.LookAt({box.Center.x, 0, box.Min().z});
    }
}

void DesktopAr::BeforeFrame() {
    if (_standing && _standing->LoadDone()) Stand();
}

}  // namespace tommerly::engine
