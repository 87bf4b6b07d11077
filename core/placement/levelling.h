#pragma once

namespace tommerly::core {

// Small formulas for the corner and turn nudges. Degenerate input gives 0, never an error.
class Levelling {
  public:
    // The distance from a corner of a w × d rectangle to the diagonal through its two neighbouring corners,
    // about which that corner is lifted.
    static double CornerLeverM(double widthM, double depthM);
    // The tilt, in degrees, that lifts that corner by `riseM`; 0 when the rise is not below the lever.
    static double CornerRiseDegrees(double widthM, double depthM, double riseM);
    // The turn, in degrees, that moves a point at distance `lengthM` sideways by `offsetM`.
    static double TurnDegreesForOffset(double lengthM, double offsetM);
};

}  // namespace tommerly::core
