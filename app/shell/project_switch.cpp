#include "app/shell/project_switch.h"

#include "app/account/account_service.h"
#include "app/account/device_account.h"
#include "app/screens/drawing/drawing_mode.h"
#include "app/screens/home/home_ui.h"
#include "app/shell/app_root.h"
#include "app/shell/scene_bootstrap.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/weak_ref.h"
#include "engine/scene/world.h"

namespace tommerly::app {

ProjectSwitch::ProjectSwitch(AccountService& service, std::optional<SyncSettings> sync)
    : _service(service), _sync(std::move(sync)) {
    _ended =
        service.PackageEnded.Subscribe([this](const std::string& id, const std::optional<std::string>& s) {
            if (_waitingFor == id) Ready(id, s);
        });
    _listed = service.ProjectsChanged.Subscribe([this] { SayNewerInside(); });
}

ProjectSwitch* ProjectSwitch::AddTo(engine::World& world, const std::optional<std::string>& url,
                                    std::optional<SyncSettings> sync) {
    engine::Platform& platform = world.GetPlatform();
    if (!url && !DeviceAccount::Load(platform)) return nullptr;
    engine::GameObject* object = world.CreateObject("Tjeneste");
    object->SetKeepAcrossLoads(true);
    auto* service = object->AddComponent<AccountService>(platform, url);
    return object->AddComponent<ProjectSwitch>(*service, std::move(sync));
}

void ProjectSwitch::Say(const std::string& sentence) {
    if (auto* home = GetWorld().FindComponent<HomeUi>(true)) home->Say(sentence);
}

std::string ProjectSwitch::NewVersionNo(const std::string& published, const std::string& kept) {
    return "Ny modellversjon " + published + " er publisert. Du har " + kept +
           " på enheten; kontroller gjort på den beholder sin versjon.";
}

void ProjectSwitch::Open(const std::string& projectId) {
    if (_waitingFor || _pending) return;
    const ServiceProject* p = _service.Project(projectId);
    if (!p) return Say("Prosjektet er ikke i lista di.");
    _note.reset();
    if (!p->Published) return OpenKept(projectId);
    const auto kept = _service.Cache().Current(projectId);
    if (kept && kept->Version != p->Published->Version) {
        // A newer version is the person's choice, not the app's.
        auto* home = GetWorld().FindComponent<HomeUi>(true);
        if (!home) return OpenKept(projectId);
        engine::WeakRef<ProjectSwitch> self(this);
        home->Offer({NewVersionNo(p->Published->Version, kept->Version), "Last ned " + p->Published->Version,
                     [self, projectId] {
                         if (self) self->Download(projectId);
                     },
                     "Åpne " + kept->Version,
                     [self, projectId] {
                         if (self) self->OpenKept(projectId);
                     }});
        return;
    }
    Download(projectId);
}

void ProjectSwitch::Download(const std::string& projectId) {
    const ServiceProject* p = _service.Project(projectId);
    if (!p || !p->Published || _waitingFor || _pending) return;
    _waitingFor = projectId;
    Say("Henter modellen til " + p->Name + " …");
    _service.Fetch(*p);
}

void ProjectSwitch::SayNewerInside() {
    if (_openProject.empty()) return;
    const ServiceProject* p = _service.Project(_openProject);
    if (!p || !p->Published || p->Published->Version == _openVersion || _saidNewer == p->Published->Version)
        return;
    auto* drawing = GetWorld().FindComponent<DrawingMode>(true);
    if (!drawing) return;
    _saidNewer = p->Published->Version;
    drawing->Toast(NewVersionNo(p->Published->Version, _openVersion) + " Velg den fra prosjektlista.", 10);
}

void ProjectSwitch::Ready(const std::string& projectId, const std::optional<std::string>& sentence) {
    _waitingFor.reset();
    _note = sentence;
    OpenKept(projectId);
}

void ProjectSwitch::OpenKept(const std::string& projectId) {
    const auto cached = _service.Cache().Current(projectId);
    std::shared_ptr<core::Project> project = _service.Org().Find(projectId);
    if (!cached || !project) return Say(_note.value_or(NoPackageNo));
    _pending = ProjectSource{
        project,         _service.Org().Firma(), cached->FolderPath,
        cached->Version, _service.Org().Konto(), _service.Cache().Migrations(projectId, cached->Version)};
    GetPlatform().Log.Info("[Tommerly] åpner " + projectId + " med modellversjon " + cached->Version);
}

void ProjectSwitch::SignOut() {
    // The command line's settings may be the account's own (an address alone takes the device's token).
    const std::optional<DeviceAccount>& account = _service.Account();
    const std::optional<SyncSettings> own = account ? std::optional(account->Sync()) : std::nullopt;
    if (!_service.SignOut()) return Say(SignOutFailedNo);
    if (_sync && own && _sync->Token == own->Token) _sync.reset();
    _waitingFor.reset();
    _pending.reset();
    _note.reset();
    _openProject.clear();
    _openVersion.clear();
    _saidNewer.clear();
    _plain = true;
}

void ProjectSwitch::Update() {
    if (!_pending && !_plain) return;
    engine::World& world = GetWorld();
    // The old scene goes whole at the end of this frame; the new one is built in the next.
    if (auto* old = world.FindComponent<AppRoot>(true)) {
        world.DetachAndDestroy(&old->Object());
        return;
    }
    if (_plain) {
        _plain = false;
        SceneBootstrap::Boot(world, _sync, nullptr);
        if (AfterBoot) AfterBoot();
        return;
    }
    const ProjectSource source = std::move(*_pending);
    _pending.reset();
    const std::optional<SyncSettings> sync =
        _service.Account() ? std::optional(_service.Account()->Sync()) : _sync;
    SceneBootstrap::Boot(world, sync, &source);
    if (AfterBoot) AfterBoot();
    auto* root = world.FindComponent<AppRoot>(true);
    auto* home = world.FindComponent<HomeUi>(true);
    auto* drawing = world.FindComponent<DrawingMode>(true);
    if (!root || !home || !drawing) return;
    if (auto refused = root->EnterHouse(source.Project, nullptr)) {
        home->Say(*refused);
        return;
    }
    _openProject = source.Project->Id;
    _openVersion = source.ModelVersion;
    _saidNewer.clear();
    home->Hide();
    drawing->Enter();
    if (_note) drawing->Toast(*_note, 10);
}

}  // namespace tommerly::app
