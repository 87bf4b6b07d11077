#include "core/placement/scan_target.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <tuple>

namespace tommerly::core {
namespace {

P3 Scale(const P3& p, double k) {
    return {p.X() * k, p.Y() * k, p.Z() * k};
}
P3 Cross(const P3& a, const P3& b) {
    return {a.Y() * b.Z() - a.Z() * b.Y(), a.Z() * b.X() - a.X() * b.Z(), a.X() * b.Y() - a.Y() * b.X()};
}
P3 Unit(const P3& p) {
    const double l = p.Length();
    return l > 1e-12 ? Scale(p, 1 / l) : P3();
}

constexpr double UprightMaxNy = 0.342;  // sin 20°
constexpr double TopMinNy = 0.906;      // cos 25°

}  // namespace

ScanTarget ScanTarget::FromTriangles(const std::vector<Triangle>& triangles, double bandTopM,
                                     double spacingM) {
    ScanTarget t;
    t._bandTopM = bandTopM;
    if (triangles.empty() || !(spacingM > 0)) return t;
    double base = std::numeric_limits<double>::infinity();
    for (const Triangle& tri : triangles)
        base = std::min({base, tri.A.Y(), tri.B.Y(), tri.C.Y()});
    t._baseY = base;
    const double top = base + bandTopM;

    // Upright faces matter in plan only, so samples one above the other are kept once.
    std::set<std::tuple<long, long, int>> uprightSeen;
    std::set<std::tuple<long, long, long>> topSeen;
    for (const Triangle& tri : triangles) {
        if (std::min({tri.A.Y(), tri.B.Y(), tri.C.Y()}) > top) continue;
        const P3 n = Unit(tri.Normal ? *tri.Normal : Cross(tri.B - tri.A, tri.C - tri.A));
        if (n.Length() == 0) continue;
        const bool upright = std::abs(n.Y()) < UprightMaxNy;
        const bool facesUp = n.Y() > TopMinNy;
        if (!upright && !facesUp) continue;
        const P3 flat = upright ? Unit(P3(n.X(), 0, n.Z())) : P3(0, 1, 0);
        const double longest =
            std::max({(tri.B - tri.A).Length(), (tri.C - tri.A).Length(), (tri.C - tri.B).Length()});
        const int k = std::max(1, static_cast<int>(std::ceil(longest / spacingM)));
        const int octant =
            static_cast<int>(std::lround(std::atan2(flat.Z(), flat.X()) / (std::numbers::pi / 4))) & 7;
        for (int i = 0; i <= k; ++i) {
            for (int j = 0; i + j <= k; ++j) {
                const P3 p = tri.A + Scale(tri.B - tri.A, static_cast<double>(i) / k) +
                             Scale(tri.C - tri.A, static_cast<double>(j) / k);
                if (p.Y() > top) continue;
                if (upright) {
                    if (!uprightSeen.emplace(std::lround(p.X() / 0.01), std::lround(p.Z() / 0.01), octant)
                             .second)
                        continue;
                    t._upright.push_back({p, flat});
                } else {
                    if (!topSeen
                             .emplace(std::lround(p.X() / 0.02), std::lround(p.Z() / 0.02),
                                      std::lround(p.Y() / 0.01))
                             .second)
                        continue;
                    t._tops.push_back({p, flat});
                }
            }
        }
    }
    if (t._upright.empty()) return t;
    t._minX = t._maxX = t._upright.front().At.X();
    t._minZ = t._maxZ = t._upright.front().At.Z();
    // The walls' main direction, from the normals folded into a quarter turn (4θ makes them one).
    double c = 0, s = 0;
    for (const Sample& u : t._upright) {
        t._minX = std::min(t._minX, u.At.X());
        t._maxX = std::max(t._maxX, u.At.X());
        t._minZ = std::min(t._minZ, u.At.Z());
        t._maxZ = std::max(t._maxZ, u.At.Z());
        const double a = 4 * std::atan2(u.Normal.Z(), u.Normal.X());
        c += std::cos(a);
        s += std::sin(a);
    }
    const double quarter = std::numbers::pi / 2;
    double d = std::fmod(std::atan2(s, c) / 4 + quarter, quarter);
    if (d > quarter - 1e-9) d = 0;
    t._dominant = d;
    return t;
}

std::vector<P3> ScanTarget::Corners() const {
    return {{_minX, _baseY, _minZ}, {_maxX, _baseY, _minZ}, {_maxX, _baseY, _maxZ}, {_minX, _baseY, _maxZ}};
}

}  // namespace tommerly::core
