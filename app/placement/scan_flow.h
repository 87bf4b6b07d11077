#pragma once

#include <glm/glm.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/placement/scan_collector.h"
#include "core/placement/scan_outcome.h"
#include "core/placement/scan_target.h"
#include "engine/platform/task_runner.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class XrOrigin;
}

namespace tommerly::app {

class PlacementController;
class PlacementFlow;

// Places the model by scanning its foot: asks the device for depth, gathers the pictures into a cloud while
// the person walks along the sill plates, tries the fit in the background whenever enough more of the
// outline has been seen, and once it finds the house waits for the person to accept it, scan more or give
// up; accepted, the model is placed through the placement controller with the fit's own uncertainty.
class ScanFlow : public engine::Component {
  public:
    enum class State { Idle, NoDepth, Scanning, Found };

    struct Deps {
        engine::XrOrigin* Origin = nullptr;  // carries depth from session space into the world
        PlacementController* Placement = nullptr;
        PlacementFlow* Flow = nullptr;  // told when the model is placed
    };
    explicit ScanFlow(const Deps& deps);

    float FitEveryM = 2;  // more of the outline seen before the fit is tried again
    // Seen before the first try, as a share of the outline: with less than two whole sides a quarter turn
    // of the house fits about as well.
    float FirstFitShare = 0.9f;
    float FitEverySeconds = 1.5f;

    // Starts a scan; false (state NoDepth) when the device gives no depth or no model has loaded.
    bool Begin();
    void Stop();
    // From a found house back to scanning, keeping what was seen.
    void ScanMore();
    // Places the found house; false when none is found.
    bool Accept();

    // The scan fits as well with the house half a turn round: the person says which (TurnHalf).
    bool HalfTurnOpen() const;
    // Takes the other of the two; a house already placed from the scan is placed again.
    void TurnHalf();

    State Current() const { return _state; }
    double SeenM() const { return _seenM; }
    double OutlineM() const;
    // The last fit's outcome, found or refused.
    const std::optional<core::ScanOutcome>& Last() const { return _last; }
    // "Sett 12 av 36 m av omrisset" and the like, for the progress line.
    std::string ProgressText() const;
    // "Fant huset — ±N mm", with the estimate at the farthest corner.
    std::string FoundText() const;
    int FoundMm() const;
    const std::vector<glm::vec3>& NewestPoints() const { return _collector.Newest(); }
    const ScanCollector& Collector() const { return _collector; }

    // On every change the screen shows: a new state, more seen, a fit's outcome.
    engine::Event<> Changed;

  protected:
    void Update() override;
    void OnDisable() override;

  private:
    void TryFit();

    engine::WeakRef<engine::XrOrigin> _origin;
    engine::WeakRef<PlacementController> _placement;
    engine::WeakRef<PlacementFlow> _flow;
    State _state = State::Idle;
    ScanCollector _collector;
    std::shared_ptr<const core::ScanTarget> _target;
    const void* _targetFor = nullptr;
    int64_t _lastDepthNs = 0;
    double _seenM = 0, _triedAtM = 0;
    double _clock = 0, _triedAt = -1e9;
    std::vector<glm::vec3> _stoodAt;
    std::optional<core::ScanOutcome> _last;
    bool _placedFromLast = false;
    engine::Task<core::ScanOutcome> _fitting;
};

}  // namespace tommerly::app
