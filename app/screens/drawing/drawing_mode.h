#pragma once

#include <glm/glm.hpp>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/placement/placement_flow.h"
#include "app/screens/drawing/anchor_picker.h"
#include "app/screens/drawing/ar_watch.h"
#include "app/screens/drawing/drawing_camera.h"
#include "app/screens/drawing/drawing_dock.h"
#include "app/screens/drawing/drawing_markers.h"
#include "app/screens/drawing/drawing_tap.h"
#include "app/screens/drawing/drawing_top_bar.h"
#include "app/screens/drawing/layer_sheet.h"
#include "app/screens/drawing/measure_tool.h"
#include "app/screens/drawing/placement_prompt.h"
#include "app/screens/palette.h"
#include "core/org/project.h"
#include "engine/render/orbit_view.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class ArCameraBackground;
class ArCameraManager;
class ArSession;
class Camera;
class GameObject;
class Toast;
}  // namespace tommerly::engine

namespace tommerly::app {

class ElementPicker;
class Identity;
class Kit;
class ModelLoader;

// The project's main view: the building as a drawing on a plain background through an orbiting camera of
// its own (the AR camera keeps tracking but draws nothing). From it the user turns element kinds on and off,
// measures between two corners, opens the checklist or the people on the project, and places the model on
// site by two anchor points: a corner tapped on the drawing paired with where the phone stands when the user
// confirms it. After the second point it hands over to the check screen. Each of those jobs is a part of
// its own (camera, markers, measure tool, anchor picker, layer sheet, top bar, dock, prompt); this screen
// builds them, routes the taps between them and hands over to and from the other screens. Main thread only.
class DrawingMode : public engine::Component {
  public:
    static constexpr glm::vec4 Ground = palette::Ground;
    static constexpr glm::vec4 Panel = palette::Panel;
    static constexpr glm::vec4 Line = palette::Line;
    static constexpr glm::vec4 Ink = palette::Ink;
    static constexpr glm::vec4 Dim = palette::Dim;
    static constexpr glm::vec4 Timber = palette::Timber;
    // The first and the default view of the drawing camera.
    static constexpr float StartYawDeg = DrawingCamera::StartYawDeg;
    static constexpr float StartPitchDeg = DrawingCamera::StartPitchDeg;
    static constexpr float StartDistanceM = DrawingCamera::StartDistanceM;

    // What the drawing asks of the check screen under it.
    struct CheckScreen {
        virtual ~CheckScreen() = default;
        virtual void HideLaunch() = 0;
        virtual void SetTopBarVisible(bool on) = 0;
        virtual void SetKontrollVisible(bool on) = 0;
        // Shows what belongs to the placement flow's step again.
        virtual void OnStep(PlacementFlow::Step step) = 0;
    };
    // What the drawing asks of the feature tabs.
    struct FeatureTabs {
        virtual ~FeatureTabs() = default;
        virtual void SetChromeVisible(bool on) = 0;
        // The checklist tab alone under the title "Sjekkliste"; its back runs `back`.
        virtual void OpenChecklist(std::function<void()> back) = 0;
    };
    // What the drawing asks of the home screen.
    struct HomeScreen {
        virtual ~HomeScreen() = default;
        virtual void Show() = 0;
        // The line under the greeting: why the drawing went home.
        virtual void Say(const std::string& why) = 0;
    };

    // What it works with, given when it is added; any of them may be missing, and a step that needs one
    // then does nothing.
    struct Deps {
        Identity* SignedIn = nullptr;
        ModelLoader* Loader = nullptr;
        engine::Camera* Cam = nullptr;                     // the AR camera
        engine::ArCameraBackground* Background = nullptr;  // kept, not used
        PlacementFlow* Flow = nullptr;
        std::shared_ptr<CheckScreen> Check;
        std::shared_ptr<FeatureTabs> Features;
        std::shared_ptr<HomeScreen> Home;
        ElementPicker* Picker = nullptr;
        // Whether the project has a draft model version the signed-in person may publish ("Modell" shows).
        std::function<bool(const core::Project&)> DraftFor{};
    };
    DrawingMode() = default;
    explicit DrawingMode(Deps deps);

    // The members screen for the open project.
    engine::Event<const std::shared_ptr<core::Project>&> MembersRequested;
    // The draft model version of the open project, for its leader to review and publish.
    engine::Event<const std::shared_ptr<core::Project>&> ModelRequested;
    // Shows or hides "Modell" as the project's drafts stand now.
    void RefreshModelChip();
    // The placement prompt's scan entry: the drawing hands over to AR and whoever listens starts the scan;
    // with nobody listening the entry only says that scanning is not there.
    engine::Event<> ScanRequested;

    // Builds the drawing's UI under `canvas`, hidden, once.
    void Build(engine::GameObject& canvas);
    // The count of registered deviations for the layers sheet's error row, and when it changes.
    void BindErrors(engine::Event<>& changed, std::function<int()> avvikCount);
    // The AR session whose state says whether a point can be set, and the camera whose frames show that the
    // phone still sees; a second call moves the frame watch to the new source.
    void BindAr(engine::ArSession* session, engine::ArCameraManager* frames);

    // Shows the drawing (a project or house was opened, or the user came back from the check screen).
    void Enter();
    // The open project or house is no longer open to the signed-in persona: back to the home screen,
    // which shows `why`.
    void Evicted(const std::string& why);
    // The back key: undoes the topmost thing; false when the mode is off.
    bool TryBack();
    // Tells the AR that the person tapped to see it (a browser starts its camera only then).
    void AskForAr();
    bool IsOn() const { return _on; }

    // The actions behind the buttons and gestures.
    void ShowLayers();
    void HideLayers();
    void ToggleKind(const std::string& kind);
    void StartMeasuring();
    void ClearMeasure();
    void StopMeasuring();
    // "Åpne i AR": the placement prompt, or a browser's refusal where it has no AR.
    void OpenInAr();
    void ShowPrompt();
    void HidePrompt();
    void StartPicking();
    void StopPicking() { EndPicking(true); }
    void ConfirmPoint();
    void ShowSjekk();
    void BackToProjects();
    // A tap on the drawing at a screen pixel (y up).
    void TapAt(glm::vec2 screen);
    void Toast(const std::string& s, double seconds);
    // Absent when AR knows where the phone is well enough to set a point; else what to do about it.
    std::optional<std::string> ArNotReady() const;

    // What the screen holds, for whoever looks.
    const engine::OrbitView& View() const { return _camera.View(); }
    engine::Camera* DrawCamera() const { return _camera.Get(); }
    int PickStage() const { return static_cast<int>(_anchors.Current()); }
    const std::optional<glm::vec3>& Aimed() const { return _anchors.Aimed(); }
    const std::optional<glm::vec3>& AimedLocal() const { return _anchors.AimedModelPoint(); }
    bool Measuring() const { return _measure.Measuring(); }
    const std::vector<glm::vec3>& MeasurePoints() const { return _measure.Points(); }
    bool KindShown(const std::string& kind) const;
    std::string PickText() const;
    std::string MeasureText() const;
    std::string ToastText() const;
    bool ToastShowing() const;
    bool LayersShowing() const;
    bool PromptShowing() const;
    engine::GameObject* Ui() const { return _ui.Get(); }

    static constexpr std::array<float, 3> DockWithSjekk = DrawingDock::WithSjekk;

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    // Looks at the whole model again.
    void Frame();
    // The markers follow the camera's zoom.
    void ViewMoved();
    // The title and what the signed-in principal may see.
    void FitToWho();
    void ShowModelHere();
    void Leave();
    void LeaveHouse();
    void EndPicking(bool cancel);
    void BackToDrawing();
    void ShowErrorCount();
    void Gestures();
    float FingertipPx() const;

    // Partners.
    Identity* _identity = nullptr;
    engine::WeakRef<ModelLoader> _loader;
    engine::WeakRef<engine::Camera> _cam;
    engine::WeakRef<engine::ArCameraBackground> _background;
    engine::WeakRef<PlacementFlow> _flow;
    std::shared_ptr<CheckScreen> _check;
    std::shared_ptr<FeatureTabs> _features;
    std::shared_ptr<HomeScreen> _home;
    engine::WeakRef<ElementPicker> _picker;
    std::function<bool(const core::Project&)> _draftFor;
    std::function<int()> _avvikCount;

    bool _on = false;
    // The parts of the screen; the markers size themselves by the camera, and the tools mark with them.
    DrawingCamera _camera;
    DrawingMarkers _markers{_camera};
    DrawingTap _tap;
    MeasureTool _measure{_markers};
    AnchorPicker _anchors{_markers};
    ArWatch _ar;
    LayerSheet _layers;
    // Chrome.
    engine::WeakRef<engine::GameObject> _ui;
    DrawingTopBar _top;
    DrawingDock _dock;
    PlacementPrompt _prompt;
    engine::WeakRef<engine::Toast> _toast;
    // The AR camera's culling mask before the drawing first hid it.
    std::optional<uint32_t> _arMask;

    engine::Subscription _back, _onReady, _onWho, _onErrors;
};

}  // namespace tommerly::app
