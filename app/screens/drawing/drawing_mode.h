#pragma once

#include <glm/glm.hpp>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/placement/placement_flow.h"
#include "app/screens/drawing/corner_snap.h"
#include "app/screens/drawing/orbit_gesture.h"
#include "app/screens/palette.h"
#include "core/org/project.h"
#include "engine/physics/ray.h"
#include "engine/physics/raycast_hit.h"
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
class ModalLayer;
class RectTransform;
class Text;
class Toast;
struct ArCameraFrame;
}  // namespace tommerly::engine

namespace tommerly::app {

class AppRoot;
class ElementPicker;
class HomeUi;
class Kit;

// The project's main view: the building as a drawing on a plain background through an orbiting camera of
// its own (the AR camera keeps tracking but draws nothing). From it the user turns element kinds on and off,
// measures between two corners, opens the checklist or the people on the project, and places the model on
// site by two anchor points: a corner tapped on the drawing paired with where the phone stands when the user
// confirms it. After the second point it hands over to the check screen. Main thread only.
class DrawingMode : public engine::Component {
  public:
    static constexpr glm::vec4 Ground = palette::Ground;
    static constexpr glm::vec4 Panel = palette::Panel;
    static constexpr glm::vec4 Line = palette::Line;
    static constexpr glm::vec4 Ink = palette::Ink;
    static constexpr glm::vec4 Dim = palette::Dim;
    static constexpr glm::vec4 Timber = palette::Timber;
    // Colours used only here.
    static constexpr glm::vec4 OnTimber{0.1f, 0.08f, 0, 1};
    static constexpr glm::vec4 ToastFill{0.04f, 0.05f, 0.07f, 0.92f};
    static constexpr glm::vec4 AimColour{1, 0.69f, 0.125f, 1};
    static constexpr glm::vec4 AnchorColour{0.18f, 0.8f, 0.25f, 1};

    // The first and the default view of the drawing camera.
    static constexpr float StartYawDeg = 35;
    static constexpr float StartPitchDeg = 24;
    static constexpr float StartDistanceM = 24;
    static constexpr float FieldOfViewDeg = 55;
    static constexpr float FarPlaneM = 500;
    static constexpr float TapRangeM = 1000;
    // How far from a tap, in reference units, a corner of the tapped part still counts as meant.
    static constexpr float FingertipUnits = 22;
    // A corner counts as seen when the first thing a ray from the camera meets lies this close to it.
    static constexpr float SeenWithinM = 0.05f;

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

    // What it works with, given when it is added; any of them may be missing, and a step that needs one
    // then does nothing.
    struct Deps {
        AppRoot* App = nullptr;
        engine::Camera* Cam = nullptr;                     // the AR camera
        engine::ArCameraBackground* Background = nullptr;  // kept, not used
        PlacementFlow* Flow = nullptr;
        std::shared_ptr<CheckScreen> Check;
        std::shared_ptr<FeatureTabs> Features;
        HomeUi* Home = nullptr;
        ElementPicker* Picker = nullptr;
    };
    DrawingMode() = default;
    explicit DrawingMode(Deps deps);

    // The members screen for the open project.
    engine::Event<const std::shared_ptr<core::Project>&> MembersRequested;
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
    bool IsOn() const { return _on; }

    // The actions behind the buttons and gestures.
    void ShowLayers();
    void HideLayers();
    void ToggleKind(const std::string& kind);
    void StartMeasuring();
    void ClearMeasure();
    void StopMeasuring();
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
    // Whether AR knows where the phone is well enough to set a point; `whyNot` says what to do if not.
    bool ArTracks(std::string& whyNot) const;

    // What the screen holds, for whoever looks.
    const engine::OrbitView& View() const { return _view; }
    engine::Camera* DrawCamera() const { return _drawCam.Get(); }
    int PickStage() const { return _pickStage; }
    const std::optional<glm::vec3>& Aimed() const { return _aimed; }
    const std::optional<glm::vec3>& AimedLocal() const { return _aimedLocal; }
    bool Measuring() const { return _measuring; }
    const std::vector<glm::vec3>& MeasurePoints() const { return _measurePts; }
    bool KindShown(const std::string& kind) const;
    std::string PickText() const;
    std::string MeasureText() const;
    std::string ToastText() const;
    bool ToastShowing() const;
    bool LayersShowing() const;
    bool PromptShowing() const;
    engine::GameObject* Ui() const { return _ui.Get(); }

    static constexpr std::array<float, 3> DockWithSjekk{0.19f, 0.38f, 0.57f};

  protected:
    void Update() override;
    void OnDestroy() override;

  private:
    void MakeDrawCamera();
    void Frame();
    void Apply();
    // The title and what the signed-in principal may see.
    void FitToWho();
    void ShowModelHere();
    void Leave();
    void LeaveHouse();
    void EndPicking(bool cancel);
    void SayPick();
    void AddMeasurePoint(glm::vec3 p, float snapM);
    void DrawMeasureLine(glm::vec3 a, glm::vec3 b);
    void BackToDrawing();
    void OnFrame(const engine::ArCameraFrame& frame);
    void ShowErrorCount();
    void Gestures();
    const engine::RaycastHit* ShownHit(const engine::Ray& ray, float maxDistance);
    CornerSnap Snap(const engine::RaycastHit& hit, glm::vec2 screen);
    float FingertipPx() const;
    engine::GameObject* Marker(engine::WeakRef<engine::GameObject>& slot, bool sphere, glm::vec4 colour);
    void ShowMarker(engine::WeakRef<engine::GameObject>& slot, glm::vec4 colour, glm::vec3 at);
    void HideMarker(const engine::WeakRef<engine::GameObject>& slot);
    void SetDock(bool withSjekk);

    void BuildTop(Kit& kit, engine::GameObject& ui);
    void BuildDock(Kit& kit, engine::GameObject& ui);
    engine::GameObject& BuildCard(Kit& kit, engine::GameObject& ui, const std::string& name);
    void BuildLayers(Kit& kit, engine::GameObject& ui);
    void BuildPrompt(Kit& kit, engine::GameObject& ui);

    // Partners.
    engine::WeakRef<AppRoot> _app;
    engine::WeakRef<engine::Camera> _cam;
    engine::WeakRef<engine::ArCameraBackground> _background;
    engine::WeakRef<PlacementFlow> _flow;
    std::shared_ptr<CheckScreen> _check;
    std::shared_ptr<FeatureTabs> _features;
    engine::WeakRef<HomeUi> _home;
    engine::WeakRef<ElementPicker> _picker;
    engine::WeakRef<engine::ArSession> _session;
    engine::WeakRef<engine::ArCameraManager> _cameraFrames;
    std::function<int()> _avvikCount;

    bool _on = false;
    // The drawing camera and how it orbits.
    engine::WeakRef<engine::Camera> _drawCam;
    engine::OrbitView _view{StartYawDeg, StartPitchDeg, StartDistanceM, glm::vec3(0)};
    OrbitGesture _gesture;
    // Anchor picking: 0 not picking, 1 the first anchor, 2 the second.
    int _pickStage = 0;
    std::optional<glm::vec3> _aimed;
    std::optional<glm::vec3> _aimedLocal;
    engine::WeakRef<engine::GameObject> _aimDot, _dotA;
    engine::WeakRef<engine::GameObject> _pickCard;
    engine::WeakRef<engine::Text> _pickText;
    // Measuring.
    bool _measuring = false;
    std::vector<glm::vec3> _measurePts;
    engine::WeakRef<engine::GameObject> _mDotA, _mDotB, _mLine;
    engine::WeakRef<engine::GameObject> _measureCard;
    engine::WeakRef<engine::Text> _measureText;
    // Layers.
    std::map<std::string, bool> _kindOn;
    std::map<std::string, engine::WeakRef<engine::Text>> _kindTick;
    engine::WeakRef<engine::ModalLayer> _layers;
    engine::WeakRef<engine::Text> _errCount;
    engine::WeakRef<engine::GameObject> _errRow;
    // Chrome.
    engine::WeakRef<engine::GameObject> _ui, _dock, _lagBtn, _malBtn, _sjekkBtn, _folkBtn;
    engine::WeakRef<engine::Text> _title;
    engine::WeakRef<engine::ModalLayer> _prompt;
    engine::WeakRef<engine::Toast> _toast;
    // The AR camera's culling mask before the drawing first hid it.
    std::optional<uint32_t> _arMask;
    // The frame watch: unscaled time of the last new camera frame (−1: none yet) and its timestamp.
    double _lastFrameAt = -1;
    int64_t _lastFrameNs = 0;

    std::array<engine::RaycastHit, 16> _hits{};
    engine::Subscription _back, _onReady, _onWho, _onFrame, _onErrors;
};

}  // namespace tommerly::app
