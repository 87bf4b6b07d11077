#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/placement/model_corners.h"
#include "app/placement/pick_result.h"
#include "core/model/element.h"
#include "engine/ar/ar_raycast_hit.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class ArRaycastManager;
class Camera;
class GameObject;
}  // namespace tommerly::engine

namespace tommerly::app {

class ModelLoader;
class PlacementController;

// Leads the user through placing the model by two corners. When loading ends it picks two diagonally
// opposite corners of the building from the element list; each press of the one action button first aims a
// point (a ray cast against found planes and the point cloud, or a point guessed a fixed distance ahead) and,
// on the next press, sets it as an anchor point; the two pairs go to the placement controller. It speaks
// through short Norwegian hints and reports its step. Model points are in the model's axes at metre scale.
class PlacementFlow : public engine::Component {
  public:
    enum class Step { NotReady = 0, FirstCorner = 1, SecondCorner = 2, Placed = 3 };

    // What it works with, given when it is added. Without an app root it waits for no loading; without a
    // ray-cast manager every point is guessed ahead of the camera.
    struct Deps {
        ModelLoader* Loader = nullptr;
        PlacementController* Placement = nullptr;  // the one on the same object when none is given
        engine::ArRaycastManager* Raycaster = nullptr;
        engine::Camera* Cam = nullptr;  // the main camera when none is given
    };
    PlacementFlow() = default;
    explicit PlacementFlow(const Deps& deps);

    float FallbackDistanceM = 3;
    // The camera that aims (the phone's).
    engine::Camera* Cam() const { return _cam.Get(); }

    Step Current() const { return _step; }
    // Every text for the user.
    engine::Event<const std::string&> Hint;
    // On every change of step, and with the same step when the aimed point is set or dropped and when a
    // second point is refused as too close.
    engine::Event<Step> StepChanged;

    bool LastPointWasGuessed() const { return _guessed; }
    // The first corner set in the world, while there is one.
    std::optional<glm::vec3> FirstWorldPoint() const {
        return _haveWorldA ? std::optional<glm::vec3>(_worldA) : std::nullopt;
    }
    const std::optional<glm::vec3>& Pending() const { return _pending; }
    // The caption of the action button.
    std::string ActionLabel() const { return _pending ? "Sett ankerpunkt" : "Sikt punkt"; }
    // From the first corner to the camera; 0 without a first corner or a camera.
    float MetresFromFirst() const;
    // From the first corner to the point the action button would set now: the aimed point, else the one
    // under the middle of the screen, else where the camera is (across the ground); 0 without a first
    // corner or a camera. The read-out of the placement bar, so that it says what a refusal would.
    float AimedMetresFromFirst();
    bool HaveModelPoints() const { return _haveModelPoints; }
    glm::vec3 ModelPointA() const { return _modelA; }
    glm::vec3 ModelPointB() const { return _modelB; }

    // Listens to the app root's loading (once), then takes its current stage as progress.
    void Bind();
    // The action button: aims a point, or sets the aimed one.
    void MarkCorner();
    void AimAgain();
    void Flip();
    void BeginPicking();
    void Restart();
    void ClearPending();
    // A pair picked elsewhere (the drawing).
    PickResult AddPickedPair(bool first, glm::vec3 modelLocal, glm::vec3 world);
    void RememberFirstModelPoint(glm::vec3 modelLocal) { _modelA = modelLocal; }
    // The model was placed another way (a scan): the steps end, saying `wording`.
    void PlacedByScan(const std::string& wording);

    // Two diagonally opposite outer corners of the building at floor level: the corners of the smallest
    // rectangle (along the model's x and z) that holds every wall's bounds, where the outer faces of the
    // walls meet. None without walls whose centres differ both in x and in z.
    static std::optional<ModelCorners> ChooseCorners(const std::vector<core::ElementPtr>& all);

    // Says the current step's words again (after another screen spoke over them).
    void SayStepAgain();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::WeakRef<ModelLoader> _loader;
    engine::WeakRef<PlacementController> _placement;
    engine::WeakRef<engine::ArRaycastManager> _raycaster;
    engine::WeakRef<engine::Camera> _cam;
    bool ChooseModelPoints();
    // Where the point aimed at stands, or (absent) the sentence that says why none can be set.
    struct Capture {
        std::optional<glm::vec3> Point;
        std::string WhyNot;
    };
    Capture CapturePoint();
    // The first hit under the middle of the screen on found ground (within its outline) or a feature point.
    std::optional<glm::vec3> PointUnderAim();
    // How far off the middle of the screen meets found ground beyond its outline (across the ground), when
    // it does: ground the phone has not made out from where it is.
    std::optional<float> GroundBeyondReachM();
    void Go(Step s);
    std::string WordingFor(Step s) const;
    void Say(const std::string& s);
    void ShowPending();
    void OnReady();
    void OnProgress(const std::string& stage);

    Step _step = Step::NotReady;
    glm::vec3 _modelA{0}, _modelB{0};
    bool _haveModelPoints = false;
    glm::vec3 _worldA{0};
    bool _haveWorldA = false;
    uint64_t _spaceOfA = 0;  // the AR's tracking space when the first point was set
    // Whether AR has begun a new tracking space since the first point was set.
    bool FirstPointLost() const;
    void SetFirstWorldPoint(glm::vec3 world);
    bool _guessed = false;
    std::optional<glm::vec3> _pending;
    engine::GameObject* _marker = nullptr;
    std::vector<engine::ArRaycastHit> _hits;
    bool _bound = false;
    engine::Subscription _onReady, _onProgress;
};

}  // namespace tommerly::app
