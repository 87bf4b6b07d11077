/*
 * Finds the turn about y and the shift that best carry model points onto their marked world
 * points, and separately predicts how far tap noise moves such a placement. Solving centres both
 * sets, gets the angle in closed form, derives the shift from the centroids and then measures the
 * residuals through Fit::Apply.
 */
#include "core/placement/alignment.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace tommerly::core {

// Divides by the count, so the list must not be empty; Solve checks that before calling.
P3 Alignment::Centroid(const std::vector<P3>& points) {
    double x = 0, y = 0, z = 0;
    for (const P3& p : points) {
        x += p.X();
        y += p.Y();
        z += p.Z();
    }
    const double n = static_cast<double>(points.size());
    return {x / n, y / n, z / n};
}

Fit Alignment::Solve(const std::vector<P3>& model, const std::vector<P3>& world) {
    if (model.size() != world.size() || model.size() < 2)
        throw std::invalid_argument("need at least two matching points");
    const P3 cm = Centroid(model);
    const P3 cw = Centroid(world);
    // Only the horizontal components set the turn.
    double c = 0, s = 0;
    for (size_t i = 0; i < model.size(); ++i) {
        const P3 m = model[i] - cm;
        const P3 w = world[i] - cw;
        // Sums of dot and cross products in the x-z plane. A model offset (1, 0, 0) paired with a
        // world offset (0, 0, -1) adds 0 to c and 1 to s, which is a turn of +90°.
        c += m.X() * w.X() + m.Z() * w.Z();
        s += m.Z() * w.X() - m.X() * w.Z();
    }
    Fit fit;
    fit.YawRad = std::atan2(s, c);
    const double cos = std::cos(fit.YawRad);
    const double sin = std::sin(fit.YawRad);
    // The shift is what remains after turning the model centroid, so Apply takes that centroid
    // exactly onto the world one. It needs the final angle.
    fit.Translation =
        P3(cw.X() - (cm.X() * cos + cm.Z() * sin), cw.Y() - cm.Y(), cw.Z() - (cm.Z() * cos - cm.X() * sin));

    double sumSquares = 0;
    for (size_t i = 0; i < model.size(); ++i) {
        // All three axes, so a height difference shows.
        const double r = (world[i] - fit.Apply(model[i])).Length();
        fit.ResidualsM.push_back(r);
        sumSquares += r * r;
    }
    fit.ResidualRmsM = std::sqrt(sumSquares / static_cast<double>(model.size()));
    for (size_t i = 0; i < model.size(); ++i)
        for (size_t j = i + 1; j < model.size(); ++j)
            fit.BaselineM = std::max(fit.BaselineM, (model[i] - model[j]).Length());
    // Positive when the world pair is farther apart: 4.02 m against 4.00 m gives +0.02. Later
    // pairs have no part in it.
    fit.ScaleErrorM = (world[1] - world[0]).Length() - (model[1] - model[0]).Length();
    return fit;
}

PlacementError Alignment::ExpectedError(double tapSigmaM, double baselineM, double distanceM) {
    // Written as a negation so that NaN is refused too.
    if (!(baselineM > 0)) throw std::invalid_argument("baseline must be positive");
    constexpr double Sqrt2 = 1.4142135623730951;
    PlacementError e;
    // The two taps' errors add in the difference that sets the turn.
    const double yaw = tapSigmaM * Sqrt2 / baselineM;
    e.YawDeg = yaw * 180 / std::numbers::pi;
    e.LeverM = yaw * distanceM;
    e.TranslationM = tapSigmaM / Sqrt2;
    // Root of the sum of squares, as for independent errors. With 0.01 m taps, a 2 m baseline and
    // 10 m distance, the lever is about 0.0707, the translation 0.0071 and the total 0.0711.
    e.TotalM = std::sqrt(e.TranslationM * e.TranslationM + e.LeverM * e.LeverM);
    return e;
}

}  // namespace tommerly::core
