#include "app/shell/scene_bootstrap.h"

#include <glm/gtc/quaternion.hpp>

#include "app/checking/check_session.h"
#include "app/model/element_bundle.h"
#include "app/model/element_picker.h"
#include "app/placement/placement_controller.h"
#include "app/placement/placement_flow.h"
#include "app/screens/back/back_key.h"
#include "app/screens/check/check_ui.h"
#include "app/screens/features/feature_ui.h"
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
    camObj->AddComponent<engine::ArCameraManager>();
    camObj->AddComponent<engine::ArCameraBackground>();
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
    // 5
    auto* checkUi = root->AddComponent<CheckUi>(CheckUi::Deps{check, placement, app, flow});
    checkUi->Build(*root);
    engine::GameObject& canvas = checkUi->CanvasTransform()->Object();
    // 6
    auto* features = root->AddComponent<FeatureUi>(FeatureUi::Deps{checkUi, check, app});
    features->Build(canvas);
    checkUi->ConnectFeatures(features);
    // 8
    auto* scope = root->AddComponent<ScopeUi>(ScopeUi::Deps{check, app});
    scope->Build(canvas);
    checkUi->ConnectScope(scope);
    // 18: the back button shows the drawing; until the drawing mode exists it can only say so.
    checkUi->BackRequested.Add(
        [checkUi] { checkUi->GetPlatform().Log.Info("[Tommerly] back: there is no drawing mode yet"); });
    // 20: nothing covers the check screen until the home screen and the drawing mode exist.
    checkUi->Covered = [] { return false; };
    // 12: the sales sheet prices with the list the feature tabs hold (the one the settings tab saves).
    auto* sales = root->AddComponent<SalesUi>(app, [features] { return features->Prices(); });
    sales->Build(canvas);
    // 13
    auto* members = root->AddComponent<MembersUi>(app);
    members->Build(canvas);
    // 14, 15 and 17 open these sheets from the home screen's cards and the drawing's people button, which
    // come with those screens.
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

    // 6: the check controls and the tab chrome start hidden.
    checkUi->SetKontrollVisible(false);
    features->SetChromeVisible(false);
    // Until the drawing mode exists nothing else would show them, so the check controls and the tabs come on
    // when loading ends (after the flow has taken its first step). The drawing mode takes this over: it
    // shows them when it hands over to AR, and this subscription goes.
    app->Ready.Add([checkUi, features] {
        features->SetChromeVisible(true);
        checkUi->SetKontrollVisible(true);
        checkUi->Resync();
    });

    // 21: the back key. The members and sales sheets, the feature tabs and the scope sheet answer it
    // through the back stack of the canvas's kit; the check screen is asked through the same stack, in its
    // place first. With no home screen or drawing
    // mode the key sends the app to the background once nothing is left to close.
    auto* back = root->AddComponent<BackKey>(BackKey::Deps{&Kit::Of(canvas), nullptr, nullptr});
    back->Ask(BackSlot::Check, [checkUi] { return checkUi->TryBack(); });

    root->SetActive(true);
    world.GetPlatform().Log.Info("[Tommerly] scene built in code — no scene file needed");
}

}  // namespace tommerly::app
