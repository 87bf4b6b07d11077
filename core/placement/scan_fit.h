#pragma once

#include <array>
#include <optional>

#include "core/placement/fit.h"
#include "core/placement/p3.h"

namespace tommerly::core {

// A placement found by registering the model's foot to a scan, with what the scan says about how far off it
// may be. The pose is rigid: the model's size never changes, so a tracker whose sense of scale is off leaves
// an error that grows from the point the pose is pinned at, the middle of the house's plan; the fit measures
// that scale, and its share is part of the estimate.
struct ScanFit {
    Fit Pose;                     // model → world
    double GroundY = 0;           // the ground plane's height in the world
    bool HeightFromTops = false;  // the height came from the tops of the sill plates, not from the ground
    double ScaleShare = 0;        // how much longer the scan is than the model (0.01: 1 %)
    double ScaleSigma = 0;
    // The covariance of (turn in radians, shift x, shift z) in metres, row by row.
    std::array<double, 9> PlanCovariance{};
    double HeightSigmaM = 0;
    double NoiseM = 0;   // the spread of one point about the fitted surface
    double MisfitM = 0;  // what the scan and the model disagree by beyond that noise, over a metre or so
    double LeanM = 0;  // how far a foundation standing out from the sill plates may have drawn them, each way
    P3 PivotModel;     // where the rigid pose is pinned: the middle of the model's plan, at its base
    int Inliers = 0;
    int Points = 0;
    // How far the person walked while scanning. A phone's tracker wanders as it is carried, so the scan's
    // sides were seen through slightly different frames and the fit stands at their mean, not where the
    // tracker is when the scan ends; the estimate counts that from the walk.
    double WalkedM = 0;
    double SpanM = 0;            // the house's narrower width in plan, over which the scan reads the scale
    double SecondBestShare = 0;  // the score of the best other placement, as a share of this one's
    // The scan fits about as well with the model half a turn round (a foot that is nearly the same both
    // ways): the person, who sees which way the house stands, settles it.
    std::optional<Fit> HalfTurn;

    // What a phone's tracker wanders by as it is carried, each way: the usual figures of phone tracking over
    // a walk round a house (a few millimetres and a few hundredths of a degree over tens of metres).
    static constexpr double DriftPerRootM = 0.002;
    static constexpr double DriftYawRadPerRootM = 0.01 * 3.14159265358979323846 / 180;

    // The estimated error, in metres, of the model point `modelPoint` as placed: about the 95th percentile
    // of the fit's error there, plus what the scale of the scan leaves.
    double ErrorMAt(const P3& modelPoint) const;
    // One standard deviation of the fit at that point, without the scale's share.
    double SigmaMAt(const P3& modelPoint) const;
};

}  // namespace tommerly::core
