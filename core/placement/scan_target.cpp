#include "core/placement/scan_target.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <tuple>
#include <unordered_map>

namespace tommerly::core {
namespace {

P3 Scale(const P3& p, double k) {
    return {p.X() * k, p.Y() * k, p.Z() * k};
}
P3 Cross(const P3& a, const P3& b) {
    return {a.Y() * b.Z() - a.Z() * b.Y(), a.Z() * b.X() - a.X() * b.Z(), a.X() * b.Y() - a.Y() * b.X()};
}
double Dot(const P3& a, const P3& b) {
    return a.X() * b.X() + a.Y() * b.Y() + a.Z() * b.Z();
}
P3 Unit(const P3& p) {
    const double l = p.Length();
    return l > 1e-12 ? Scale(p, 1 / l) : P3();
}

constexpr double UprightMaxNy = 0.342;  // sin 20°
constexpr double TopMinNy = 0.906;      // cos 25°
constexpr double OccluderCellM = 0.25;
// How far in front of a face another face hides it: across the whole house, so that the inner walls' faces,
// which no one outside sees, are gone too.
constexpr double HiddenWithinM = 30;
// What lies this close above a top covers it (a wall's bottom plate on the sill plate); the eaves far above
// do not, the phone sees under them.
constexpr double TopCoveredWithinM = 0.3;

// The model's triangles by plan cell, for asking whether a ray from a face meets another face.
class Occluders {
  public:
    explicit Occluders(const std::vector<ScanTarget::Triangle>& triangles) : _triangles(triangles) {
        _stamp.assign(triangles.size(), 0);
        for (size_t i = 0; i < triangles.size(); ++i) {
            const ScanTarget::Triangle& t = triangles[i];
            const long x0 = Cell(std::min({t.A.X(), t.B.X(), t.C.X()}));
            const long x1 = Cell(std::max({t.A.X(), t.B.X(), t.C.X()}));
            const long z0 = Cell(std::min({t.A.Z(), t.B.Z(), t.C.Z()}));
            const long z1 = Cell(std::max({t.A.Z(), t.B.Z(), t.C.Z()}));
            for (long x = x0; x <= x1; ++x)
                for (long z = z0; z <= z1; ++z)
                    _cells[Key(x, z)].push_back(static_cast<uint32_t>(i));
            _minX = std::min(_minX, static_cast<double>(x0) * OccluderCellM);
            _maxX = std::max(_maxX, static_cast<double>(x1 + 1) * OccluderCellM);
            _minZ = std::min(_minZ, static_cast<double>(z0) * OccluderCellM);
            _maxZ = std::max(_maxZ, static_cast<double>(z1 + 1) * OccluderCellM);
        }
    }

    // Whether the ray from `from` along the unit `dir` meets a triangle within `range`.
    bool Blocked(const P3& from, const P3& dir, double range) {
        ++_ray;
        // A quarter of a cell at a time, so no cell the ray crosses is stepped over but by a sliver; every
        // triangle is filed under each cell its bounds touch, so the one that holds a crossing is asked.
        const double step = OccluderCellM / 4;
        int64_t last = 0;
        bool any = false;
        for (double s = 0;; s += step) {
            const P3 p = from + Scale(dir, std::min(s, range));
            if (p.X() < _minX || p.X() > _maxX || p.Z() < _minZ || p.Z() > _maxZ) break;
            const int64_t key = Key(Cell(p.X()), Cell(p.Z()));
            if (!any || key != last) {
                any = true;
                last = key;
                if (const auto it = _cells.find(key); it != _cells.end()) {
                    for (uint32_t k : it->second) {
                        if (_stamp[k] == _ray) continue;
                        _stamp[k] = _ray;
                        if (Hits(_triangles[k], from, dir, range)) return true;
                    }
                }
            }
            if (s >= range || std::abs(dir.Y()) > 0.99) break;  // straight up: the start's cell holds all
        }
        return false;
    }

  private:
    // The ray meets the triangle between just off its start and `range` (a face across it, not one it runs
    // along or starts on).
    static bool Hits(const ScanTarget::Triangle& t, const P3& o, const P3& d, double range) {
        const P3 e1 = t.B - t.A, e2 = t.C - t.A;
        const P3 p = Cross(d, e2);
        const double det = Dot(e1, p);
        if (std::abs(det) < 1e-12) return false;
        const double inv = 1 / det;
        const P3 s = o - t.A;
        const double u = Dot(s, p) * inv;
        if (u < 0 || u > 1) return false;
        const P3 q = Cross(s, e1);
        const double v = Dot(d, q) * inv;
        if (v < 0 || u + v > 1) return false;
        const double along = Dot(e2, q) * inv;
        return along > 0.004 && along < range;
    }
    static long Cell(double v) { return static_cast<long>(std::floor(v / OccluderCellM)); }
    static int64_t Key(long i, long j) { return (static_cast<int64_t>(i) << 32) ^ (j & 0xffffffffL); }

    const std::vector<ScanTarget::Triangle>& _triangles;
    std::unordered_map<int64_t, std::vector<uint32_t>> _cells;
    std::vector<uint32_t> _stamp;
    uint32_t _ray = 0;
    double _minX = 1e300, _maxX = -1e300, _minZ = 1e300, _maxZ = -1e300;
};

}  // namespace

ScanTarget ScanTarget::FromTriangles(const std::vector<Triangle>& triangles, double bandTopM,
                                     double spacingM) {
    if (triangles.empty() || !(spacingM > 0)) {
        ScanTarget t;
        t._bandTopM = bandTopM;
        return t;
    }
    double base = std::numeric_limits<double>::infinity();
    for (const Triangle& tri : triangles)
        base = std::min({base, tri.A.Y(), tri.B.Y(), tri.C.Y()});
    ScanTarget t = Build(triangles, base, bandTopM, spacingM);
    // The first stage: what lies wholly within the foot's band, as the sill plates do.
    std::vector<Triangle> foot;
    bool higher = false;
    for (const Triangle& tri : triangles) {
        if (std::max({tri.A.Y(), tri.B.Y(), tri.C.Y()}) <= base + FootStageM)
            foot.push_back(tri);
        else if (std::min({tri.A.Y(), tri.B.Y(), tri.C.Y()}) <= base + bandTopM)
            higher = true;
    }
    if (higher && !foot.empty()) {
        auto stage = std::make_shared<ScanTarget>(Build(foot, base, bandTopM, spacingM));
        if (!stage->Upright().empty()) t._footStage = std::move(stage);
    }
    return t;
}

ScanTarget ScanTarget::Build(const std::vector<Triangle>& triangles, double base, double bandTopM,
                             double spacingM) {
    ScanTarget t;
    t._bandTopM = bandTopM;
    t._baseY = base;
    const double top = base + bandTopM;

    std::vector<Triangle> low;
    for (const Triangle& tri : triangles)
        if (std::min({tri.A.Y(), tri.B.Y(), tri.C.Y()}) <= top) low.push_back(tri);
    Occluders occluders(low);

    // Upright faces matter in plan only, so samples one above the other are kept once: where the face is
    // seen at any height. Each place is asked about a few heights up the face, not every sample's.
    std::set<std::tuple<long, long, int>> uprightSeen;
    std::set<std::tuple<long, long, int, long>> uprightAsked;
    std::set<std::tuple<long, long, long>> topSeen;
    const double heightStep = std::max(spacingM, 0.3);
    for (const Triangle& tri : low) {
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
                    const std::tuple<long, long, int> place{std::lround(p.X() / 0.01),
                                                            std::lround(p.Z() / 0.01), octant};
                    if (uprightSeen.contains(place)) continue;
                    if (!uprightAsked
                             .emplace(std::get<0>(place), std::get<1>(place), octant,
                                      std::lround((p.Y() - base) / heightStep))
                             .second)
                        continue;
                    if (occluders.Blocked(p, flat, HiddenWithinM)) continue;
                    uprightSeen.insert(place);
                    t._upright.push_back({p, flat});
                    t._uprightTop = std::max(t._uprightTop, p.Y() - base);
                } else {
                    if (!topSeen
                             .emplace(std::lround(p.X() / 0.02), std::lround(p.Z() / 0.02),
                                      std::lround(p.Y() / 0.01))
                             .second)
                        continue;
                    if (occluders.Blocked(p, flat, TopCoveredWithinM)) continue;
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
