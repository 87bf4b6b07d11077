#pragma once

#include <cmath>

namespace tommerly::house_gen {

// The pitched roof over the house: a 30° duo-pitch on trusses spanning z, ridge along x at mid-depth.
// Heights are file millimetres; z runs from the north wall face (0) to the south wall face (SpanMm).
struct RoofShape {
    double WallTopMm = 0;  // top of the upper walls: underside of the bottom chords
    double SpanMm = 0;
    double LengthMm = 0;  // x extent of the walls
    double EaveOverhangMm = 500;
    double GableOverhangMm = 400;
    double ChordDepthMm = 148;
    double ChordWidthMm = 48;

    // tan 30° and cos 30° from square roots only, so the geometry is the same on every machine.
    static double Slope() { return 1.0 / std::sqrt(3.0); }
    static double Cos() { return 1.0 / std::sqrt(1.0 + Slope() * Slope()); }

    double RidgeZ() const { return SpanMm / 2; }
    // Horizontal distance from the nearer wall face; negative out on the eaves.
    double FromEave(double z) const { return z <= RidgeZ() ? z : SpanMm - z; }
    // Underside of the top chords: they rest on the ends of the bottom chords.
    double ChordUnderside(double z) const { return WallTopMm + ChordDepthMm + FromEave(z) * Slope(); }
    // Top chords are cut plumb, so their depth measured upright is larger than across.
    double ChordPlumbDepth() const { return ChordDepthMm / Cos(); }
    // Top of the top chords: the underside of the roofing.
    double RoofUnderside(double z) const { return ChordUnderside(z) + ChordPlumbDepth(); }
};

}  // namespace tommerly::house_gen
