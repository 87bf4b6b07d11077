#include "app/shell/scene_bootstrap.h"

#include <glm/gtc/quaternion.hpp>

#include "app/account/account_service.h"
#include "app/checking/check_session.h"
#include "app/model/element_bundle.h"
#include "app/model/element_picker.h"
#include "app/placement/placement_controller.h"
#include "app/placement/placement_flow.h"
#include "app/placement/scan_flow.h"
#include "app/screens/back/back_key.h"
#include "app/screens/check/check_ui.h"
#include "app/screens/draft/draft_ui.h"
#include "app/screens/drawing/drawing_mode.h"
#include "app/screens/features/feature_ui.h"
#include "app/screens/guest/guest_ui.h"
#include "app/screens/home/home_ui.h"
#include "app/screens/kit/kit.h"
#include "app/screens/members/members_ui.h"
#include "app/screens/sales/sales_ui.h"
#include "app/screens/scan/scan_ui.h"
#include "app/screens/scope/scope_ui.h"
#include "app/screens/signin/signin_ui.h"
#include "app/shell/app_root.h"
#include "app/shell/project_switch.h"
#include "app/sync/outbox_sender.h"
#include "app/work/identity.h"
#include "app/work/model_loader.h"
#include "app/work/workspace.h"
#include "core/checking/carried_verdicts.h"
#include "engine/ar/ar_anchor_manager.h"
#include "engine/ar/ar_camera_background.h"
#include "engine/ar/ar_camera_manager.h"
#include "engine/ar/ar_device.h"
#include "engine/ar/ar_plane_manager.h"
#include "engine/ar/ar_raycast_manager.h"
#include "engine/ar/ar_session.h"
#include "engine/ar/tracked_pose_driver.h"
#include "engine/ar/xr_origin.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::app {
namespace {

// Euler angles in degrees, applied about z, then x, then y.
glm::quat Euler(float x, float y, float z) {
    return glm::angleAxis(glm::radians(y), glm::vec3(0, 1, 0)) *
           glm::angleAxis(glm::radians(x), glm::vec3(1, 0, 0)) *
           glm::angleAxis(glm::radians(z), glm::vec3(0, 0, 1));
}

// The account's name, or "meg" when nobody is signed in.
std::string UserName(const core::PrincipalPtr& who) {
    return who && who->Konto() ? who->Konto()->Navn : "meg";
}

// The check screen as the drawing sees it.
class CheckScreenFor : public DrawingMode::CheckScreen {
  public:
    explicit CheckScreenFor(CheckUi* check) : _check(check) {}
    void HideLaunch() override {
        if (_check) _check->HideLaunch();
    }
    void SetTopBarVisible(bool on) override {
        if (_check) _check->SetTopBarVisible(on);
    }
    void SetKontrollVisible(bool on) override {
        if (_check) _check->SetKontrollVisible(on);
    }
    void OnStep(PlacementFlow::Step step) override {
        if (_check) _check->OnStep(step);
    }

  private:
    engine::WeakRef<CheckUi> _check;
};

// The feature tabs as the drawing sees them.
class FeatureTabsFor : public DrawingMode::FeatureTabs {
  public:
    explicit FeatureTabsFor(FeatureUi* features) : _features(features) {}
    void SetChromeVisible(bool on) override {
        if (_features) _features->SetChromeVisible(on);
    }
    void OpenChecklist(std::function<void()> back) override {
        if (_features) _features->OpenAlone(Tab::Sjekkliste, "Sjekkliste", std::move(back));
    }

  private:
    engine::WeakRef<FeatureUi> _features;
};

// The home screen as the drawing sees it.
class HomeScreenFor : public DrawingMode::HomeScreen {
  public:
    explicit HomeScreenFor(HomeUi* home) : _home(home) {}
    void Show() override {
        if (_home) _home->Show();
    }
    void Say(const std::string& why) override {
        if (_home) _home->Say(why);
    }

  private:
    engine::WeakRef<HomeUi> _home;
};

// What the verdicts recorded on earlier model versions come to on the opened one, as one line of the
// device's log: how many still count and how many wait for a new check.
void LogCarried(engine::Platform& platform, const Workspace& work, const CheckSession& check) {
    int earlier = 0, counting = 0;
    for (const auto& [id, carried] :
         core::CarriedVerdicts::On(work.Log(), check.ModelVersion, check.Migrations)) {
        const auto& o = carried.Observation;
        if (!o || !o->ModelVersion || *o->ModelVersion == check.ModelVersion) continue;
        ++earlier;
        if (carried.Current() != core::Verdict::None) ++counting;
    }
    if (earlier == 0) return;
    platform.Log.Info("[Tommerly] model version " + check.ModelVersion + ": of " + std::to_string(earlier) +
                      " verdicts recorded on earlier versions " + std::to_string(counting) +
                      " still count, " + std::to_string(earlier - counting) + " wait for a new check");
}

}  // namespace

void SceneBootstrap::AddPoseDriver(engine::GameObject& camera) {
    auto* driver = camera.AddComponent<engine::TrackedPoseDriver>();
    driver->Tracking = engine::TrackedPoseDriver::TrackingType::RotationAndPosition;
    driver->Updates = engine::TrackedPoseDriver::UpdateType::UpdateAndBeforeRender;
    driver->PositionInput = {"ARCameraPosition", "<XRHMD>/centerEyePosition"};
    driver->RotationInput = {"ARCameraRotation", "<XRHMD>/centerEyeRotation"};
    driver->TrackingStateInput = {"ARCameraTrackingState", "<XRHMD>/trackingState"};
}

SceneBootstrap::ArRig SceneBootstrap::BuildArRig(engine::GameObject& parent) {
    ArRig rig;
    engine::GameObject* sessionObj = parent.CreateChild("AR Session");
    rig.Session = sessionObj->AddComponent<engine::ArSession>();
    sessionObj->AddComponent<engine::ArInputManager>();

    engine::GameObject* originObj = parent.CreateChild("XR Origin");
    auto* origin = originObj->AddComponent<engine::XrOrigin>();
    rig.Raycaster = originObj->AddComponent<engine::ArRaycastManager>();
    rig.Anchors = originObj->AddComponent<engine::ArAnchorManager>();
    originObj->AddComponent<engine::ArPlaneManager>();

    engine::GameObject* offset = originObj->CreateChild("Camera Offset");
    engine::GameObject* camObj = offset->CreateChild("AR Camera");
    camObj->SetTag("MainCamera");
    rig.Camera = camObj->AddComponent<engine::Camera>();
    rig.Camera->ClearFlags = engine::CameraClear::SolidColor;
    rig.Camera->BackgroundColor = {0.07f, 0.086f, 0.114f, 1};
    rig.Camera->NearClipPlane = 0.05f;
    rig.Camera->FarClipPlane = 200;
    rig.Frames = camObj->AddComponent<engine::ArCameraManager>();
    rig.Background = camObj->AddComponent<engine::ArCameraBackground>();
    AddPoseDriver(*camObj);

    origin->Camera = rig.Camera;
    origin->CameraFloorOffsetObject = offset;

    engine::GameObject* sun = parent.CreateChild("Sun");
    auto* light = sun->AddComponent<engine::Light>();
    light->Type = engine::LightType::Directional;
    light->Intensity = 1.2f;
    sun->GetTransform().SetLocalRotation(Euler(50, -30, 0));
    return rig;
}

void SceneBootstrap::Boot(engine::World& world, const std::optional<SyncSettings>& sync,
                          const ProjectSource* source) {
    if (world.FindComponent<AppRoot>(true)) return;
    AccountService* service = world.FindComponent<AccountService>(true);
    ProjectSwitch* switcher = world.FindComponent<ProjectSwitch>(true);

    engine::GameObject* root = world.CreateObject("Tommerly");
    root->SetActive(false);
    root->SetKeepAcrossLoads(true);
    const ArRig rig = BuildArRig(*root);

    // Who is signed in and the project's working data come first: every screen below is handed them.
    auto* app = root->AddComponent<AppRoot>(world.GetPlatform(), source);
    Identity& identity = app->SignedIn();
    // A device signed in at the service starts as its person, on their projects.
    if (!source && service && service->SignedIn() && service->Org().Konto())
        identity.SignInAccount(service->Org().Konto());
    Workspace& work = app->Work();
    work.Open();
    root->AddComponent<ElementBundle>();
    ModelLoader& loader = app->Loader();

    // The picker aims with the AR camera; the controller places with the anchor and ray-cast managers; the
    // loader hands both the model once it stands.
    auto* picker = root->AddComponent<ElementPicker>(rig.Camera);
    auto* placement =
        root->AddComponent<PlacementController>(PlacementController::Deps{rig.Anchors, rig.Raycaster});
    loader.Picker = picker;
    loader.Placement = placement;
    auto* check =
        root->AddComponent<CheckSession>(CheckSession::Deps{&identity, &work, &loader, picker, placement});
    auto* flow =
        root->AddComponent<PlacementFlow>(PlacementFlow::Deps{&loader, placement, rig.Raycaster, rig.Camera});
    flow->Bind();
    check->Bind();
    if (source) {
        check->ModelVersion = source->ModelVersion;
        check->Migrations = source->Migrations;
        LogCarried(world.GetPlatform(), work, *check);
    }
    auto* scan = root->AddComponent<ScanFlow>(
        ScanFlow::Deps{rig.Raycaster->Object().GetComponent<engine::XrOrigin>(), placement, flow});

    // The check screen makes the screens' canvas; the others build on it, each over the ones before.
    auto* checkUi =
        root->AddComponent<CheckUi>(CheckUi::Deps{check, placement, &identity, &work, &loader, flow});
    checkUi->Build(*root);
    engine::GameObject& canvas = checkUi->CanvasTransform()->Object();
    auto* features = root->AddComponent<FeatureUi>(FeatureUi::Deps{check, &identity, &work, &loader});
    features->Build(canvas);
    checkUi->DrawOverlaysOnTop();
    // The check controls show exactly while "Kontroll" does. Hiding them closed the placement bar; back on
    // Kontroll it shows again where the step has one, or a person halfway through placing would have no
    // button to go on with.
    engine::WeakRef<CheckUi> checkRef(checkUi);
    features->KontrollShown.Add([checkRef](bool on) {
        if (!checkRef) return;
        checkRef->SetKontrollVisible(on);
        if (on) checkRef->ShowPlaceBar(true);
    });
    auto* home = root->AddComponent<HomeUi>(HomeUi::Deps{&identity, &work, &loader, service});
    home->Build(canvas);
    // Signing in, and opening the service's projects through their packages.
    if (service) {
        auto* signIn = root->AddComponent<SignInUi>(*service);
        signIn->Build(canvas);
        home->SignInRequested.Add([signIn, home] { signIn->Show([home] { home->Show(); }); });
        if (service->SignedIn()) service->Refresh();
        root->AddComponent<GuestUi>(*service)->Build(canvas);
    }
    if (switcher) {
        home->ServiceProjectRequested.Add([switcher](const std::string& id) { switcher->Open(id); });
        home->SignOutRequested.Add([switcher] { switcher->SignOut(); });
    }
    auto* scope = root->AddComponent<ScopeUi>(ScopeUi::Deps{check, &identity, &work, &loader});
    scope->Build(canvas);
    engine::WeakRef<ScopeUi> scopeRef(scope);
    checkUi->ConnectScope([scopeRef] {
        if (scopeRef) scopeRef->OpenForCurrent();
    });
    // "Modell" shows over a service project whose draft its leader may publish.
    std::function<bool(const core::Project&)> draftFor;
    if (service)
        draftFor = [service, &identity](const core::Project& p) {
            const ServiceProject* s = service->Project(p.Id);
            return identity.OnServiceAccount() && s && s->Draft && s->Leader;
        };
    auto* drawing = root->AddComponent<DrawingMode>(DrawingMode::Deps{
        &identity, &loader, rig.Camera, rig.Background, flow, std::make_shared<CheckScreenFor>(checkUi),
        std::make_shared<FeatureTabsFor>(features), std::make_shared<HomeScreenFor>(home), picker, draftFor});
    drawing->BindErrors(scope->Changed, [scope] { return scope->AvvikCount(); });
    drawing->Build(canvas);
    // A project or house opened from the home screen shows as a drawing; losing it goes home.
    home->Opened.Add([drawing] { drawing->Enter(); });
    identity.HouseLost.Add([drawing](const std::string& why) { drawing->Evicted(why); });
    auto* sales = root->AddComponent<SalesUi>(&identity, &work, service);
    sales->Build(canvas);
    auto* members = root->AddComponent<MembersUi>(&identity);
    members->Build(canvas);
    // The home screen's sales and members cards open the sheets; closing one shows home again.
    home->SalesRequested.Add([sales, home] { sales->Show([home] { home->Show(); }); });
    home->MembersRequested.Add([members, home] { members->ShowFirm([home] { home->Show(); }); });
    home->PricesRequested.Add(
        [features, home] { features->OpenAlone(Tab::Innstillinger, "Priser", [home] { home->Show(); }); });
    // The drawing's people button opens the project's people over the drawing, with nothing to run on
    // closing: the drawing is still there.
    drawing->MembersRequested.Add(
        [members](const std::shared_ptr<core::Project>& p) { members->ShowProject(p, nullptr); });
    checkUi->BackRequested.Add([drawing] { drawing->Enter(); });
    // The scan screen, from the drawing's placement prompt and from the check screen's placement bar.
    auto* scanUi = root->AddComponent<ScanUi>(ScanUi::Deps{scan, flow, rig.Camera});
    scanUi->Build(canvas, checkUi->PlaceBarObject());
    drawing->ScanRequested.Add([scanUi] { scanUi->Open(); });
    // While the scan looks for the house, the check screen's hint says what to aim at instead of the two
    // points' first step; closed without a placement, the points' step speaks again.
    scanUi->Shown.Add([checkRef, flow](bool open) {
        if (!checkRef) return;
        if (open)
            checkRef->SayFromOutside("Sikt på bunnsvillen og la appen finne plasseringen selv.", 0);
        else if (flow->Current() != PlacementFlow::Step::Placed)
            flow->SayStepAgain();
    });
    if (service) {
        auto* draft = root->AddComponent<DraftUi>(*service);
        draft->Build(canvas);
        drawing->ModelRequested.Add([draft](const std::shared_ptr<core::Project>& p) { draft->Open(p->Id); });
        draft->DraftsChanged.Add([drawing] { drawing->RefreshModelChip(); });
    }
    // The drawing sets a point only while AR tracks and the camera delivers pictures.
    drawing->BindAr(rig.Session, rig.Frames);
    checkUi->Covered = [home, drawing] { return home->IsOpen() || drawing->IsOn(); };
    // The name written into every observation follows whoever is signed in.
    check->CurrentUser = UserName(identity.Who());
    identity.WhoChanged.Add([check](const core::PrincipalPtr& who) { check->CurrentUser = UserName(who); });

    // With a sync service the workspace's outbox is delivered from here, and what others recorded comes
    // into the project's log.
    if (sync) {
        engine::Platform& platform = world.GetPlatform();
        // A device signed in at the service is on a project of the service's only once one is opened; the
        // scene before that holds the bundled project, which is not one of them, so nothing is pulled for
        // it (the outbox still goes: it may hold verdicts of the person's projects).
        OutboxSender::Options options;
        options.Pull = source || !service || !service->SignedIn();
        root->AddComponent<OutboxSender>(platform, work, *sync, options);
        platform.Log.Info("[Tommerly] sync: the outbox goes to " + sync->Url +
                          (options.Pull ? "" : "; nothing is pulled outside the service's projects"));
    }

    // The check controls and the tab chrome start hidden; the drawing shows them when it hands over to AR.
    checkUi->SetKontrollVisible(false);
    features->SetChromeVisible(false);

    // The back key. The members and sales sheets, the feature tabs, the scope sheet and the drawing answer
    // it through the back stack of the canvas's kit; the check screen is asked through the same stack, in
    // its place first. With nothing left to close it leads from the AR check screen back to the drawing,
    // and from the home screen to the background.
    auto* back = root->AddComponent<BackKey>(
        BackKey::Deps{&Kit::Of(canvas), [home] { return home->IsOpen(); }, [drawing] { drawing->Enter(); }});
    back->Ask(BackSlot::Check, [checkUi] { return checkUi->TryBack(); });
    back->Ask(BackSlot::Scan, [scanUi] { return scanUi->TryBack(); });

    root->SetActive(true);
    world.GetPlatform().Log.Info("[Tommerly] scene built in code — no scene file needed");
}

void SceneBootstrap::StartInAr(engine::World& world) {
    // Opened straight into AR: a browser is asked for its camera now (it may want a tap first).
    if (engine::ArDevice* ar = world.GetPlatform().Ar) ar->RequestFromGesture();
    if (auto* home = world.FindComponent<HomeUi>(true)) home->Hide();
    if (auto* features = world.FindComponent<FeatureUi>(true)) features->SetChromeVisible(true);
    if (auto* checkUi = world.FindComponent<CheckUi>(true)) {
        checkUi->SetKontrollVisible(true);
        checkUi->Resync();
    }
}

}  // namespace tommerly::app
