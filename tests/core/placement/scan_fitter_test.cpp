#include "core/placement/scan_fitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace tommerly::core {
namespace {

// Draws from a seed that give the same numbers with every standard library (their distributions do not), so
// the desktop and the browser build test the same scenes.
struct UniformReal {
    double From, To;
    double operator()(std::mt19937_64& rng) const {
        return From + (To - From) * static_cast<double>(rng() >> 11) * 0x1.0p-53;
    }
};
struct Normal {
    double Mean, Sd;
    double operator()(std::mt19937_64& rng) const {
        const double u1 = (static_cast<double>(rng() >> 11) + 1) * 0x1.0p-53;  // in (0, 1]
        const double u2 = static_cast<double>(rng() >> 11) * 0x1.0p-53;
        return Mean + Sd * std::sqrt(-2 * std::log(u1)) * std::cos(2 * 3.14159265358979323846 * u2);
    }
};

constexpr double Deg = std::numbers::pi / 180;

struct Box {
    P3 Min, Max;
};

// Sill plates of a 10 × 8 m house (or 10 × `depth`), 198 × 48 mm, cut out under the doors, with an inner
// wall across the middle: the doors break the half-turn symmetry of the outline.
std::vector<Box> SillPlates(bool withDoors, double depth = 8) {
    const double w = 0.198, h = 0.048;
    std::vector<Box> b;
    auto along = [&](double x0, double x1, double z0, double z1) { b.push_back({{x0, 0, z0}, {x1, h, z1}}); };
    if (withDoors) {
        along(0, 0.905, 8 - w, 8);
        along(1.895, 10, 8 - w, 8);
        along(0, 5.705, 0, w);
        along(6.695, 10, 0, w);
        along(w, 2.407, 3.951, 4.049);
        along(3.297, 10 - w, 3.951, 4.049);
    } else {
        along(0, 10, depth - w, depth);
        along(0, 10, 0, w);
    }
    along(0, w, w, depth - w);
    along(10 - w, 10, w, depth - w);
    return b;
}

std::vector<ScanTarget::Triangle> Triangles(const std::vector<Box>& boxes) {
    std::vector<ScanTarget::Triangle> out;
    for (const Box& b : boxes) {
        const P3 lo = b.Min, hi = b.Max;
        auto quad = [&](P3 a, P3 c, P3 d, P3 e, P3 n) {
            out.push_back({a, c, d, n});
            out.push_back({a, d, e, n});
        };
        quad({lo.X(), lo.Y(), lo.Z()}, {lo.X(), hi.Y(), lo.Z()}, {lo.X(), hi.Y(), hi.Z()},
             {lo.X(), lo.Y(), hi.Z()}, {-1, 0, 0});
        quad({hi.X(), lo.Y(), lo.Z()}, {hi.X(), hi.Y(), lo.Z()}, {hi.X(), hi.Y(), hi.Z()},
             {hi.X(), lo.Y(), hi.Z()}, {1, 0, 0});
        quad({lo.X(), lo.Y(), lo.Z()}, {hi.X(), lo.Y(), lo.Z()}, {hi.X(), hi.Y(), lo.Z()},
             {lo.X(), hi.Y(), lo.Z()}, {0, 0, -1});
        quad({lo.X(), lo.Y(), hi.Z()}, {hi.X(), lo.Y(), hi.Z()}, {hi.X(), hi.Y(), hi.Z()},
             {lo.X(), hi.Y(), hi.Z()}, {0, 0, 1});
        quad({lo.X(), hi.Y(), lo.Z()}, {hi.X(), hi.Y(), lo.Z()}, {hi.X(), hi.Y(), hi.Z()},
             {lo.X(), hi.Y(), hi.Z()}, {0, 1, 0});
    }
    return out;
}

enum Side { South = 1, East = 2, North = 4, West = 8, Inner = 16, All = 31 };

struct Scene {
    double YawDeg = 0;
    P3 Shift{0, 0, 0};
    double GroundY = 0;
    double FoundationM = 0.2;  // the plates stand on a foundation this high
    int Sides = All;           // which faces the person walked along
    double NoiseM = 0.004;
    double OutlierShare = 0;  // of points thrown anywhere near the house
    bool RubbishPile = false;
    bool WithDoors = true;
    double Depth = 8;  // of the house without doors; with doors it is 8
    bool WithGround = true;
    double Spacing = 0.04;
    uint64_t Seed = 3;
};

Fit Truth(const Scene& s) {
    Fit f;
    f.YawRad = s.YawDeg * Deg;
    f.Translation = P3(s.Shift.X(), s.GroundY + s.FoundationM, s.Shift.Z());
    return f;
}

// What a depth scan along the chosen faces gives, in the world: the faces of the plates seen from outside
// and above, the foundation under them, the ground about the house, and what else lies there.
std::vector<ScanPoint> Scan(const Scene& s) {
    std::mt19937_64 rng(s.Seed);
    Normal noise{0, s.NoiseM};
    Normal tilt{0, 0.05};
    const Fit pose = Truth(s);
    auto turn = [&](P3 n) { return Fit{pose.YawRad, {}, {}, 0, 0, 0}.Apply(n); };
    std::vector<ScanPoint> out;
    auto add = [&](P3 modelPoint, P3 normal) {
        const P3 w = pose.Apply(modelPoint);
        const P3 n = turn(normal);
        const double e = noise(rng);
        out.push_back({P3(w.X() + n.X() * e, w.Y() + n.Y() * e, w.Z() + n.Z() * e),
                       P3(n.X() + tilt(rng), n.Y() + tilt(rng), n.Z() + tilt(rng))});
    };
    auto face = [&](P3 a, P3 along, P3 up, double len, double height, P3 normal) {
        for (double u = 0; u <= len; u += s.Spacing)
            for (double v = 0; v <= height; v += s.Spacing / 2)
                add(P3(a.X() + along.X() * u + up.X() * v, a.Y() + along.Y() * u + up.Y() * v,
                       a.Z() + along.Z() * u + up.Z() * v),
                    normal);
    };
    const double f = s.FoundationM;
    for (const Box& b : SillPlates(s.WithDoors, s.Depth)) {
        const bool inner = b.Min.Z() > 1 && b.Max.Z() < s.Depth - 1;
        const bool south = b.Min.Z() < 0.01 && b.Max.Z()<1, north = b.Max.Z()> s.Depth - 0.01;
        const bool west = b.Min.X() < 0.01 && b.Max.X()<1, east = b.Max.X()> 9.99;
        const double lx = b.Max.X() - b.Min.X(), lz = b.Max.Z() - b.Min.Z(), h = b.Max.Y();
        auto sideAndFoundation = [&](P3 a, P3 along, double len, P3 n) {
            face(a, along, {0, 1, 0}, len, h, n);
            face(P3(a.X(), -f, a.Z()), along, {0, 1, 0}, len, f, n);
        };
        if (south && (s.Sides & South)) sideAndFoundation(b.Min, {1, 0, 0}, lx, {0, 0, -1});
        if (north && (s.Sides & North))
            sideAndFoundation({b.Min.X(), 0, b.Max.Z()}, {1, 0, 0}, lx, {0, 0, 1});
        if (west && (s.Sides & West)) sideAndFoundation(b.Min, {0, 0, 1}, lz, {-1, 0, 0});
        if (east && (s.Sides & East)) sideAndFoundation({b.Max.X(), 0, b.Min.Z()}, {0, 0, 1}, lz, {1, 0, 0});
        if (inner && (s.Sides & Inner)) {
            face(b.Min, {1, 0, 0}, {0, 1, 0}, lx, h, {0, 0, -1});
            face({b.Min.X(), 0, b.Max.Z()}, {1, 0, 0}, {0, 1, 0}, lx, h, {0, 0, 1});
        }
        const bool seen = (south && (s.Sides & South)) || (north && (s.Sides & North)) ||
                          (west && (s.Sides & West)) || (east && (s.Sides & East)) ||
                          (inner && (s.Sides & Inner));
        if (seen) face({b.Min.X(), h, b.Min.Z()}, {1, 0, 0}, {0, 0, 1}, lx, lz, {0, 1, 0});
    }
    // The ground in a band round the house, in the model's terms below the foundation.
    if (s.WithGround) {
        UniformReal u{-2, 12}, v{-2, 10};
        for (int i = 0; i < 1500; ++i) {
            const double x = u(rng), z = v(rng);
            if (x > -0.05 && x < 10.05 && z > -0.05 && z < 8.05) continue;
            add({x, -f, z}, {0, 1, 0});
        }
    }
    const size_t real = out.size();
    UniformReal ux{-3, 13}, uy{-f, 1.2}, uz{-3, 11}, un{-1, 1};
    for (size_t i = 0; i < static_cast<size_t>(s.OutlierShare * static_cast<double>(real)); ++i) {
        const P3 n(un(rng), un(rng) * 0.2, un(rng));
        add({ux(rng), uy(rng), uz(rng)}, n);
    }
    if (s.RubbishPile) {
        // A stack of boards a little off the south side, turned against the house.
        const double a = 20 * Deg;
        for (int k = 0; k < 4; ++k) {
            const double th = a + k * std::numbers::pi / 2;
            const P3 dir(std::cos(th), 0, std::sin(th)), n(std::sin(th), 0, -std::cos(th));
            face(P3(3 + 0.6 * n.X(), -f, -1.5 + 0.6 * n.Z()), dir, {0, 1, 0}, 1.2, 0.6, n);
        }
    }
    return out;
}

ScanTarget Target(bool withDoors, double depth = 8) {
    return ScanTarget::FromTriangles(Triangles(SillPlates(withDoors, depth)), 1.2);
}

std::string Describe(const Scene& s) {
    return "yaw " + std::to_string(s.YawDeg) + "°, sides " + std::to_string(s.Sides) + ", outliers " +
           std::to_string(s.OutlierShare) + (s.RubbishPile ? ", rubbish" : "") +
           (s.WithDoors ? ", doors" : "") + ", seed " + std::to_string(s.Seed);
}

// Every corner of the foot and of a storey above lies within the fit's own estimate of the truth.
void ExpectWithinEstimate(const ScanTarget& target, const ScanFit& fit, const Scene& s) {
    const Fit truth = Truth(s);
    std::vector<P3> probes = target.Corners();
    for (const P3& c : target.Corners())
        probes.emplace_back(c.X(), 2.6, c.Z());
    for (const P3& c : probes) {
        const double err = (fit.Pose.Apply(c) - truth.Apply(c)).Length();
        EXPECT_LE(err, fit.ErrorMAt(c)) << Describe(s) << ": corner " << c.Text() << " off by " << err * 1000
                                        << " mm, estimate " << fit.ErrorMAt(c) * 1000 << " mm";
    }
}

TEST(ScanTarget, SamplesTheUprightFacesOnceInPlanAndTheTops) {
    const ScanTarget t = Target(true);
    EXPECT_DOUBLE_EQ(t.BaseY(), 0);
    EXPECT_NEAR(t.MinX(), 0, 1e-9);
    EXPECT_NEAR(t.MaxX(), 10, 1e-9);
    EXPECT_NEAR(t.MaxZ(), 8, 1e-9);
    EXPECT_NEAR(t.DominantAngleRad(), 0, 1e-6);
    ASSERT_FALSE(t.Upright().empty());
    ASSERT_FALSE(t.Tops().empty());
    for (const auto& u : t.Upright())
        EXPECT_NEAR(u.Normal.Y(), 0, 1e-12);
    for (const auto& top : t.Tops())
        EXPECT_NEAR(top.At.Y(), 0.048, 1e-9);
    // A face 48 mm high is kept about once per place in plan, not once per sample up it (ten times more).
    const ScanTarget tall = ScanTarget::FromTriangles(Triangles({{{0, 0, 0}, {4, 0.5, 0.2}}}), 1.2);
    const ScanTarget low = ScanTarget::FromTriangles(Triangles({{{0, 0, 0}, {4, 0.05, 0.2}}}), 1.2);
    EXPECT_LT(tall.Upright().size(), low.Upright().size() * 6 / 5);
    // Above the band nothing is sampled.
    const ScanTarget cut =
        ScanTarget::FromTriangles(Triangles({{{0, 2, 0}, {4, 2.5, 0.2}}, {{0, 0, 0}, {1, 0.1, 1}}}), 1.2);
    for (const auto& u : cut.Upright())
        EXPECT_LE(u.At.Y(), 1.2 + 1e-9);
}

TEST(ScanTarget, KeepsTheFacesSeenFromOutsideAtEachStage) {
    // A wall's foot in section: a sill plate 5 cm in from the outer face of a board that stands over it to
    // a metre, as cladding does. Built in full, the board's face is what a scan meets; the plate's face
    // behind it is not kept, or the scan's points could be matched to either. At the first stage only the
    // plate is there, and its face is.
    const ScanTarget t = ScanTarget::FromTriangles(
        Triangles({{{0.05, 0, 0}, {0.25, 0.048, 4}}, {{0, 0, 0}, {0.02, 1.0, 4}}}), 1.2);
    auto facingWest = [](const ScanTarget& target, double x) {
        int n = 0;
        for (const auto& u : target.Upright())
            if (u.Normal.X() < -0.9 && std::abs(u.At.X() - x) < 1e-6) ++n;
        return n;
    };
    struct Case {
        const char* What;
        const ScanTarget* Target;
        double X;
        bool Kept;
    };
    ASSERT_NE(t.FootStage(), nullptr);
    const Case cases[] = {
        {"the board's outer face, built in full", &t, 0, true},
        {"the plate's face behind the board", &t, 0.05, false},
        {"the plate's face at the first stage", t.FootStage(), 0.05, true},
    };
    for (const Case& c : cases) {
        if (c.Kept)
            EXPECT_GT(facingWest(*c.Target, c.X), 50) << c.What;
        else
            EXPECT_EQ(facingWest(*c.Target, c.X), 0) << c.What;
    }
    // The plate's top is covered by nothing at the first stage; the foot of a model that is all plates is
    // that stage already.
    EXPECT_FALSE(t.FootStage()->Tops().empty());
    EXPECT_EQ(Target(true).FootStage(), nullptr);
}

TEST(ScanFitter, FindsTheHouseWhereTheScanFixesIt) {
    struct Case {
        const char* What;
        Scene S;
        double MaxCornerErrorMm;
    };
    Scene full;
    full.YawDeg = 37;
    full.Shift = P3(4.2, 0, -7.5);
    Scene ell = full;
    ell.Sides = North | West | Inner;
    ell.YawDeg = -121;
    Scene turned = full;
    turned.YawDeg = 200;  // half a turn from 20°: only the doors tell it
    turned.Seed = 11;
    Scene noisy = full;
    noisy.OutlierShare = 0.25;
    noisy.RubbishPile = true;
    noisy.Seed = 5;
    Scene low = full;  // a low foundation, the ground below the world's zero
    low.FoundationM = 0.1;
    low.GroundY = -1.3;
    const Case cases[] = {
        {"the whole outline", full, 10}, {"an L of two sides", ell, 25},
        {"half a turn", turned, 10},     {"outliers and a rubbish pile", noisy, 15},
        {"a low foundation", low, 10},
    };
    const ScanTarget target = Target(true);
    for (const Case& c : cases) {
        const ScanOutcome o = ScanFitter::Fit(target, Scan(c.S));
        ASSERT_TRUE(o.Found()) << c.What << " (" << Describe(c.S) << "): " << o.TextNo;
        const ScanFit& fit = *o.Fit;
        const Fit truth = Truth(c.S);
        EXPECT_NEAR(std::remainder(fit.Pose.YawRad - truth.YawRad, 2 * std::numbers::pi), 0, 0.3 * Deg)
            << c.What;
        for (const P3& corner : target.Corners())
            EXPECT_LT((fit.Pose.Apply(corner) - truth.Apply(corner)).Length() * 1000, c.MaxCornerErrorMm)
                << c.What;
        EXPECT_TRUE(fit.HeightFromTops) << c.What;
        EXPECT_FALSE(fit.HalfTurn) << c.What << ": the doors tell the half turn apart";
        EXPECT_NEAR(fit.GroundY, c.S.GroundY, 0.003) << c.What;
        ExpectWithinEstimate(target, fit, c.S);
        // The estimate is of the scan, not a blanket: a few centimetres at most where the scan holds.
        EXPECT_LT(fit.ErrorMAt(target.Corners()[2]), 0.06) << c.What;
    }
}

TEST(ScanFitter, OutliersDoNotMoveTheFitBeyondItsEstimate) {
    const ScanTarget target = Target(true);
    Scene clean;
    clean.YawDeg = 73;
    clean.Shift = P3(-2, 0, 5);
    const ScanOutcome base = ScanFitter::Fit(target, Scan(clean));
    ASSERT_TRUE(base.Found()) << base.TextNo;
    for (double share : {0.1, 0.3, 0.5}) {
        for (bool pile : {false, true}) {
            Scene s = clean;
            s.OutlierShare = share;
            s.RubbishPile = pile;
            const ScanOutcome o = ScanFitter::Fit(target, Scan(s));
            ASSERT_TRUE(o.Found()) << Describe(s) << ": " << o.TextNo;
            for (const P3& c : target.Corners()) {
                const double moved = (o.Fit->Pose.Apply(c) - base.Fit->Pose.Apply(c)).Length();
                EXPECT_LE(moved, base.Fit->ErrorMAt(c)) << Describe(s) << ": corner " << c.Text();
            }
        }
    }
}

TEST(ScanFitter, RefusesAScanThatDoesNotFixThePlacement) {
    struct Case {
        const char* What;
        Scene S;
        bool Doors;
        ScanVerdict Expected;
    };
    Scene oneSide;
    oneSide.Sides = South;
    Scene sparse;
    sparse.Sides = South;
    sparse.Spacing = 1.5;
    sparse.WithGround = false;
    Scene noGround;
    noGround.WithGround = false;
    // A square foot without doors seen along two sides: the corner they make fits any of the four corners
    // as well, a quarter turn apart; two of those are no half turn the person could settle by eye.
    Scene square;
    square.WithDoors = false;
    square.Depth = 10;
    square.Sides = South | West;
    square.YawDeg = 25;
    square.Shift = P3(3, 0, -2);
    const Case cases[] = {
        {"one straight side", oneSide, true, ScanVerdict::OneSide},
        {"too few points", sparse, true, ScanVerdict::TooFewPoints},
        {"no ground", noGround, true, ScanVerdict::NoGround},
        {"an L of a square foot", square, false, ScanVerdict::Ambiguous},
    };
    for (const Case& c : cases) {
        const ScanOutcome o = ScanFitter::Fit(Target(c.Doors, c.S.Depth), Scan(c.S));
        EXPECT_EQ(o.Verdict, c.Expected) << c.What << ": " << o.TextNo;
        EXPECT_FALSE(o.Fit) << c.What;
        EXPECT_FALSE(o.TextNo.empty()) << c.What;
    }
    // The same L of a foot whose sides differ in length fixes it (up to the half turn, which is the
    // person's): what made the square ambiguous is its four like corners, not the L.
    Scene oblong = square;
    oblong.Depth = 8;
    const ScanOutcome found = ScanFitter::Fit(Target(false, 8), Scan(oblong));
    EXPECT_TRUE(found.Found()) << found.TextNo;
    // Nothing that looks like the house: only the ground and boards lying about.
    Scene rubbish;
    rubbish.Sides = 0;
    rubbish.RubbishPile = true;
    const ScanOutcome o = ScanFitter::Fit(Target(true), Scan(rubbish));
    EXPECT_FALSE(o.Found()) << o.TextNo;
}

TEST(ScanFitter, APlainRectangleLeavesTheHalfTurnToThePerson) {
    // Without doors the foot fits as well half a turn round: one of the two is the truth, the other its
    // half turn about the middle, and the fit says that it cannot tell them apart.
    Scene s;
    s.WithDoors = false;
    s.Sides = South | East | North | West;
    s.YawDeg = 15;
    s.Shift = P3(1, 0, 2);
    const ScanTarget target = Target(false);
    const ScanOutcome o = ScanFitter::Fit(target, Scan(s));
    ASSERT_TRUE(o.Found()) << o.TextNo;
    ASSERT_TRUE(o.Fit->HalfTurn);
    const Fit truth = Truth(s);
    const std::vector<P3> corners = target.Corners();
    auto worst = [&](const Fit& f, bool turned) {
        double w = 0;
        for (size_t i = 0; i < corners.size(); ++i)
            w = std::max(w, (f.Apply(corners[i]) - truth.Apply(corners[turned ? (i + 2) % 4 : i])).Length());
        return w;
    };
    const Fit& a = o.Fit->Pose;
    const Fit& b = *o.Fit->HalfTurn;
    // Either the fit is the truth and its rival the truth turned, or the other way round.
    const bool fitIsTruth = worst(a, false) < 0.02;
    EXPECT_LT(fitIsTruth ? worst(b, true) : worst(a, true), 0.02);
    EXPECT_LT(fitIsTruth ? worst(a, false) : worst(b, false), 0.02);
}

TEST(ScanFitter, SeenLengthGrowsWithTheFacesScanned) {
    Scene one;
    one.Sides = South;
    Scene two = one;
    two.Sides = South | West;
    const double a = ScanFitter::SeenLengthM(Scan(one)), b = ScanFitter::SeenLengthM(Scan(two));
    EXPECT_GT(a, 8);
    EXPECT_LT(a, 13);
    EXPECT_GT(b, a + 6);
}

}  // namespace
}  // namespace tommerly::core
