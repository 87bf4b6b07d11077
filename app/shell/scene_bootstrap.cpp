#include "app/shell/scene_bootstrap.h"

#include <glm/gtc/quaternion.hpp>

#include "app/checking/check_session.h"
#include "app/model/element_bundle.h"
#include "app/model/element_picker.h"
#include "app/placement/placement_controller.h"
#include "app/placement/placement_flow.h"
#include "app/screens/back/back_key.h"
#include "app/screens/check/check_ui.h"
#include "app/screens/drawing/drawing_mode.h"
#include "app/screens/features/feature_ui.h"
#include "app/screens/home/home_ui.h"
#include "app/screens/kit/kit.h"
#include "app/screens/members/members_ui.h"
#include "app/screens/sales/sales_ui.h"
#include "app/screens/scope/scope_ui.h"
#include "app/shell/app_root.h"
#include "app/storage/local_store.h"
#include "app/sync/outbox_sender.h"
#include "engine/ar/ar_anchor_manager.h"
#include "engine/ar/ar_camera_background.h"
#include "engine/ar/ar_camera_manager.h"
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

void SceneBootstrap::Boot(engine::World& world, const std::optional<SyncSettings>& sync) {
    if (world.FindComponent<AppRoot>(true)) return;

    engine::GameObject* root = world.CreateObject("Tommerly");
    root->SetActive(false);
    root->SetKeepAcrossLoads(true);
    const ArRig rig = BuildArRig(*root);

    auto* app = root->AddComponent<AppRoot>(world.GetPlatform());
    app->SetPersona(0);  // signed in before anything is wired or alive
    root->AddComponent<ElementBundle>();

    // Wiring, in order. A component gets what it works with when it is added; the app root, made before the
    // others, is told of the picker and the placement controller afterwards.
    // 1: the picker aims with the AR camera; the controller places with the anchor and ray-cast managers.
    auto* picker = root->AddComponent<ElementPicker>(rig.Camera);
    auto* placement =
        root->AddComponent<PlacementController>(PlacementController::Deps{rig.Anchors, rig.Raycaster});
    app->Picker = picker;  // 2
    app->Placement = placement;
    // 3
    auto* check = root->AddComponent<CheckSession>(CheckSession::Deps{app, picker, placement});
    // 4
    auto* flow =
        root->AddComponent<PlacementFlow>(PlacementFlow::Deps{app, placement, rig.Raycaster, rig.Camera});
    flow->Bind();
    check->Bind();
    // 5: the check screen makes the screens' canvas.
    auto* checkUi = root->AddComponent<CheckUi>(CheckUi::Deps{check, placement, app, flow});
    checkUi->Build(*root);
    engine::GameObject& canvas = checkUi->CanvasTransform()->Object();
    // 6
    auto* features = root->AddComponent<FeatureUi>(FeatureUi::Deps{checkUi, check, app});
    features->Build(canvas);
    checkUi->ConnectFeatures(features);
    // 7
    auto* home = root->AddComponent<HomeUi>(app);
    home->Build(canvas);
    // 8
    auto* scope = root->AddComponent<ScopeUi>(ScopeUi::Deps{check, app});
    scope->Build(canvas);
    checkUi->ConnectScope(scope);
    // 9
    auto* drawing = root->AddComponent<DrawingMode>(
        DrawingMode::Deps{app, rig.Camera, rig.Background, flow, std::make_shared<CheckScreenFor>(checkUi),
                          std::make_shared<FeatureTabsFor>(features), home, picker});
    drawing->BindErrors(scope->Changed, [scope] { return scope->AvvikCount(); });
    drawing->Build(canvas);
    // 10: a project or house opened from the home screen shows as a drawing; losing it goes home.
    home->Opened.Add([drawing] { drawing->Enter(); });
    app->HouseLost.Add([drawing](const std::string& why) { drawing->Evicted(why); });
    // 11
    home->Unsent = [checkUi] { return checkUi->Unsent(); };
    // 12: the sales sheet prices with the list the feature tabs hold (the one the settings tab saves).
    auto* sales = root->AddComponent<SalesUi>(app, [features] { return features->Prices(); });
    sales->Build(canvas);
    // 13
    auto* members = root->AddComponent<MembersUi>(app);
    members->Build(canvas);
    // 14, 15: the home screen's sales and members cards open the sheets; closing one shows home again.
    home->SalesRequested.Add([sales, home] { sales->Show([home] { home->Show(); }); });
    home->MembersRequested.Add([members, home] { members->ShowFirm([home] { home->Show(); }); });
    // 16
    home->PricesRequested.Add(
        [features, home] { features->OpenAlone(Tab::Innstillinger, "Priser", [home] { home->Show(); }); });
    // 17: the drawing's people button opens the project's people over the drawing, with nothing to run on
    // closing: the drawing is still there.
    drawing->MembersRequested.Add(
        [members](const std::shared_ptr<core::Project>& p) { members->ShowProject(p, nullptr); });
    // 18: the check screen's back button returns to the drawing.
    checkUi->BackRequested.Add([drawing] { drawing->Enter(); });
    // 19: the drawing sets a point only while AR tracks and the camera delivers pictures.
    drawing->BindAr(rig.Session, rig.Frames);
    // 20
    checkUi->Covered = [home, drawing] { return home->IsOpen() || drawing->IsOn(); };
    // 22: the name written into every observation follows whoever is signed in.
    check->CurrentUser = UserName(app->Who());
    app->WhoChanged.Add([check](const core::PrincipalPtr& who) { check->CurrentUser = UserName(who); });

    // With a sync service: the check screen's outbox, as read back at Build, is delivered from here, and
    // what others recorded comes into the model project's log, the one read back at start. The sender
    // lives on the root beside the screen whose outbox it changes. The outbox line follows the outbox
    // every frame, after every Update, so it shows what the sender did in the same frame.
    if (sync) {
        engine::Platform& platform = world.GetPlatform();
        root->AddComponent<OutboxSender>(
            platform, checkUi->Outbox(),
            [&platform, checkUi] { LocalStore::SaveOutbox(platform, &checkUi->Outbox()); }, *sync,
            std::string(core::DemoOrg::BundledProjectId), app->ObservationLog());
        platform.Log.Info("[Tommerly] sync: the outbox goes to " + sync->Url);
    }

    // 6: the check controls and the tab chrome start hidden; the drawing shows them when it hands over to AR.
    checkUi->SetKontrollVisible(false);
    features->SetChromeVisible(false);

    // 21: the back key. The members and sales sheets, the feature tabs, the scope sheet and the drawing
    // answer it through the back stack of the canvas's kit; the check screen is asked through the same
    // stack, in its place first. With nothing left to close it leads from the AR check screen back to the
    // drawing, and from the home screen to the background.
    auto* back = root->AddComponent<BackKey>(
        BackKey::Deps{&Kit::Of(canvas), [home] { return home->IsOpen(); }, [drawing] { drawing->Enter(); }});
    back->Ask(BackSlot::Check, [checkUi] { return checkUi->TryBack(); });

    root->SetActive(true);
    world.GetPlatform().Log.Info("[Tommerly] scene built in code — no scene file needed");
}

void SceneBootstrap::StartInAr(engine::World& world) {
    if (auto* home = world.FindComponent<HomeUi>(true)) home->Hide();
    if (auto* features = world.FindComponent<FeatureUi>(true)) features->SetChromeVisible(true);
    if (auto* checkUi = world.FindComponent<CheckUi>(true)) {
        checkUi->SetKontrollVisible(true);
        checkUi->Resync();
    }
}

}  // namespace tommerly::app
