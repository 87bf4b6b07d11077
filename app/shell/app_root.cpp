#include "app/shell/app_root.h"

#include "app/work/model_loader.h"
#include "engine/scene/game_object.h"

namespace tommerly::app {
namespace {

std::optional<core::Firma> FirmaOf(const DevAccounts& dev, const core::Project& project) {
    for (const core::Firma* f : {&dev.Firma, &dev.AnnetFirma})
        if (f->Id == project.BusinessId) return *f;
    return std::nullopt;
}

}  // namespace

AppRoot::AppRoot(engine::Platform& platform, const ProjectSource* source)
    : _identity(platform),
      _workspace(platform, _identity, source ? source->Project : _identity.Dev().Linbakken,
                 source ? source->Firma : FirmaOf(_identity.Dev(), *_identity.Dev().Linbakken),
                 source ? source->PackageFolder : std::string()),
      _packageFolder(source ? source->PackageFolder : std::string()) {
    if (source && source->Account) _identity.SignInAccount(source->Account);
}

ModelLoader& AppRoot::Loader() {
    if (!_loader) _loader = Object().GetComponent<ModelLoader>();
    if (!_loader) {
        _loader = Object().AddComponent<ModelLoader>(_loadEvents);
        _loader->Folder = _packageFolder;
    }
    return *_loader;
}

void AppRoot::Awake() {
    _workspace.Open();
    Loader();
}

engine::GameObject* AppRoot::ModelRoot() const {
    return _loader ? _loader->ModelRoot() : nullptr;
}

ElementBundle* AppRoot::Bundle() const {
    return _loader ? _loader->Bundle() : nullptr;
}

TimberLook* AppRoot::Timber() const {
    return _loader ? _loader->Timber() : nullptr;
}

const std::string& AppRoot::Stage() const {
    static const std::string notStarted = "starter";
    return _loader ? _loader->Stage() : notStarted;
}

void AppRoot::ShowModel(bool on) {
    if (_loader) _loader->ShowModel(on);
}

}  // namespace tommerly::app
