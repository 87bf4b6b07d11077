#include "app/shell/app_root.h"

#include <fmt/format.h>

#include <chrono>
#include <exception>
#include <memory>
#include <stdexcept>

#include "app/model/element_bundle.h"
#include "app/model/element_picker.h"
#include "app/model/timber_look.h"
#include "app/placement/placement_controller.h"
#include "app/storage/local_store.h"
#include "core/org/access.h"
#include "engine/gltf/gltf_importer.h"
#include "engine/platform/log.h"
#include "engine/platform/platform.h"
#include "engine/platform/web_request.h"
#include "engine/render/static_geometry.h"
#include "engine/scene/game_object.h"

namespace tommerly::app {

AppRoot::AppRoot() : _dev(DevAccounts::Seed()) {}

void AppRoot::Awake() {
    _bundle = Object().GetComponent<ElementBundle>();
    if (!_who) SetPersona(0);
    LocalStore::LoadLog(GetPlatform(), _dev.Linbakken.get());
}

void AppRoot::Start() {
    if (_loadStarted) return;
    _loadStarted = true;
    StartRoutine(LoadSequence());
}

void AppRoot::ShowModel(bool on) {
    if (_modelRoot) _modelRoot->SetActive(on);
}

void AppRoot::StepTo(const std::string& s) {
    _stage = s;
    GetPlatform().Log.Info("[Tommerly] load: " + s);
    Progress.Raise(s);
}

void AppRoot::Fail(const std::string& msg) {
    GetPlatform().Log.Error("[Tommerly] " + msg);
    Failed.Raise(msg);
}

std::string AppRoot::PackageAddress(const engine::Platform& platform, const std::string& file) {
    const std::string& folder = platform.PackageFolder;
    std::string address =
        folder.empty() ? file : (folder.back() == '/' ? folder + file : folder + "/" + file);
    // A package folder that is already an address (as inside an Android package) gets no prefix.
    if (address.find("://") == std::string::npos) address = "file://" + address;
    return address;
}

engine::Routine AppRoot::Receive(std::unique_ptr<engine::WebRequest> request,
                                 std::function<void(std::vector<uint8_t>)> ok,
                                 std::function<void(const std::string&)> err) {
    // The request is released when this routine ends, whichever way it ends.
    request->Send();
    co_await engine::WaitUntil{[&] { return request->IsDone(); }};
    if (request->Succeeded()) {
        if (ok) ok(request->TakeData());
    } else if (err) {
        err(request->Error());
    }
}

engine::Routine AppRoot::ReadStreamingBytes(engine::Platform& platform, std::string file,
                                            std::function<void(std::vector<uint8_t>)> ok,
                                            std::function<void(const std::string&)> err) {
    co_await Receive(std::make_unique<engine::WebRequest>(platform.Tasks, PackageAddress(platform, file)),
                     std::move(ok), std::move(err));
}

engine::Routine AppRoot::ReadStreamingText(engine::Platform& platform, std::string file,
                                           std::function<void(std::string)> ok,
                                           std::function<void(const std::string&)> err) {
    bool arrived = false;
    std::vector<uint8_t> bytes;
    co_await ReadStreamingBytes(
        platform, std::move(file),
        [&](std::vector<uint8_t> b) {
            bytes = std::move(b);
            arrived = true;
        },
        std::move(err));
    if (arrived && ok) ok(std::string(bytes.begin(), bytes.end()));
}

engine::Routine AppRoot::LoadSequence() {
    engine::Platform& platform = GetPlatform();
    engine::Log& log = platform.Log;

    // The model is the big read and its parse the big task: both run in the background while the element list
    // is read and checked, and the parse starts as soon as the bytes are in. The stages still follow one
    // another as the user sees them.
    const std::string modelAddress = PackageAddress(platform, ModelFile);
    auto modelRequest = std::make_unique<engine::WebRequest>(platform.Tasks, modelAddress);
    modelRequest->Send();
    auto importer = std::make_unique<engine::GltfImporter>(platform.Tasks);
    std::optional<size_t> modelBytes;
    std::optional<std::string> modelError;
    auto watchModel = [&] {
        if (!modelRequest || !modelRequest->IsDone()) return;
        if (modelRequest->Succeeded()) {
            engine::Bytes bytes = modelRequest->TakeBody();
            modelBytes = bytes.size();
            // Another reader of the same file (the desktop build's simulated site) may have parsed it
            // already.
            importer->LoadBinary(std::move(bytes), platform.Models, modelAddress);
        } else {
            modelError = modelRequest->Error();
        }
        modelRequest.reset();
    };

    // 1–2: the element list, parsed off the main thread and then taken in.
    StepTo("leser elementlista");
    std::optional<std::string> text;
    co_await ReadStreamingText(
        platform, BundleFile, [&](std::string t) { text = std::move(t); },
        [&](const std::string& e) { Fail("Fikk ikke lest " + BundleFile + ": " + e); });
    if (!text) co_return;
    // A list of a few hundred elements is read at once; a big one goes off the main thread.
    constexpr size_t ReadHereBytes = 256 * 1024;
    const bool small = text->size() < ReadHereBytes;
    auto parse = [t = std::move(*text)] { return ElementBundle::Parse(t); };
    auto parsed =
        small ? engine::TaskRunner::RunHere(std::move(parse)) : platform.Tasks.Run(std::move(parse));
    text.reset();
    co_await engine::WaitUntil{[&] {
        watchModel();
        return parsed.IsDone();
    }};
    if (!_bundle) _bundle = Object().GetComponent<ElementBundle>();
    try {
        if (!_bundle) throw std::logic_error("no element bundle on the root object");
        _bundle->Load(parsed.Get());
    } catch (const std::exception& e) {
        Fail(std::string("Elementlisten er ugyldig: ") + e.what());
        co_return;
    }

    // 3–5: the model bytes and the glTF parse.
    StepTo("leser modellfila");
    co_await engine::WaitUntil{[&] {
        watchModel();
        return modelBytes || modelError;
    }};
    if (modelError) {
        Fail("Fikk ikke lest " + ModelFile + ": " + *modelError);
        co_return;
    }
    StepTo(fmt::format("tolker glTF ({} MB)", *modelBytes / 1048576));
    co_await engine::WaitUntil{[&] { return importer->LoadDone(); }};
    if (!importer->LoadSucceeded()) {
        log.Warning("[Tommerly] glTF: " + importer->Error());
        Fail("Modellen kunne ikke lastes.");
        co_return;
    }

    // 6: the scene.
    StepTo("bygger scenen");
    _modelRoot = Object().CreateChild("Model");
    importer->InstantiateMainScene(_modelRoot->GetTransform());
    co_await engine::WaitUntil{[&] { return importer->InstantiateDone(); }};
    importer.reset();

    // 7: binding.
    StepTo("knytter elementer til modellen");
    std::pair<int32_t, int32_t> attached{0, 0};
    try {
        attached = _bundle->Attach(_modelRoot->GetTransform());
    } catch (const std::exception& e) {
        Fail("Klarte ikke knytte elementer: " + engine::ExceptionTypeName(e) + " " + e.what());
        co_return;
    }
    if (attached.first == 0) {
        Fail("Ingen elementer kunne knyttes til modellen. Er elements.json laget fra den samme .glb-filen?");
        co_return;
    }
    if (attached.second >= 1)
        log.Warning(fmt::format("[Tommerly] {} mesh(es) had no element record; they will not be selectable.",
                                attached.second));

    // 8: materials. A failure here only costs the look.
    StepTo("materialer");
    _timber = Object().GetComponent<TimberLook>();
    if (!_timber) _timber = Object().AddComponent<TimberLook>();
    try {
        _timber->Apply(_bundle);
    } catch (const std::exception& e) {
        log.Warning("[Tommerly] timber skipped: " + engine::ExceptionTypeName(e) + " " + e.what());
    }

    // 9: from model units to metres; binding and materials above saw the unscaled model.
    _modelRoot->GetTransform().SetLocalScale(glm::vec3(ElementBundle::FileUnitsToMetres));

    // 10: colliders.
    StepTo("lager kolliderer");
    if (Picker) {
        try {
            Picker->BuildColliders(_modelRoot->GetTransform());
        } catch (const std::exception& e) {
            Fail("Klarte ikke lage kolliderer: " + engine::ExceptionTypeName(e) + " " + e.what());
            co_return;
        }
    }

    // 11: the placement controller moves this model from now on.
    if (Placement) Placement->Model = &_modelRoot->GetTransform();

    // 12: hidden until placement or the drawing shows it. Its meshes stay where they are relative to it, so
    // it is drawn merged, and uploaded while hidden.
    _modelRoot->AddComponent<engine::StaticGeometry>();
    _modelRoot->SetActive(false);

    // 13.
    StepTo("klar");
    const auto* index = _bundle->Index();
    log.Info(fmt::format("[Tommerly] ready: {} elements, {} kinds", index ? index->All().size() : 0,
                         index ? index->Kinds().size() : 0));
    Ready.Raise();
}

// --- Identity ---

const std::string& AppRoot::PersonaLabel() const {
    return _dev.Personas.at(static_cast<size_t>(_persona)).Label;
}

bool AppRoot::HasOpenProject() const {
    return _currentProject && _who && _who->ProjectId() == _currentProject->Id;
}

bool AppRoot::May(core::Can what) const {
    return core::Access::Allows(_who, what, GetPlatform().Clock.Now());
}

void AppRoot::SetPersona(int index) {
    if (index < 0 || static_cast<size_t>(index) >= _dev.Personas.size())
        throw std::invalid_argument("AppRoot::SetPersona(): no persona at index " + std::to_string(index));
    const bool wasOpen = _currentProject || _currentShowcase;
    _persona = index;
    _who = _dev.Personas[static_cast<size_t>(index)].SignIn(GetPlatform().Clock.Now());
    GetPlatform().Log.Info("[Tommerly] konto: " + PersonaLabel() + " (" + (_who ? _who->Konto()->Navn : "") +
                           ")");
    if (wasOpen) {
        // EnterHouse raises WhoChanged itself.
        const auto refused = EnterHouse(_lastProject ? _lastProject : _dev.Linbakken,
                                        _lastHouse ? _lastHouse : _dev.LinbakkenHus);
        if (refused) HouseLost.Raise(*refused);
    } else {
        WhoChanged.Raise(_who);
    }
}

void AppRoot::NextPersona() {
    SetPersona((_persona + 1) % static_cast<int>(_dev.Personas.size()));
}

std::optional<std::string> AppRoot::EnterHouse(std::shared_ptr<core::Project> project,
                                               std::shared_ptr<core::Showcase> house) {
    _lastProject = project;
    _lastHouse = house;
    _currentProject.reset();
    _currentShowcase.reset();
    if (_who) _who = _who->Close();

    const core::DateTimeOffset now = GetPlatform().Clock.Now();
    std::optional<std::string> refused;
    if (!_who) {
        refused = "Ingen er logget inn.";
    } else if (core::Access::IsStaff(_who->Role())) {
        // Staff open the project; the house is not theirs to enter.
        if (auto inside = core::Access::Open(_who, project.get(), now)) {
            _who = std::move(inside);
            _currentProject = std::move(project);
        } else if (project && core::Access::SameFirm(_who, project->BusinessId)) {
            refused = "Du er ikke satt på dette prosjektet.";
        } else {
            refused = "Prosjektet tilhører et annet firma.";
        }
    } else if (core::Access::InShowcase(_who, house.get(), now)) {
        // Private customers and guests look at the show house, never at the project behind it.
        _currentShowcase = std::move(house);
    } else {
        refused = "Du har ikke fått tilgang til dette huset.";
    }
    WhoChanged.Raise(_who);
    return refused;
}

void AppRoot::LeaveHouse() {
    _currentProject.reset();
    _currentShowcase.reset();
    if (_who) _who = _who->Close();
    WhoChanged.Raise(_who);
}

}  // namespace tommerly::app
