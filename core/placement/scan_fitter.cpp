#include "core/placement/scan_fitter.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <unordered_map>

namespace tommerly::core {
namespace {

// Plan vectors (x, z).
struct V2 {
    double X = 0, Z = 0;
};
V2 operator+(V2 a, V2 b) {
    return {a.X + b.X, a.Z + b.Z};
}
V2 operator-(V2 a, V2 b) {
    return {a.X - b.X, a.Z - b.Z};
}
V2 operator*(double k, V2 a) {
    return {k * a.X, k * a.Z};
}
double Dot(V2 a, V2 b) {
    return a.X * b.X + a.Z * b.Z;
}
double Len(V2 a) {
    return std::sqrt(Dot(a, a));
}
// The pose's turn: (x, z) → (x cos θ + z sin θ, z cos θ − x sin θ).
V2 Turn(double th, V2 v) {
    const double c = std::cos(th), s = std::sin(th);
    return {v.X * c + v.Z * s, v.Z * c - v.X * s};
}
// Its derivative by θ.
V2 TurnRate(double th, V2 v) {
    const double c = std::cos(th), s = std::sin(th);
    return {-v.X * s + v.Z * c, -v.Z * s - v.X * c};
}
V2 Angle(double a) {
    return {std::cos(a), std::sin(a)};
}

constexpr double Pi = std::numbers::pi;
constexpr size_t MinPoints = 150;
constexpr size_t MinUpright = 80;
constexpr size_t MinGround = 20;
constexpr double UprightMaxNy = 0.35;
constexpr double UpMinNy = 0.9;
constexpr double PointBandM = 1.5;      // above the ground, for upright points
constexpr double AboveGroundM = 0.05;   // below this an upright point may be the ground's noise
constexpr double MaxScaleShare = 0.02;  // a tracker is off in scale by a per cent or so, not more
constexpr double CellM = 0.1;
constexpr double MinNoiseM = 0.002;
constexpr double MaxScale = 0.05;
constexpr double MinScoreLead = 15;     // points' worth
constexpr double MinLeadShare = 0.005;  // of the best one's evidence
constexpr double FootTopsM = 0.1;       // the tops the height is taken from stand this low
constexpr double MaxCornerSigmaM = 0.05;
// A foundation may stand this high above the ground; the walls of a house built in full are told by what
// stands above it, since the foundation is not in the model and need not be flush with the walls.
constexpr double FoundationAllowanceM = 0.3;
// Sill plates are registered by the points on their faces only: from just above their underside (below it is
// the foundation, which is not in the model) to a little above their tops.
constexpr double PlateBandBelowM = 0.01;
constexpr double PlateBandAboveM = 0.03;
constexpr double FoundationBandM = 0.12;  // the foundation's face is looked at this far below the plates

const char* const TooFewText = "For få punkter ennå. Sikt på bunnsvillen mens du går langs den.";
const char* const NoGroundText = "Finner ikke bakken. Sikt litt nedover, så bakken kommer med i skannet.";
const char* const OneSideText = "Bare én rett side er skannet. Gå rundt hjørnet og skann neste side også.";
const char* const AmbiguousText =
    "To plasseringer passer nesten like godt. Skann en side til — gjerne der det er en døråpning.";
const char* const NoMatchText =
    "Fant ikke bunnsvillene i skannet. Sikt på bunnsvillen eller fundamentet, ikke på stillas eller "
    "materialer.";

// Samples in plan by cell, for nearest-sample look-ups.
class PlanGrid {
  public:
    explicit PlanGrid(const std::vector<ScanTarget::Sample>& samples) : _samples(samples) {
        for (size_t i = 0; i < samples.size(); ++i)
            _cells[Key(Cell(samples[i].At.X()), Cell(samples[i].At.Z()))].push_back(static_cast<int>(i));
    }
    // The nearest sample within `radius` whose normal agrees with `normal` (when given), or −1.
    int Nearest(V2 q, std::optional<V2> normal, double radius, double* distance = nullptr) const {
        const long cx = Cell(q.X), cz = Cell(q.Z);
        const long reach = static_cast<long>(std::ceil(radius / CellM));
        int best = -1;
        double bestD = radius;
        for (long i = cx - reach; i <= cx + reach; ++i) {
            for (long j = cz - reach; j <= cz + reach; ++j) {
                const auto it = _cells.find(Key(i, j));
                if (it == _cells.end()) continue;
                for (int k : it->second) {
                    const ScanTarget::Sample& s = _samples[static_cast<size_t>(k)];
                    if (normal && Dot(*normal, {s.Normal.X(), s.Normal.Z()}) < 0.5) continue;
                    const double d = Len(q - V2{s.At.X(), s.At.Z()});
                    if (d < bestD) {
                        bestD = d;
                        best = k;
                    }
                }
            }
        }
        if (distance) *distance = bestD;
        return best;
    }

  private:
    static long Cell(double v) { return static_cast<long>(std::floor(v / CellM)); }
    static int64_t Key(long i, long j) { return (static_cast<int64_t>(i) << 32) ^ (j & 0xffffffffL); }
    const std::vector<ScanTarget::Sample>& _samples;
    std::unordered_map<int64_t, std::vector<int>> _cells;
};

struct Upright {
    V2 P;  // world plan position
    V2 N;  // world plan normal, unit
    double Y = 0;
};

struct Pose2 {
    double Th = 0;
    V2 T;
    double S = 0;
    V2 C;  // the model point the scale is about
    // Where the model point q lands in the world with the scale of the scan.
    V2 World(V2 q) const { return Turn(Th, C + (1 + S) * (q - C)) + T; }
    // The model point a world point stands on.
    V2 Model(V2 w) const { return C + (1 / (1 + S)) * (Turn(-Th, w - T) - C); }
};

struct Registration {
    Pose2 Pose;
    double Score = 0;
    double Sigma = 0.05;
    int Inliers = 0;
    Eigen::Matrix4d Information = Eigen::Matrix4d::Zero();
    std::vector<std::pair<V2, double>> Matched;  // model position and residual of each inlier
};

double Tukey(double r, double c) {
    if (std::abs(r) >= c) return 0;
    const double u = r / c;
    return (1 - u * u) * (1 - u * u);
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    const size_t m = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(m), v.end());
    return v[m];
}

// Robust point-to-face registration in plan from a starting pose.
Registration Register(const std::vector<Upright>& pts, const ScanTarget& target, const PlanGrid& grid,
                      Pose2 pose) {
    Registration out;
    double sigma = 0.05;
    const int rounds = 24;
    for (int round = 0; round <= rounds; ++round) {
        const bool last = round == rounds;
        const double radius = std::max(0.05, 0.35 * std::pow(0.8, round));
        const double cut = std::max(4.685 * sigma, 0.012);
        Eigen::Matrix4d h = Eigen::Matrix4d::Zero();
        Eigen::Vector4d g = Eigen::Vector4d::Zero();
        std::vector<double> abs;
        double score = 0, wsum = 0;
        V2 centre;
        int inliers = 0;
        if (last) out.Matched.clear();
        for (const Upright& p : pts) {
            const V2 m = pose.Model(p.P);
            const V2 nm = Turn(-pose.Th, p.N);
            const int k = grid.Nearest(m, nm, radius);
            if (k < 0) continue;
            const ScanTarget::Sample& s = target.Upright()[static_cast<size_t>(k)];
            const V2 q{s.At.X(), s.At.Z()}, nq{s.Normal.X(), s.Normal.Z()};
            const V2 a = pose.C + (1 + pose.S) * (q - pose.C);
            const V2 n = Turn(pose.Th, nq);
            const V2 off = p.P - pose.World(q);
            const double r = Dot(n, off);
            abs.push_back(std::abs(r));
            const double w = Tukey(r, cut);
            if (w <= 0) continue;
            Eigen::Vector4d j;
            j << Dot(TurnRate(pose.Th, nq), off) - Dot(n, TurnRate(pose.Th, a)), -n.X, -n.Z,
                -Dot(nq, q - pose.C);
            h += w * j * j.transpose();
            g += w * j * r;
            score += w;
            wsum += w;
            centre = centre + w * q;
            if (std::abs(r) < cut / 2) ++inliers;
            if (last) out.Matched.push_back({q, r});
        }
        if (abs.size() >= 10) sigma = std::max(MinNoiseM, 1.4826 * Median(abs));
        if (last || wsum <= 0) {
            out.Score = score;
            out.Inliers = inliers;
            out.Information = h;
            break;
        }
        // A little damping keeps a half-seen scan from running off along a free direction.
        Eigen::Matrix4d damped = h;
        damped.diagonal() += Eigen::Vector4d(1e-3, 1e-3, 1e-3, 10.0);
        const Eigen::Vector4d step = damped.ldlt().solve(-g);
        if (!step.allFinite()) break;
        pose.Th += step(0);
        pose.T = pose.T + V2{step(1), step(2)};
        pose.S = std::clamp(pose.S + step(3), -MaxScale, MaxScale);
        // The scale is taken about the middle of what matched, which keeps it apart from the shift in the
        // solve; moving that middle moves the shift with it so the fitted surfaces stay where they are.
        const V2 newC = (1 / wsum) * centre;
        const V2 before = pose.World(newC);
        pose.C = newC;
        pose.T = pose.T + (before - pose.World(newC));
    }
    out.Pose = pose;
    out.Sigma = sigma;
    return out;
}

// The strongest offsets along `axis` at which the points' faces meet the model's faces.
std::vector<double> Offsets(const std::vector<std::pair<V2, V2>>& rotated, const ScanTarget& target,
                            V2 axis) {
    constexpr double Bin = 0.05;
    std::map<std::pair<int, long>, double> points, model;
    for (const auto& [p, n] : rotated) {
        const double along = Dot(n, axis);
        if (std::abs(along) < 0.7) continue;
        points[{along > 0 ? 1 : -1, std::lround(Dot(p, axis) / Bin)}] += 1;
    }
    for (const ScanTarget::Sample& s : target.Upright()) {
        const V2 n{s.Normal.X(), s.Normal.Z()};
        const double along = Dot(n, axis);
        if (std::abs(along) < 0.9) continue;
        model[{along > 0 ? 1 : -1, std::lround(Dot({s.At.X(), s.At.Z()}, axis) / Bin)}] += 1;
    }
    std::map<long, double> votes;
    for (const auto& [pk, pc] : points)
        for (const auto& [mk, mc] : model)
            if (pk.first == mk.first) votes[pk.second - mk.second] += std::sqrt(pc) * std::sqrt(mc);
    std::vector<std::pair<double, long>> ranked;
    for (const auto& [d, v] : votes) {
        const auto at = [&](long k) {
            const auto it = votes.find(k);
            return it == votes.end() ? 0.0 : it->second;
        };
        ranked.push_back({at(d - 1) + 2 * v + at(d + 1), d});
    }
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<double> out;
    std::vector<long> taken;
    for (const auto& ranking : ranked) {
        const long d = ranking.second;  // a plain name: a lambda may not take a structured binding here
        if (std::any_of(taken.begin(), taken.end(), [&](long t) { return std::abs(t - d) < 6; })) continue;
        taken.push_back(d);
        out.push_back(static_cast<double>(d) * Bin);
        if (out.size() == 3) break;
    }
    return out;
}

// How sharply points stack up when projected on `axis`: a wall across the axis makes one tall bin.
double Peakiness(const std::vector<Upright>& pts, V2 axis, std::vector<int>& bins) {
    constexpr double Bin = 0.05;
    double lo = 1e300, hi = -1e300;
    for (const Upright& p : pts) {
        const double v = Dot(p.P, axis);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    bins.assign(static_cast<size_t>((hi - lo) / Bin) + 2, 0);
    for (const Upright& p : pts)
        ++bins[static_cast<size_t>((Dot(p.P, axis) - lo) / Bin)];
    double sum = 0;
    for (int n : bins)
        sum += static_cast<double>(n) * n;
    return sum;
}

// The turn of the walls in plan, folded into a quarter turn: the one at which the points, projected both
// ways, stack up most sharply.
double Orientation(const std::vector<Upright>& pts) {
    std::vector<int> bins;
    auto score = [&](double a) {
        return Peakiness(pts, Angle(a), bins) + Peakiness(pts, Angle(a + Pi / 2), bins);
    };
    double best = 0, bestScore = -1;
    for (int k = 0; k < 180; ++k) {
        const double a = k * (Pi / 2) / 180;
        if (const double v = score(a); v > bestScore) {
            bestScore = v;
            best = a;
        }
    }
    const double coarse = best;
    for (int k = -10; k <= 10; ++k) {
        const double a = coarse + k * (Pi / 360) / 10;
        if (const double v = score(a); v > bestScore) {
            bestScore = v;
            best = a;
        }
    }
    return best;
}

double CoarseScore(const std::vector<Upright>& pts, const PlanGrid& grid, const Pose2& pose) {
    double score = 0;
    const size_t step = std::max<size_t>(1, pts.size() / 400);
    for (size_t i = 0; i < pts.size(); i += step) {
        double d = 0;
        const V2 m = pose.Model(pts[i].P);
        if (grid.Nearest(m, Turn(-pose.Th, pts[i].N), 0.15, &d) >= 0) score += 1 - (d / 0.15) * (d / 0.15);
    }
    return score;
}

// Each upright point's weight against the model's faces at a pose, with one cut for every pose compared.
std::vector<double> UprightWeights(const std::vector<Upright>& pts, const ScanTarget& target,
                                   const PlanGrid& grid, const Pose2& pose, double cut) {
    std::vector<double> w(pts.size(), 0);
    for (size_t i = 0; i < pts.size(); ++i) {
        const V2 m = pose.Model(pts[i].P);
        const int k = grid.Nearest(m, Turn(-pose.Th, pts[i].N), cut);
        if (k < 0) continue;
        const ScanTarget::Sample& s = target.Upright()[static_cast<size_t>(k)];
        w[i] = Tukey(
            Dot(Turn(pose.Th, {s.Normal.X(), s.Normal.Z()}), pts[i].P - pose.World({s.At.X(), s.At.Z()})),
            cut);
    }
    return w;
}

// The points that face up and stand over a top of the model (a sill plate's) at a pose: the height at which
// most of them lie, and which do.
struct Tops {
    bool Found = false;
    double Ty = 0;
    std::vector<double> Flags;  // per up point: 1 when it lies on a top at that height
    std::vector<double> Heights;
};
Tops TopsAt(const std::vector<ScanPoint>& ups, const ScanTarget& target, const PlanGrid& tops,
            const Pose2& pose, double lowestTy, std::optional<double> expectTy) {
    Tops out;
    out.Flags.assign(ups.size(), 0);
    std::vector<double> ty(ups.size(), std::nan(""));
    std::map<long, int> bins;
    for (size_t i = 0; i < ups.size(); ++i) {
        const int k = tops.Nearest(pose.Model({ups[i].At.X(), ups[i].At.Z()}), std::nullopt, 0.03);
        if (k < 0) continue;
        const double topY = target.Tops()[static_cast<size_t>(k)].At.Y();
        // Only the tops at the foot: what stands higher (a window's sill) is no sill plate.
        if (topY > target.BaseY() + FootTopsM) continue;
        const double h = ups[i].At.Y() - topY;
        // The ground seen through a gap in the plates is not a top.
        if (h < lowestTy - 0.01) continue;
        // Nor, when the plates were found at a height, what lies well above or below it (the foundation's
        // ledge beside them).
        if (expectTy && std::abs(h - *expectTy) > 0.035) continue;
        ty[i] = h;
        ++bins[std::lround(h / 0.02)];
    }
    long mode = 0;
    int most = 0;
    for (const auto& [k, n] : bins) {
        const auto at = [&](long j) {
            const auto it = bins.find(j);
            return it == bins.end() ? 0 : it->second;
        };
        if (const int v = at(k - 1) + n + at(k + 1); v > most) {
            most = v;
            mode = k;
        }
    }
    if (most < 30) return out;
    for (double h : ty)
        if (!std::isnan(h) && std::abs(h - mode * 0.02) <= 0.03) out.Heights.push_back(h);
    out.Ty = Median(out.Heights);
    out.Found = true;
    for (size_t i = 0; i < ups.size(); ++i)
        if (!std::isnan(ty[i]) && std::abs(ty[i] - out.Ty) <= 0.03) out.Flags[i] = 1;
    return out;
}

double CornerShift(const ScanTarget& target, const Pose2& a, const Pose2& b) {
    double worst = 0;
    for (const P3& c : target.Corners()) {
        const V2 q{c.X(), c.Z()};
        worst = std::max(worst, Len(a.World(q) - b.World(q)));
    }
    return worst;
}

ScanOutcome Refuse(ScanVerdict v, const char* text) {
    return {v, text, std::nullopt};
}

// The ground: the lowest height at which many points face up.
std::optional<double> Ground(const std::vector<ScanPoint>& points) {
    std::map<long, int> bins;
    std::vector<double> ys;
    for (const ScanPoint& p : points)
        if (p.Normal.Y() > UpMinNy) {
            ++bins[std::lround(p.At.Y() / 0.01)];
            ys.push_back(p.At.Y());
        }
    if (ys.size() < MinGround) return std::nullopt;
    // The lowest height about which many upward points gather (plate tops may gather as many), taken at its
    // middle: the lowest bin with enough would sit in the noise below the ground.
    std::map<long, size_t> window;
    size_t most = 0;
    for (const auto& [k, n] : bins) {
        size_t w = 0;
        for (long j = k - 2; j <= k + 2; ++j)
            if (const auto it = bins.find(j); it != bins.end()) w += static_cast<size_t>(it->second);
        window[k] = w;
        most = std::max(most, w);
    }
    const size_t enough = std::max<size_t>(MinGround, most / 20);
    for (const auto& [k, w] : window) {
        const auto next = window.find(k + 1), before = window.find(k - 1);
        const bool peak =
            (next == window.end() || next->second <= w) && (before == window.end() || before->second < w);
        if (w < enough || !peak) continue;
        std::vector<double> near;
        for (double y : ys)
            if (std::abs(y - static_cast<double>(k) * 0.01) <= 0.03) near.push_back(y);
        return Median(near);
    }
    return std::nullopt;
}

// The heights above the ground at which many up-facing points gather (a foundation's top, the sill plates'
// tops), most gathered first.
std::vector<double> Levels(const std::vector<ScanPoint>& ups, double ground) {
    std::map<long, int> bins;
    for (const ScanPoint& p : ups)
        if (p.At.Y() > ground + 0.02 && p.At.Y() < ground + 1.0) ++bins[std::lround(p.At.Y() / 0.01)];
    std::vector<std::pair<int, long>> peaks;
    auto at = [&](long k) {
        const auto it = bins.find(k);
        return it == bins.end() ? 0 : it->second;
    };
    for (const auto& [k, n] : bins) {
        const int w = at(k - 1) + n + at(k + 1);
        if (w < 30) continue;
        if (w < at(k - 2) + at(k - 1) + n || w <= n + at(k + 1) + at(k + 2))
            continue;  // not the top of its hill
        peaks.push_back({w, k});
    }
    std::sort(peaks.begin(), peaks.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<double> out;
    for (const auto& [w, k] : peaks) {
        std::vector<double> near;
        for (const ScanPoint& p : ups)
            if (std::abs(p.At.Y() - static_cast<double>(k) * 0.01) <= 0.015) near.push_back(p.At.Y());
        out.push_back(Median(near));
        if (out.size() == 3) break;
    }
    return out;
}

// One way of standing the model in the scan: which stage of it is built (the walls, or only the sill
// plates), how high its foot is, and so which of the upright points are its faces.
struct Stage {
    const ScanTarget* Target = nullptr;
    const PlanGrid* Grid = nullptr;
    const PlanGrid* TopsGrid = nullptr;
    double Ty = 0;           // world height of the model's axes
    double Lo = 0, Hi = 0;   // the upright points registered lie at these world heights
    bool FromLevel = false;  // the foot's height came from where the plates' tops were seen
    bool In(const Upright& p) const { return p.Y >= Lo && p.Y <= Hi; }
};

}  // namespace

double ScanFitter::SeenLengthM(const std::vector<ScanPoint>& points) {
    const std::optional<double> ground = Ground(points);
    std::set<std::pair<long, long>> cells;
    for (const ScanPoint& p : points) {
        if (std::abs(p.Normal.Y()) >= UprightMaxNy || p.Normal.Length() == 0) continue;
        if (ground && (p.At.Y() < *ground + AboveGroundM || p.At.Y() > *ground + PointBandM)) continue;
        cells.emplace(std::lround(p.At.X() / CellM), std::lround(p.At.Z() / CellM));
    }
    return static_cast<double>(cells.size()) * CellM;
}

ScanOutcome ScanFitter::Fit(const ScanTarget& target, const std::vector<ScanPoint>& points) {
    if (points.size() < MinPoints) return Refuse(ScanVerdict::TooFewPoints, TooFewText);
    if (target.Upright().empty()) return Refuse(ScanVerdict::NoMatch, NoMatchText);
    const std::optional<double> ground = Ground(points);
    if (!ground) return Refuse(ScanVerdict::NoGround, NoGroundText);

    std::vector<Upright> pts;
    for (const ScanPoint& p : points) {
        if (std::abs(p.Normal.Y()) >= UprightMaxNy) continue;
        const V2 n{p.Normal.X(), p.Normal.Z()};
        if (Len(n) < 0.5) continue;
        if (p.At.Y() < *ground + AboveGroundM || p.At.Y() > *ground + PointBandM) continue;
        pts.push_back({{p.At.X(), p.At.Z()}, (1 / Len(n)) * n, p.At.Y()});
    }
    if (pts.size() < MinUpright) {
        // Upright faces standing below what faced up: that was the tops, and the ground was never seen.
        size_t below = 0;
        for (const ScanPoint& p : points)
            if (std::abs(p.Normal.Y()) < UprightMaxNy && p.At.Y() < *ground - 0.01 &&
                p.At.Y() > *ground - PointBandM)
                ++below;
        if (below > pts.size() && below >= MinUpright) return Refuse(ScanVerdict::NoGround, NoGroundText);
        return Refuse(ScanVerdict::TooFewPoints, TooFewText);
    }
    std::vector<ScanPoint> ups;
    for (const ScanPoint& p : points)
        if (p.Normal.Y() > UpMinNy && p.At.Y() < *ground + PointBandM) ups.push_back(p);
    const double lowestTy = *ground - target.BaseY();

    // The stages the site may stand at. With walls, the foot is on the ground and the walls are told by what
    // stands above any foundation. With only the sill plates, their foot is where their tops were seen less
    // their height, or on the ground.
    const ScanTarget& foot = target.FootStage() ? *target.FootStage() : target;
    const PlanGrid wholeGrid(target.Upright()), wholeTops(target.Tops());
    std::optional<PlanGrid> footGrid, footTops;
    if (target.FootStage()) {
        footGrid.emplace(foot.Upright());
        footTops.emplace(foot.Tops());
    }
    const PlanGrid& fg = footGrid ? *footGrid : wholeGrid;
    const PlanGrid& ft = footTops ? *footTops : wholeTops;
    std::vector<double> topHeights;
    for (const ScanTarget::Sample& s : foot.Tops())
        if (s.At.Y() <= foot.BaseY() + FootTopsM) topHeights.push_back(s.At.Y() - foot.BaseY());
    const double plateTop = topHeights.empty() ? foot.UprightTopM() : Median(topHeights);
    std::vector<Stage> stages;
    if (target.FootStage())
        stages.push_back({&target, &wholeGrid, &wholeTops, lowestTy, *ground + FoundationAllowanceM,
                          *ground + PointBandM, false});
    auto plates = [&](double ty, bool fromLevel) {
        const double underside = target.BaseY() + ty;
        stages.push_back({&foot, &fg, &ft, ty, std::max(underside + PlateBandBelowM, *ground + AboveGroundM),
                          underside + foot.UprightTopM() + PlateBandAboveM, fromLevel});
    };
    plates(lowestTy, false);
    for (double level : Levels(ups, *ground))
        if (level - plateTop - target.BaseY() > lowestTy + 0.02)
            plates(level - plateTop - target.BaseY(), true);

    struct Tried {
        Registration Reg;
        size_t StageAt = 0;
    };
    std::vector<Tried> found;
    bool oneSide = false;
    auto inStage = [&](const Stage& st) {
        std::vector<Upright> sub;
        for (const Upright& p : pts)
            if (st.In(p)) sub.push_back(p);
        return sub;
    };
    for (size_t si = 0; si < stages.size(); ++si) {
        const Stage& st = stages[si];
        const std::vector<Upright> sub = inStage(st);
        if (sub.size() < MinUpright) continue;
        // The scan's main direction of faces, from where the points stand rather than from their normals (a
        // depth picture's normals lean away from the rays that saw them).
        const double phi = Orientation(sub);
        // Both ways of the walls must be in the scan, or it slides along the one side it has.
        size_t along = 0, across = 0;
        for (const Upright& p : sub) {
            const double d = std::abs(Dot(p.N, Angle(phi)));
            if (d > 0.75) ++along;
            if (d < 0.66) ++across;
        }
        if (std::min(along, across) < std::max<size_t>(25, sub.size() / 12)) {
            oneSide = true;
            continue;
        }
        const ScanTarget& t = *st.Target;
        const V2 middle{(t.MinX() + t.MaxX()) / 2, (t.MinZ() + t.MaxZ()) / 2};
        const double psi = t.DominantAngleRad();
        // The turn takes a model normal's angle a to a − θ.
        std::vector<std::pair<double, Pose2>> candidates;
        for (int k = 0; k < 4; ++k) {
            const double th = psi - phi + k * Pi / 2;
            std::vector<std::pair<V2, V2>> rotated;
            rotated.reserve(sub.size());
            for (const Upright& p : sub)
                rotated.push_back({Turn(-th, p.P), Turn(-th, p.N)});
            const V2 e1 = Angle(psi), e2 = Angle(psi + Pi / 2);
            for (double d1 : Offsets(rotated, t, e1)) {
                for (double d2 : Offsets(rotated, t, e2)) {
                    Pose2 pose;
                    pose.Th = th;
                    pose.C = middle;
                    pose.T = Turn(th, d1 * e1 + d2 * e2);
                    candidates.push_back({CoarseScore(sub, *st.Grid, pose), pose});
                }
            }
        }
        std::sort(candidates.begin(), candidates.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        if (candidates.size() > 8) candidates.resize(8);
        for (const auto& [score, pose] : candidates)
            found.push_back({Register(sub, t, *st.Grid, pose), si});
    }
    if (found.empty())
        return oneSide ? Refuse(ScanVerdict::OneSide, OneSideText)
                       : Refuse(ScanVerdict::NoMatch, NoMatchText);

    // Every candidate is judged by the same rule over the same points: each upright point's weight against
    // its stage's faces with one cut (none where the stage has no face at that height), and the up points
    // over its stage's tops at the height that suits it best.
    double cut = 0;
    for (const Tried& r : found)
        cut = std::max(cut, std::max(4.685 * r.Reg.Sigma, 0.012));
    cut = std::min(cut, 0.08);
    std::vector<std::vector<double>> evidence;
    std::vector<Tops> topsOf;
    std::vector<double> total;
    auto judge = [&](const Tried& r, std::vector<double>& e, Tops& tops) {
        const Stage& st = stages[r.StageAt];
        e = UprightWeights(pts, *st.Target, *st.Grid, r.Reg.Pose, cut);
        for (size_t i = 0; i < pts.size(); ++i)
            if (!st.In(pts[i])) e[i] = 0;
        tops = TopsAt(ups, *st.Target, *st.TopsGrid, r.Reg.Pose, lowestTy,
                      st.FromLevel ? std::optional<double>(st.Ty) : std::nullopt);
        e.insert(e.end(), tops.Flags.begin(), tops.Flags.end());
        double sum = 0;
        for (double v : e)
            sum += v;
        return sum;
    };
    for (const Tried& r : found) {
        std::vector<double> e;
        Tops t;
        total.push_back(judge(r, e, t));
        evidence.push_back(std::move(e));
        topsOf.push_back(std::move(t));
    }
    size_t bestAt = 0;
    for (size_t i = 1; i < found.size(); ++i)
        if (total[i] > total[bestAt]) bestAt = i;
    // The plates' height from their tops is better than the level it started from: the plates are
    // registered once more with the band it gives, so that no foundation below them creeps in.
    if (const Stage st = stages[found[bestAt].StageAt];
        st.FromLevel && topsOf[bestAt].Found && std::abs(topsOf[bestAt].Ty - st.Ty) > 0.003) {
        stages.push_back(st);
        Stage& again = stages.back();
        const double shift = topsOf[bestAt].Ty - st.Ty;
        again.Ty += shift;
        again.Lo = std::max(again.Lo + shift, *ground + AboveGroundM);
        again.Hi += shift;
        const std::vector<Upright> sub = inStage(again);
        if (sub.size() >= MinUpright) {
            found.push_back(
                {Register(sub, *again.Target, *again.Grid, found[bestAt].Reg.Pose), stages.size() - 1});
            std::vector<double> e;
            Tops t;
            total.push_back(judge(found.back(), e, t));
            evidence.push_back(std::move(e));
            topsOf.push_back(std::move(t));
            // The same placement refined: it stands in for the one it came from.
            total[bestAt] = -1;
            bestAt = found.size() - 1;
        }
    }
    const Registration& best = found[bestAt].Reg;
    const Stage& bestStage = stages[found[bestAt].StageAt];
    if (best.Inliers < static_cast<int>(MinUpright)) return Refuse(ScanVerdict::NoMatch, NoMatchText);
    // Told apart from every other placement only when the points that favour it outnumber those that favour
    // the other well beyond chance (a sign test over the points that differ).
    double second = 0;
    std::optional<size_t> halfTurn;
    for (size_t i = 0; i < found.size(); ++i) {
        if (i == bestAt || total[i] < 0 || CornerShift(target, best.Pose, found[i].Reg.Pose) <= 0.15)
            continue;
        double forBest = 0, forOther = 0;
        for (size_t k = 0; k < evidence[i].size(); ++k) {
            const double d = evidence[bestAt][k] - evidence[i][k];
            (d > 0 ? forBest : forOther) += std::abs(d);
        }
        second = std::max(second, total[i]);
        if (forBest - forOther >=
            std::max({MinScoreLead, 6 * std::sqrt(forBest + forOther), MinLeadShare * total[bestAt]}))
            continue;
        // The same foot half a turn round is left for the person to settle, who sees which way the house
        // stands; any other rival leaves the scan open.
        const double turn = std::abs(std::remainder(found[i].Reg.Pose.Th - best.Pose.Th, 2 * Pi));
        if (std::abs(turn - Pi) < 3 * Pi / 180 && !halfTurn) {
            halfTurn = i;
            continue;
        }
        return Refuse(ScanVerdict::Ambiguous, AmbiguousText);
    }

    // A fit that needs the scan several per cent larger or smaller than the model matched the wrong faces.
    if (std::abs(best.Pose.S) > MaxScaleShare) return Refuse(ScanVerdict::NoMatch, NoMatchText);

    ScanFit fit;
    fit.GroundY = *ground;
    fit.Points = static_cast<int>(points.size());
    fit.Inliers = best.Inliers;
    fit.SecondBestShare = total[bestAt] > 0 ? second / total[bestAt] : 0;
    fit.NoiseM = best.Sigma;
    fit.ScaleShare = best.Pose.S;
    // The covariance of (turn, shift, scale) from the geometry of the matched faces and the noise.
    const Eigen::Matrix4d cov = best.Sigma * best.Sigma * best.Information.inverse();
    if (!cov.allFinite()) return Refuse(ScanVerdict::OneSide, OneSideText);

    // The placement is rigid: the model keeps its size, so with a scan of another scale it can be right at
    // one point only and is off by the scale's share away from it. That point is the middle of the house's
    // plan, which keeps the share smallest over the whole house (not the middle of what was scanned, which
    // for an L lies at its corner).
    const V2 pivot{(target.MinX() + target.MaxX()) / 2, (target.MinZ() + target.MaxZ()) / 2};
    auto rigid = [&](const Eigen::Vector4d& q) {
        Pose2 p = best.Pose;
        p.Th = q(0);
        p.T = V2{q(1), q(2)};
        p.S = q(3);
        const V2 shift = p.World(pivot) - Turn(p.Th, pivot);
        return Eigen::Vector4d(p.Th, shift.X, shift.Z, p.S);
    };
    const Eigen::Vector4d at(best.Pose.Th, best.Pose.T.X, best.Pose.T.Z, best.Pose.S);
    Eigen::Matrix4d jac;
    for (int k = 0; k < 4; ++k) {
        const double h = k == 0 || k == 3 ? 1e-6 : 1e-4;
        Eigen::Vector4d up = at, down = at;
        up(k) += h;
        down(k) -= h;
        jac.col(k) = (rigid(up) - rigid(down)) / (2 * h);
    }
    const Eigen::Matrix4d rigidCov = jac * cov * jac.transpose();
    fit.ScaleSigma = std::sqrt(std::max(rigidCov(3, 3), 0.0));
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            fit.PlanCovariance[static_cast<size_t>(a * 3 + b)] = rigidCov(a, b);

    // What is left over a metre at a time is what the noise does not explain: the tracker's drift while the
    // person walked round, a face built a little off. It is not averaged away by more points.
    std::map<std::pair<long, long>, std::pair<double, int>> cells;
    for (const auto& [q, r] : best.Matched) {
        auto& cell = cells[{std::lround(q.X), std::lround(q.Z)}];
        cell.first += r;
        ++cell.second;
    }
    double misfit = 0;
    int used = 0;
    for (const auto& [key, cell] : cells) {
        if (cell.second < 8) continue;
        const double mean = cell.first / cell.second;
        misfit += std::max(0.0, mean * mean - best.Sigma * best.Sigma / cell.second);
        ++used;
    }
    fit.MisfitM = used ? std::sqrt(misfit / used) : best.Sigma;

    // Sill plates on a foundation that stands out from them: the depth's noise carries some of the
    // foundation's points up among the plate's 48 mm, and those pull the plates towards it by about their
    // share times the step. All round the house that reads as scale; seen on two sides it moves the house.
    if (bestStage.FromLevel) {
        const double underside = target.BaseY() + bestStage.Ty;
        std::vector<double> under, plates;
        for (const Upright& p : pts) {
            double r = 0;
            const bool foundation = p.Y < underside - PlateBandBelowM && p.Y >= underside - FoundationBandM;
            if (!foundation && !bestStage.In(p)) continue;
            const int k = bestStage.Grid->Nearest(best.Pose.Model(p.P), Turn(-best.Pose.Th, p.N), 0.15);
            if (k < 0) continue;
            const ScanTarget::Sample& s = bestStage.Target->Upright()[static_cast<size_t>(k)];
            r = Dot(Turn(best.Pose.Th, {s.Normal.X(), s.Normal.Z()}),
                    p.P - best.Pose.World({s.At.X(), s.At.Z()}));
            (foundation ? under : plates).push_back(r);
        }
        if (under.size() >= MinUpright && plates.size() >= MinUpright) {
            const double platesAt = Median(plates), step = Median(under) - platesAt;
            size_t nearer = 0;
            for (double r : plates)
                if ((r - platesAt) * step > 0 && std::abs(r - platesAt) > std::abs(step) / 2) ++nearer;
            fit.LeanM = std::abs(step) * static_cast<double>(nearer) / static_cast<double>(plates.size());
        }
    }

    const Eigen::Vector4d pose = rigid(at);
    fit.PivotModel = P3(pivot.X, target.BaseY(), pivot.Z);

    // The height: from the tops of the sill plates where the scan saw them, else the model's foot on the
    // ground.
    const Tops& top = topsOf[bestAt];
    double ty = bestStage.FromLevel ? bestStage.Ty : lowestTy;
    std::vector<double> groundSpread;
    for (const ScanPoint& sp : points)
        if (sp.Normal.Y() > UpMinNy && std::abs(sp.At.Y() - *ground) < 0.05)
            groundSpread.push_back(std::abs(sp.At.Y() - *ground));
    double heightSigma =
        std::hypot(1.4826 * Median(groundSpread) /
                       std::sqrt(static_cast<double>(std::max<size_t>(groundSpread.size(), 1))),
                   0.003);
    if (top.Found && top.Ty > lowestTy + 0.02) {
        ty = top.Ty;
        std::vector<double> dev;
        for (double h : top.Heights)
            dev.push_back(std::abs(h - ty));
        heightSigma =
            std::hypot(1.4826 * Median(dev) / std::sqrt(static_cast<double>(top.Heights.size())), 0.003);
        fit.HeightFromTops = true;
    }
    fit.HeightSigmaM = heightSigma;
    fit.Pose.YawRad = std::remainder(pose(0), 2 * Pi);
    fit.Pose.Translation = P3(pose(1), ty, pose(2));
    fit.Pose.BaselineM = std::hypot(target.MaxX() - target.MinX(), target.MaxZ() - target.MinZ());
    fit.SpanM = std::min(target.MaxX() - target.MinX(), target.MaxZ() - target.MinZ());
    if (halfTurn) {
        const Pose2& q = found[*halfTurn].Reg.Pose;
        const Eigen::Vector4d other = rigid(Eigen::Vector4d(q.Th, q.T.X, q.T.Z, q.S));
        core::Fit turned = fit.Pose;
        turned.YawRad = std::remainder(other(0), 2 * Pi);
        turned.Translation = P3(other(1), ty, other(2));
        fit.HalfTurn = turned;
    }

    // A pose that the faces seen do not hold (a long straight run with a stub round the corner) is refused
    // as one side.
    for (const P3& corner : target.Corners())
        if (fit.SigmaMAt(corner) > MaxCornerSigmaM) return Refuse(ScanVerdict::OneSide, OneSideText);
    return {ScanVerdict::Found, {}, fit};
}

}  // namespace tommerly::core
