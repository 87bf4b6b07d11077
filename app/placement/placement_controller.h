#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/placement/place_result.h"
#include "core/placement/fit.h"
#include "core/placement/p3.h"
#include "core/placement/scan_fit.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class ArAnchor;
class ArAnchorManager;
class ArRaycastManager;
class GameObject;
class Transform;
}  // namespace tommerly::engine

namespace tommerly::app {

// Places the model from pairs of model and world points: fits a turn and shift (refusing pairs that
// disagree, warning when they stand close together), hangs the model under a freshly made AR anchor at the
// fitted pose, lets the user fine-tune it in fixed steps, estimates in millimetres how far off it may be at a
// place, and warns every frame while the user stands too far from both points they set. Model points are in
// the model's axes at metre scale, world points in the AR world, both in metres.
class PlacementController : public engine::Component {
  public:
    // The AR managers it works with, given when it is added (anchors find their manager themselves).
    struct Deps {
        engine::ArAnchorManager* AnchorManager = nullptr;
        engine::ArRaycastManager* RaycastManager = nullptr;
    };
    PlacementController() = default;
    explicit PlacementController(const Deps& deps);
    engine::ArAnchorManager* AnchorManager() const { return _anchorManager.Get(); }
    engine::ArRaycastManager* RaycastManager() const { return _raycastManager.Get(); }

    engine::WeakRef<engine::Transform> Model;  // the model root, set when loading ends
    float TapSigmaM = 0.03f;                   // assumed standard deviation of one marked point
    float ReanchorAfterM = 8;                  // from the nearer of the set points
    bool AdvancedRotation = false;             // turning by nudges; off in this app
    // The building's footprint along model x and z and its centre (model axes, metres): the pivot of tilting.
    float FootprintWidthM = 0;
    float FootprintDepthM = 0;
    glm::vec3 FootprintCentreLocal{0};

    const std::optional<core::Fit>& CurrentFit() const { return _fit; }
    // The world points of the current fit, where the user set them.
    const std::vector<glm::vec3>& SetPoints() const { return _setPoints; }
    engine::ArAnchor* Anchor() const { return _anchor.Get(); }
    float BaselineM() const { return _fit ? static_cast<float>(_fit->BaselineM) : 0.0f; }
    float TurnReferenceM() const;
    glm::vec3 AnchorPosition() const { return _anchorPosition; }
    glm::vec3 NudgeM() const { return _nudge; }
    float YawNudgeDeg() const { return _yawNudgeDeg; }
    glm::quat Tilt() const { return _tilt; }
    size_t PointCount() const { return _model.size(); }

    engine::Event<const core::Fit&> Placed;
    // Every warning and every refusal that is not handed back to the caller.
    engine::Event<const std::string&> Warned;

    void ClearPoints();
    void AddCorrespondence(glm::vec3 modelPoint, glm::vec3 worldPoint);
    // Fits the collected pairs and places the model; a refusal changes nothing.
    PlaceResult TryPlace();
    // The same with one more pair, which is kept only when the model is placed with it.
    PlaceResult TryPlace(glm::vec3 modelPoint, glm::vec3 worldPoint);

    // Places the model where a scan of its foot found it; `stoodAt` are the world points the person scanned
    // from, which the walk-away warning measures from. The estimate then comes from the fit.
    void PlaceFromScan(const core::ScanFit& fit, std::vector<glm::vec3> stoodAt);
    const std::optional<core::ScanFit>& CurrentScan() const { return _scan; }

    // Fine adjustment; each one makes the anchor again. `stepMm` is how far one press moves: the model
    // along `axis`, the far end of the building sideways, or a corner up or down.
    void Nudge(glm::vec3 axis, float stepMm);
    void NudgeYaw(float degrees);
    void NudgeCorner(int cornerX, int cornerZ, int sign, float stepMm);
    void NudgeTurnMm(int sign, float stepMm);
    void ResetNudge();
    void FlipHalfTurn();

    // The estimated error in millimetres at a world point: −1 without a fit.
    float ConfidenceMmAt(glm::vec3 worldPoint) const;

  protected:
    void Update() override;

  private:
    std::string _walkAwayText;  // the last walk-away warning, for the figures it was made with
    std::pair<long, long> _walkAwayFigures{0, 0};
    engine::WeakRef<engine::ArAnchorManager> _anchorManager;
    engine::WeakRef<engine::ArRaycastManager> _raycastManager;
    void ApplyFit();

    std::vector<core::P3> _model;
    std::vector<core::P3> _world;
    std::optional<core::Fit> _fit;
    std::optional<core::ScanFit> _scan;  // when the fit came from a scan
    std::vector<glm::vec3> _setPoints;   // the world points of the current fit, where the user stood
    engine::WeakRef<engine::GameObject> _anchorObject;
    engine::WeakRef<engine::ArAnchor> _anchor;
    glm::vec3 _anchorPosition{0};
    glm::vec3 _nudge{0};
    float _yawNudgeDeg = 0;
    glm::quat _tilt{1, 0, 0, 0};
};

}  // namespace tommerly::app
