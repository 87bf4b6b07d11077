#include "app/work/model_loader.h"

#include <fmt/format.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/model/element_bundle.h"
#include "app/model/element_picker.h"
#include "app/model/timber_look.h"
#include "app/placement/placement_controller.h"
#include "app/work/package_files.h"
#include "engine/gltf/gltf_importer.h"
#include "engine/platform/log.h"
#include "engine/platform/platform.h"
#include "engine/platform/web_request.h"
#include "engine/render/static_geometry.h"
#include "engine/scene/game_object.h"

namespace tommerly::app {

ModelLoader::ModelLoader()
    : _ownEvents(std::make_unique<Events>()),
      Ready(_ownEvents->Ready),
      Failed(_ownEvents->Failed),
      Progress(_ownEvents->Progress) {}

ModelLoader::ModelLoader(Events& events)
    : Ready(events.Ready), Failed(events.Failed), Progress(events.Progress) {}

void ModelLoader::Awake() {
    _bundle = Object().GetComponent<ElementBundle>();
}

void ModelLoader::Start() {
    if (_loadStarted) return;
    _loadStarted = true;
    StartRoutine(LoadSequence());
}

void ModelLoader::ShowModel(bool on) {
    if (_modelRoot) _modelRoot->SetActive(on);
}

void ModelLoader::StepTo(const std::string& s) {
    _stage = s;
    GetPlatform().Log.Info("[Tommerly] load: " + s);
    Progress.Raise(s);
}

void ModelLoader::Fail(const std::string& msg) {
    GetPlatform().Log.Error("[Tommerly] " + msg);
    Failed.Raise(msg);
}

engine::Routine ModelLoader::LoadSequence() {
    engine::Platform& platform = GetPlatform();
    engine::Log& log = platform.Log;

    // The model is the big read and its parse the big task: both run in the background while the element list
    // is read and checked, and the parse starts as soon as the bytes are in. The stages still follow one
    // another as the user sees them.
    auto addressOf = [&](const std::string& file) {
        return Folder.empty() ? PackageFiles::Address(platform, file) : PackageFiles::AddressIn(Folder, file);
    };
    const std::string modelAddress = addressOf(ModelFile);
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

    // The element list, parsed off the main thread and then taken in.
    StepTo("leser elementlista");
    std::optional<std::string> text;
    co_await PackageFiles::ReadTextAt(
        platform, addressOf(BundleFile), [&](std::string t) { text = std::move(t); },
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

    // The model bytes and the glTF parse.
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

    StepTo("bygger scenen");
    _modelRoot = Object().CreateChild("Model");
    importer->InstantiateMainScene(_modelRoot->GetTransform());
    co_await engine::WaitUntil{[&] { return importer->InstantiateDone(); }};
    importer.reset();

    // Every element record to its mesh: without one bound there is nothing to check.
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

    // Materials. A failure here only costs the look.
    StepTo("materialer");
    _timber = Object().GetComponent<TimberLook>();
    if (!_timber) _timber = Object().AddComponent<TimberLook>();
    try {
        _timber->Apply(_bundle);
    } catch (const std::exception& e) {
        log.Warning("[Tommerly] timber skipped: " + engine::ExceptionTypeName(e) + " " + e.what());
    }

    // From model units to metres; binding and materials above saw the unscaled model.
    _modelRoot->GetTransform().SetLocalScale(glm::vec3(ElementBundle::FileUnitsToMetres));

    // The picker aims at colliders, one per element.
    StepTo("lager kolliderer");
    if (Picker) {
        try {
            Picker->BuildColliders(_modelRoot->GetTransform());
        } catch (const std::exception& e) {
            Fail("Klarte ikke lage kolliderer: " + engine::ExceptionTypeName(e) + " " + e.what());
            co_return;
        }
    }

    // The placement controller moves this model from now on.
    if (Placement) Placement->Model = &_modelRoot->GetTransform();

    // Hidden until placement or the drawing shows it. Its meshes stay where they are relative to it, so
    // it is drawn merged, and uploaded while hidden.
    _modelRoot->AddComponent<engine::StaticGeometry>();
    _modelRoot->SetActive(false);

    StepTo("klar");
    const auto* index = _bundle->Index();
    log.Info(fmt::format("[Tommerly] ready: {} elements, {} kinds", index ? index->All().size() : 0,
                         index ? index->Kinds().size() : 0));
    Ready.Raise();
}

}  // namespace tommerly::app
