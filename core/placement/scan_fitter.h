#pragma once

#include <vector>

#include "core/placement/scan_outcome.h"
#include "core/placement/scan_point.h"
#include "core/placement/scan_target.h"

namespace tommerly::core {

// Finds the model in a scan with no guess from the person: the ground plane from the points that face up,
// then the turn of the walls from where the upright points stand (projected both ways they stack up most
// sharply; the model's walls run two ways), the shift from where those faces stand along each way, and from
// every candidate a robust least-squares registration of the scan's upright points to the model's upright
// faces (turn, shift and the scan's scale, which the rigid pose pinned at the house's middle leaves out but
// the estimate counts). That is tried for each stage the site may stand at: the walls built, registered by
// what stands above any foundation with the foot on the ground; or only the sill plates, registered by the
// points on the plates' own faces with the foot where their tops were seen (or on the ground), since the
// foundation under them is not in the model and points on it would pull the plates out to its faces. The
// candidates of every stage are judged by one rule over the same points, with the
// up-facing points over the sill plates' tops, and the best must beat every other by more than chance (a
// sign test over the points that favour one or the other); the same foot half a turn round is kept for the
// person to settle. The height comes from the tops of the sill plates when the scan saw them, else the model
// stands on the ground. Points that belong to no face of the model (the ground, rubbish, scaffolding) get no
// weight. A scan that does not fix the placement is refused with what to scan next.
class ScanFitter {
  public:
    static ScanOutcome Fit(const ScanTarget& target, const std::vector<ScanPoint>& points);

    // How many metres of upright surface the points cover in plan (10 cm cells), for a progress line.
    static double SeenLengthM(const std::vector<ScanPoint>& points);
};

}  // namespace tommerly::core
