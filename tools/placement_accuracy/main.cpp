// Places the bundled house again and again on the simulated site, each time with its own seed: the house
// stands at a random pose with a few parts built off, a person walks to the real corner the app asks for
// first (where the outer faces of the walls meet, as the person sees it), aims and sets it, walks round the
// house to the diagonally opposite corner and sets that. After each placement every element's designed
// centre is compared with where the app put it; the report gives the share of elements whose true error lies
// within the placement controller's own estimate (ConfidenceMmAt), with the median and 95th percentile of
// true error / estimate, once for each scale error of the simulated tracking.
//
// With `--method scan` the person instead starts a scan of the house's foot and walks along its sill plates,
// about a metre out, looking at them, until the app has found the house, and accepts it; `--site sill-plates`
// stands the house at sill-plate stage on its foundation instead of built in full.
//
//   placement_accuracy [--runs N] [--seed S] [--scale-errors P,P,...] [--method taps|scan|both]
//                      [--site house|sill-plates|both] [--assets DIR] [--verbose]
//
// With --verbose and SCAN_DUMP=DIR a scanning run writes DIR/target.txt (the target's samples and the fit)
// and DIR/points.txt (the scan's points in the model's axes by the truth), to look at per face.
//
// Scale errors are per cent (default 0,0.25,0.5,1); the program fails when fewer than 95 % of the elements
// lie within the estimate with the first of them, or (scanning) when fewer than 95 % of the runs place.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/model/element_bundle.h"
#include "app/placement/placement_controller.h"
#include "app/placement/placement_flow.h"
#include "app/placement/scan_flow.h"
#include "app/placement/scan_target_builder.h"
#include "app/placement/sill_plate_site.h"
#include "app/shell/app_root.h"
#include "app/shell/scene_bootstrap.h"
#include "app/work/model_loader.h"
#include "core/model/element_index.h"
#include "engine/ar/simulated_ar_device.h"
#include "engine/ar/site_stage.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

using namespace tommerly;
using Step = app::PlacementFlow::Step;

namespace {

enum class Method { Taps, Scan };
enum class SiteKind { House, SillPlates };

const char* Name(Method m) {
    return m == Method::Taps ? "two taps" : "scanning";
}
const char* Name(SiteKind k) {
    return k == SiteKind::House ? "house" : "sill plates";
}

struct Options {
    int Runs = 200;
    std::vector<Method> Methods{Method::Taps};
    std::vector<SiteKind> Sites{SiteKind::House};
    uint64_t Seed = 1;
    std::vector<float> ScaleErrorsPercent{0, 0.25f, 0.5f, 1};
    std::string Assets = TOMMERLY_ASSETS_DIR;
    bool Verbose = false;
};

struct Sample {
    float ErrorMm;
    float PredictedMm;
    bool Within() const { return ErrorMm <= PredictedMm; }
};

struct RunResult {
    bool Placed = false;
    int Refusals = 0;    // second corners the controller refused and the person set again
    int Restarts = 0;    // times the person started again from the first corner
    double Seconds = 0;  // simulated, from the person's first step to the model placed
    std::string Trouble;
    std::vector<Sample> Elements;  // every element's designed centre
    std::vector<Sample> Corners;   // the building's corners at the foot and at the eaves
};

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// One person on one site with one phone, placing the house.
class Run {
  public:
    Run(const std::vector<uint8_t>& glb, uint64_t seed, float scaleError, SiteKind site,
        const std::string& assets, const std::string& data)
        : _device(_platform, seed),
          _rng(seed * 7919 + 17),
          _footWithinM(site == SiteKind::SillPlates ? app::SillPlateSite::FoundationM + 0.01f : 0.01f) {
        _device.ScaleError = scaleError;
        _platform.Log.SetPrinting(false);
        _platform.PackageFolder = assets;
        _platform.DataFolder = data;
        _platform.Ar = &_device;
        // Background work runs between frames, so a seed gives the same run however busy the machine is.
        _platform.Tasks.SetMode(engine::TaskRunner::Mode::Stepped);
        _listening = _platform.Log.Listen([this](const std::string& m, const std::string&, engine::LogLevel) {
            if (m.starts_with("[plassering] avvist: ")) _refusal = m;
        });
        std::uniform_real_distribution<float> yaw(0, 360), at(-10, 10);
        const engine::Pose pose{{at(_rng), 0, at(_rng)},
                                glm::angleAxis(glm::radians(yaw(_rng)), glm::vec3(0, 1, 0))};
        std::string error;
        _house = _device.Site().AddModel(glb, pose, app::ElementBundle::FileUnitsToMetres, true, error);
        if (_house < 0) throw std::runtime_error("the model could not be put on the site: " + error);
        _device.Site().DisplaceRandomNodes(_house, 4, 0.003f, 0.03f, _rng);
        if (site == SiteKind::SillPlates)
            engine::SiteStage::BuildUpTo(_device.Site(), _house, app::SillPlateSite::PlateTopM,
                                         app::SillPlateSite::FoundationM);
        // The phone waits until the app has loaded, so that a seed gives the same run however long the model
        // takes to parse.
        _device.HoldState(engine::ArSessionState::Ready);
        _world = std::make_unique<engine::World>(_platform);
        app::SceneBootstrap::Boot(*_world);
        _app = _world->FindComponent<app::AppRoot>(true);
        _flow = _world->FindComponent<app::PlacementFlow>(true);
        _placement = _world->FindComponent<app::PlacementController>(true);
        _app->Failed.Add([this](const std::string&) { _failed = true; });
    }
    ~Run() {
        _world.reset();
        _platform.Ar = nullptr;
    }

    RunResult Go(Method method) {
        RunResult r;
        for (int i = 0; i < 20000 && _flow->Current() == Step::NotReady && !_failed; ++i)
            Frame();
        if (_flow->Current() != Step::FirstCorner) {
            r.Trouble = "the model did not load: " + _app->Stage();
            return r;
        }
        _device.ReleaseState();
        // The person goes to the real corners the app means, whatever points it chose for them.
        const std::optional<glm::vec3> seenA = VisibleCorner(_flow->ModelPointA()),
                                       seenB = VisibleCorner(_flow->ModelPointB());
        if (!seenA || !seenB) {
            r.Trouble = "the house has no corners on the ground";
            return r;
        }
        const glm::vec3 a = *seenA, b = *seenB;
        const double start = _device.Seconds();
        if (method == Method::Scan) {
            if (!Scan(a, r)) return r;
            r.Seconds = _device.Seconds() - start;
            Evaluate(a, b, r);
            return r;
        }
        const glm::vec3 between(b.x, 0, a.z);  // the corner passed on the way round
        _device.Holder().StandAt(OnSite(Outside(a)));
        _device.Holder().Face(0, 40);
        Until([&] { return !_device.Planes().empty(); }, 600);
        // Refused three times over, the person starts again from the first corner, once.
        for (int round = 0; round < 2 && _flow->Current() != Step::Placed; ++round) {
            if (round > 0) {
                ++r.Restarts;
                _flow->Restart();
                WalkTo(Outside(between));
                WalkTo(Outside(a));
            }
            AimAndSet(a);
            if (_flow->Current() != Step::SecondCorner) continue;
            WalkTo(Outside(between));
            WalkTo(Outside(b));
            for (int attempt = 0; attempt < 3 && _flow->Current() == Step::SecondCorner; ++attempt) {
                if (attempt > 0) ++r.Refusals;
                AimAndSet(b);
            }
        }
        if (_flow->Current() != Step::Placed) {
            r.Trouble = _refusal.empty() ? "never placed" : _refusal;
            return r;
        }
        r.Seconds = _device.Seconds() - start;
        Evaluate(a, b, r);
        return r;
    }

  private:
    void Evaluate(glm::vec3 a, glm::vec3 b, RunResult& r) {
        r.Placed = true;
        float eaves = 0;
        for (const core::ElementPtr& e : _app->Bundle()->Index()->All()) {
            if (e->CentreMm.size() < 3) continue;
            if (e->Kind == "wall" && e->MaxMm.size() >= 2)
                eaves = std::max(eaves, static_cast<float>(e->MaxMm[1] / 1000));
            r.Elements.push_back(
                Measure(app::ElementBundle::FileMmToMetres(e->CentreMm[0], e->CentreMm[1], e->CentreMm[2])));
        }
        for (float y : {a.y, eaves})
            for (glm::vec3 c : {a, b, glm::vec3(a.x, 0, b.z), glm::vec3(b.x, 0, a.z)})
                r.Corners.push_back(Measure({c.x, y, c.z}));
    }

    // The person starts a scan at the corner they stand by and walks round the house a metre or so out,
    // looking at the sill plates a little ahead, until the app has found the house; then accepts it.
    bool Scan(glm::vec3 nearCorner, RunResult& r) {
        auto* scan = _world->FindComponent<app::ScanFlow>(true);
        const auto f = _device.Site().GroundFootprint(_house, _footWithinM);
        if (!scan || !f) {
            r.Trouble = "no scan flow or no footprint";
            return false;
        }
        const std::vector<glm::vec2> corners{
            {f->Min.x, f->Min.y}, {f->Max.x, f->Min.y}, {f->Max.x, f->Max.y}, {f->Min.x, f->Max.y}};
        const glm::vec2 centre = (f->Min + f->Max) * 0.5f;
        std::uniform_real_distribution<float> out(0.9f, 1.4f);
        std::vector<glm::vec2> path;
        for (glm::vec2 c : corners)
            path.push_back(c + glm::sign(c - centre) * out(_rng));
        size_t at = 0;
        for (size_t i = 1; i < corners.size(); ++i)
            if (glm::length(corners[i] - glm::vec2(nearCorner.x, nearCorner.z)) <
                glm::length(corners[at] - glm::vec2(nearCorner.x, nearCorner.z)))
                at = i;
        auto site = [&](glm::vec2 m, float y = 0) { return OnSite({m.x, y, m.y}); };
        _device.Holder().StandAt(site(path[at]));
        _device.Holder().LookAt(site(corners[(at + 1) % 4], 0.05f));
        Until([] { return false; }, 30);
        if (!scan->Begin()) {
            r.Trouble = "the scan did not start";
            return false;
        }
        // A loop and a half at most.
        for (size_t leg = 0; leg < 6 && scan->Current() == app::ScanFlow::State::Scanning; ++leg) {
            const size_t from = (at + leg) % 4, to = (at + leg + 1) % 4;
            const glm::vec2 a = corners[from], b = corners[to];
            const float len = glm::length(b - a);
            const glm::vec2 dir = (b - a) / len;
            _device.Holder().WalkTo(site(path[to]), 0.8f);
            Until(
                [&] {
                    const glm::vec3 feet =
                        _device.Site().Model(_house).OnSite.Inverse().Apply(_device.Holder().Feet());
                    const float along =
                        std::clamp(glm::dot(glm::vec2(feet.x, feet.z) - a, dir) + 1.2f, 0.0f, len);
                    _device.Holder().LookAt(site(a + dir * along, 0.05f));
                    return !_device.Holder().Walking() || scan->Current() != app::ScanFlow::State::Scanning;
                },
                3600);
        }
        if (scan->Current() != app::ScanFlow::State::Found) {
            r.Trouble = scan->Last() ? scan->Last()->TextNo : "no fit was tried";
            scan->Stop();
            return false;
        }
        if (_verbose) {
            const core::ScanFit& fit = *scan->Last()->Fit;
            const glm::vec3 truth = _device.SiteToSessionPoint(OnSite({0, 0, 0}));
            const glm::vec3 tx = _device.SiteToSessionPoint(OnSite({1, 0, 0})) - truth;
            std::printf("  truth yaw %.2f°; model x runs to %.3f, %.3f; fit puts it to %s\n",
                        glm::degrees(std::atan2(-tx.z, tx.x)), tx.x, tx.z,
                        (fit.Pose.Apply({1, 0, 0}) - fit.Pose.Apply({0, 0, 0})).Text().c_str());
            if (std::getenv("SCAN_DEBUG")) {
                const core::ScanTarget target = app::ScanTargetBuilder::FromModel(*_placement->Model);
                std::printf("  target x %.3f..%.3f z %.3f..%.3f, %zu upright, %zu tops, base %.3f\n",
                            target.MinX(), target.MaxX(), target.MinZ(), target.MaxZ(),
                            target.Upright().size(), target.Tops().size(), target.BaseY());
                const double yaw = std::atan2(-tx.z, tx.x), c = std::cos(yaw), sn = std::sin(yaw);
                int n = 0, near = 0, agree = 0;
                for (const core::ScanPoint& p : scan->Collector().Points()) {
                    if (std::abs(p.Normal.Y()) > 0.35 || p.At.Y() < fit.GroundY + 0.05 ||
                        p.At.Y() > fit.GroundY + 1.5)
                        continue;
                    const double wx = p.At.X() - truth.x, wz = p.At.Z() - truth.z;
                    const double mx = wx * c - wz * sn, mz = wz * c + wx * sn;
                    const double nx = p.Normal.X() * c - p.Normal.Z() * sn,
                                 nz = p.Normal.Z() * c + p.Normal.X() * sn;
                    double best = 1e9, dot = 0;
                    for (const auto& t : target.Upright()) {
                        const double d = std::hypot(t.At.X() - mx, t.At.Z() - mz);
                        if (d < best) {
                            best = d;
                            dot =
                                (t.Normal.X() * nx + t.Normal.Z() * nz) / std::max(1e-9, std::hypot(nx, nz));
                        }
                    }
                    ++n;
                    if (best < 0.03) {
                        ++near;
                        if (dot > 0.7) ++agree;
                    }
                    if (n % 500 == 0)
                        std::printf("    m (%.3f, %.3f) n (%.2f, %.2f) nearest %.3f dot %.2f\n", mx, mz, nx,
                                    nz, best, dot);
                }
                std::printf("  truth pose: %d upright points, %d within 3 cm, %d of those agree\n", n, near,
                            agree);
            }
            if (const char* dump = std::getenv("SCAN_DUMP")) {
                const core::ScanTarget target = app::ScanTargetBuilder::FromModel(*_placement->Model);
                std::ofstream t(std::string(dump) + "/target.txt"), q(std::string(dump) + "/points.txt");
                for (const auto& u : target.Upright())
                    t << "u " << u.At.X() << ' ' << u.At.Y() << ' ' << u.At.Z() << ' ' << u.Normal.X() << ' '
                      << u.Normal.Z() << '\n';
                t << "base " << target.BaseY() << ' '
                  << (target.FootStage() ? target.FootStage()->Tops().size() : 0) << '\n';
                if (const core::ScanTarget* foot = target.FootStage())
                    for (const auto& u : foot->Upright())
                        t << "f " << u.At.X() << ' ' << u.At.Y() << ' ' << u.At.Z() << ' ' << u.Normal.X()
                          << ' ' << u.Normal.Z() << '\n';
                for (const auto& u : target.Tops())
                    t << "t " << u.At.X() << ' ' << u.At.Y() << ' ' << u.At.Z() << '\n';
                const engine::Pose toModel = _device.Site().Model(_house).OnSite.Inverse();
                for (const core::ScanPoint& p : scan->Collector().Points()) {
                    const glm::vec3 w(p.At.X(), p.At.Y(), p.At.Z()),
                        n(p.Normal.X(), p.Normal.Y(), p.Normal.Z());
                    const glm::vec3 m = toModel.Apply(_device.SessionToSitePoint(w));
                    const glm::vec3 mn = toModel.Rotation * n;
                    q << m.x << ' ' << m.y << ' ' << m.z << ' ' << mn.x << ' ' << mn.y << ' ' << mn.z << '\n';
                }
                const core::P3 o = fit.Pose.Apply({0, 0, 0});
                const glm::vec3 fo = toModel.Apply(_device.SessionToSitePoint({o.X(), o.Y(), o.Z()}));
                const core::P3 ox = fit.Pose.Apply({1, 0, 0});
                const glm::vec3 fx = toModel.Apply(_device.SessionToSitePoint({ox.X(), ox.Y(), ox.Z()}));
                t << "fit " << fo.x << ' ' << fo.y << ' ' << fo.z << ' ' << fx.x - fo.x << ' ' << fx.z - fo.z
                  << ' ' << fit.ScaleShare << ' ' << fit.PivotModel.X() << ' ' << fit.PivotModel.Z() << '\n';
            }
            const core::P3 placed = fit.Pose.Apply({0, 0, 0});
            std::printf(
                "  scan: yaw %.2f°, origin at %s (truth %.3f, %.3f, %.3f), %d of %d points matched, "
                "second best %.2f, noise %.1f mm, misfit %.1f mm, scale %.3f %%, height from %s\n",
                fit.Pose.YawDeg(), placed.Text().c_str(), truth.x, truth.y, truth.z, fit.Inliers, fit.Points,
                fit.SecondBestShare, fit.NoiseM * 1000, fit.MisfitM * 1000, fit.ScaleShare * 100,
                fit.HeightFromTops ? "the plates' tops" : "the ground");
        }
        scan->Accept();
        Until([] { return false; }, 2);
        if (_verbose && _placement->CurrentScan()) {
            const core::ScanFit& fit = *_placement->CurrentScan();
            const core::P3& m = fit.PivotModel;
            const double plan = std::sqrt(std::max(0.0, fit.PlanCovariance[4] + fit.PlanCovariance[8]));
            const Sample at =
                Measure({static_cast<float>(m.X()), static_cast<float>(m.Y()), static_cast<float>(m.Z())});
            std::printf(
                "  at the pivot: shift sd %.1f mm, height sd %.1f mm, scale %.3f ± %.3f %%, misfit %.1f "
                "mm, walked %.0f m, sd %.1f mm; true error %.1f mm, estimate %.1f mm\n",
                plan * 1000, fit.HeightSigmaM * 1000, fit.ScaleShare * 100, fit.ScaleSigma * 100,
                fit.MisfitM * 1000, fit.WalkedM, fit.SigmaMAt(m) * 1000, at.ErrorMm, at.PredictedMm);
        }
        // Where the foot fits both ways, the person sees whether the house stands the wrong way round (its
        // corners metres off) and turns it.
        if (scan->HalfTurnOpen() && Measure(glm::vec3(0)).ErrorMm > 300) {
            ++r.Refusals;
            scan->TurnHalf();
            Until([] { return false; }, 2);
        }
        return _placement->CurrentScan().has_value();
    }

    // The corner of the house that a person sees nearest to a model point: where the outer faces of its walls
    // meet the ground as it was built, in model metres.
    std::optional<glm::vec3> VisibleCorner(glm::vec3 meant) const {
        const auto f = _device.Site().GroundFootprint(_house, _footWithinM);
        if (!f) return std::nullopt;
        std::optional<glm::vec3> best;
        for (float x : {f->Min.x, f->Max.x})
            for (float z : {f->Min.y, f->Max.y})
                if (!best || glm::length(glm::vec2(x - meant.x, z - meant.z)) <
                                 glm::length(glm::vec2(best->x - meant.x, best->z - meant.z)))
                    best = glm::vec3(x, 0, z);
        return best;
    }
    // The placement's own error at a model point: against where the drawing puts it on the site (not where a
    // part was built off), in the session's frame of this moment.
    Sample Measure(glm::vec3 modelMetres) const {
        const glm::vec3 placed = _app->ModelRoot()->GetTransform().TransformPoint(
            modelMetres / app::ElementBundle::FileUnitsToMetres);
        const glm::vec3 truth =
            _device.SiteToSessionPoint(_device.Site().ModelPointToSite(_house, modelMetres));
        return {1000 * glm::length(placed - truth), _placement->ConfidenceMmAt(placed)};
    }

    template <class F>
    bool Until(F done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    void Frame() {
        _world->Step(1.0f / 60);
        _platform.Input.EndFrame();
        _platform.Tasks.RunPending();
    }
    glm::vec3 OnSite(glm::vec3 m) const { return _device.Site().ModelPointToSite(_house, m); }
    // Somewhere 0.8 to 1.6 m out from a corner, within 30° of the diagonal.
    glm::vec3 Outside(glm::vec3 corner) {
        glm::vec3 out = corner - _placement->FootprintCentreLocal;
        out.y = 0;
        std::uniform_real_distribution<float> distance(0.8f, 1.6f), turn(-30, 30);
        out = glm::angleAxis(glm::radians(turn(_rng)), glm::vec3(0, 1, 0)) * glm::normalize(out);
        return corner + out * distance(_rng);
    }
    void WalkTo(glm::vec3 m) {
        _device.Holder().LookAt(OnSite(_placement->FootprintCentreLocal));
        _device.Holder().WalkTo(OnSite(m));
        Until([&] { return !_device.Holder().Walking(); }, 3600);
    }
    // A person arriving at a corner looks along both walls at the ground for a moment, then aims at the
    // corner and sets it; when the phone found no plane there (a guessed point), they aim again.
    void AimAndSet(glm::vec3 corner) {
        const glm::vec3 c = _placement->FootprintCentreLocal;
        const glm::vec3 alongX(c.x > corner.x ? 2.0f : -2.0f, 0, 0),
            alongZ(0, 0, c.z > corner.z ? 2.0f : -2.0f);
        for (int attempt = 0; attempt < 3; ++attempt) {
            for (int k = 0; k <= 20; ++k) {
                const float t = static_cast<float>(k) / 20;
                _device.Holder().LookAt(OnSite(corner + alongX * (1 - t) + alongZ * t));
                Until([] { return false; }, 3);
            }
            _device.Holder().AimAt(OnSite(corner), _device.Random());
            Until([] { return false; }, 30);
            _flow->MarkCorner();
            if (!_flow->LastPointWasGuessed()) break;
            _flow->AimAgain();
        }
        _flow->MarkCorner();
    }

  public:
    bool _verbose = false;

  private:
    engine::Platform _platform;
    engine::Subscription _listening;
    std::string _refusal;
    engine::SimulatedArDevice _device;
    std::mt19937_64 _rng;
    float _footWithinM;  // how high the house's foot stands above the ground
    int _house = -1;
    bool _failed = false;
    std::unique_ptr<engine::World> _world;
    app::AppRoot* _app = nullptr;
    app::PlacementFlow* _flow = nullptr;
    app::PlacementController* _placement = nullptr;
};

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--runs") {
            const char* v = value();
            if (!v || (o.Runs = std::atoi(v)) <= 0) return false;
        } else if (a == "--seed") {
            const char* v = value();
            if (!v) return false;
            o.Seed = std::strtoull(v, nullptr, 10);
        } else if (a == "--scale-errors") {
            const char* v = value();
            if (!v) return false;
            o.ScaleErrorsPercent.clear();
            std::istringstream list(v);
            for (std::string item; std::getline(list, item, ',');) {
                char* end = nullptr;
                const float p = std::strtof(item.c_str(), &end);
                if (item.empty() || *end != '\0' || !(p > -100)) return false;
                o.ScaleErrorsPercent.push_back(p);
            }
            if (o.ScaleErrorsPercent.empty()) return false;
        } else if (a == "--method" || a == "--site") {
            const char* v = value();
            if (!v) return false;
            const std::string w = v;
            if (a == "--method") {
                if (w == "taps")
                    o.Methods = {Method::Taps};
                else if (w == "scan")
                    o.Methods = {Method::Scan};
                else if (w == "both")
                    o.Methods = {Method::Taps, Method::Scan};
                else
                    return false;
            } else {
                if (w == "house")
                    o.Sites = {SiteKind::House};
                else if (w == "sill-plates")
                    o.Sites = {SiteKind::SillPlates};
                else if (w == "both")
                    o.Sites = {SiteKind::House, SiteKind::SillPlates};
                else
                    return false;
            }
        } else if (a == "--assets") {
            const char* v = value();
            if (!v) return false;
            o.Assets = v;
        } else if (a == "--verbose") {
            o.Verbose = true;
        } else {
            return false;
        }
    }
    return true;
}

float Percentile(std::vector<float> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(
        std::min<double>(static_cast<double>(v.size()) - 1, p * static_cast<double>(v.size())))];
}

// The figures of one scale error over all runs.
struct Row {
    Method How = Method::Taps;
    SiteKind Where = SiteKind::House;
    float ScaleErrorPercent = 0;
    std::vector<float> Seconds, ElementErrors, CornerErrors, CornerRatios;
    int Placed = 0, Refusals = 0, Restarts = 0;
    int ElementsWithin = 0, Elements = 0, CornersWithin = 0, Corners = 0;
    std::vector<float> Ratios;  // every element's true error / estimate
};

double Share(int n, int of) {
    return of ? 100.0 * n / of : 0.0;
}

// False when a run could not be made at all (the model could not be put on the site).
bool Study(const Options& o, const std::vector<uint8_t>& glb, const std::string& data, Row& row) {
    for (int i = 0; i < o.Runs; ++i) {
        const uint64_t seed = o.Seed + static_cast<uint64_t>(i);
        RunResult r;
        try {
            Run run(glb, seed, row.ScaleErrorPercent / 100, row.Where, o.Assets, data);
            run._verbose = o.Verbose;
            r = run.Go(row.How);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "placement_accuracy: %s\n", e.what());
            return false;
        }
        row.Refusals += r.Refusals;
        row.Restarts += r.Restarts;
        if (!r.Placed) {
            if (o.Verbose)
                std::printf("%s, %s, scale %+.2f %%, seed %llu: not placed (%s)\n", Name(row.How),
                            Name(row.Where), row.ScaleErrorPercent, static_cast<unsigned long long>(seed),
                            r.Trouble.c_str());
            continue;
        }
        ++row.Placed;
        row.Seconds.push_back(static_cast<float>(r.Seconds));
        for (const Sample& e : r.Elements)
            row.ElementErrors.push_back(e.ErrorMm);
        for (const Sample& c : r.Corners) {
            row.CornerErrors.push_back(c.ErrorMm);
            row.CornerRatios.push_back(c.PredictedMm > 0 ? c.ErrorMm / c.PredictedMm : 0);
        }
        const auto in =
            std::count_if(r.Elements.begin(), r.Elements.end(), [](const Sample& s) { return s.Within(); });
        const auto cornersIn =
            std::count_if(r.Corners.begin(), r.Corners.end(), [](const Sample& s) { return s.Within(); });
        for (const Sample& s : r.Elements)
            row.Ratios.push_back(s.PredictedMm > 0 ? s.ErrorMm / s.PredictedMm : 0);
        row.ElementsWithin += static_cast<int>(in);
        row.Elements += static_cast<int>(r.Elements.size());
        row.CornersWithin += static_cast<int>(cornersIn);
        row.Corners += static_cast<int>(r.Corners.size());
        if (!o.Verbose) continue;
        for (size_t k = 0; k < r.Corners.size(); ++k)
            if (!r.Corners[k].Within())
                std::printf("  corner %zu: %.0f mm, estimate %.0f mm\n", k, r.Corners[k].ErrorMm,
                            r.Corners[k].PredictedMm);
        std::printf(
            "scale %+.2f %%, seed %llu: %ld of %zu elements and %ld of %zu corners within the estimate\n",
            row.ScaleErrorPercent, static_cast<unsigned long long>(seed), static_cast<long>(in),
            r.Elements.size(), static_cast<long>(cornersIn), r.Corners.size());
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) {
        std::fputs(
            "usage: placement_accuracy [--runs N] [--seed S] [--scale-errors P,P,...] [--method "
            "taps|scan|both]\n"
            "                          [--site house|sill-plates|both] [--assets DIR] [--verbose]\n",
            stderr);
        return 2;
    }
    const std::vector<uint8_t> glb = ReadFile(o.Assets + "/model.glb");
    if (glb.empty()) {
        std::fprintf(stderr, "placement_accuracy: cannot read %s/model.glb\n", o.Assets.c_str());
        return 1;
    }
    std::error_code ec;
    const auto data =
        std::filesystem::temp_directory_path() / fmt::format("placement_accuracy_{}", ::getpid());
    std::filesystem::create_directories(data, ec);

    std::vector<Row> rows;
    for (SiteKind where : o.Sites) {
        for (float percent : o.ScaleErrorsPercent) {
            for (Method how : o.Methods) {
                Row row;
                row.How = how;
                row.Where = where;
                row.ScaleErrorPercent = percent;
                if (!Study(o, glb, data.string(), row)) {
                    std::filesystem::remove_all(data, ec);
                    return 1;
                }
                rows.push_back(std::move(row));
            }
        }
    }
    std::filesystem::remove_all(data, ec);

    std::printf(
        "%d runs a row from seed %llu; two taps: the person aims at the corners where the walls' outer faces "
        "meet; scanning: the person walks along the sill plates looking at them\n",
        o.Runs, static_cast<unsigned long long>(o.Seed));
    std::printf("%-12s %-9s %-6s %-8s %-7s %-15s %-15s %-9s %-9s %-7s %-7s %s\n", "site", "method", "scale",
                "placed", "time s", "elements mm", "corners mm", "el. in", "co. in", "el. t/e", "co. t/e",
                "refusals/restarts");
    for (const Row& r : rows) {
        std::printf(
            "%-12s %-9s %-6s %-8s %-7.0f %-15s %-15s %-9s %-9s %-7.2f %-7.2f %d/%d\n", Name(r.Where),
            Name(r.How), fmt::format("{:g} %", r.ScaleErrorPercent).c_str(),
            fmt::format("{}/{}", r.Placed, o.Runs).c_str(), Percentile(r.Seconds, 0.5),
            fmt::format("{:.0f} / {:.0f}", Percentile(r.ElementErrors, 0.5),
                        Percentile(r.ElementErrors, 0.95))
                .c_str(),
            fmt::format("{:.0f} / {:.0f}", Percentile(r.CornerErrors, 0.5), Percentile(r.CornerErrors, 0.95))
                .c_str(),
            fmt::format("{:.1f} %", Share(r.ElementsWithin, r.Elements)).c_str(),
            fmt::format("{:.1f} %", Share(r.CornersWithin, r.Corners)).c_str(), Percentile(r.Ratios, 0.5),
            Percentile(r.CornerRatios, 0.5), r.Refusals, r.Restarts);
    }
    std::printf(
        "(time: median simulated seconds from the first step to placed; elements and corners: median / 95th "
        "percentile of the true error; in: share within ConfidenceMmAt; t/e: median true error / estimate; "
        "refusals: second corners set again; restarts: fresh starts from the first corner)\n");
    // The goals, with the first scale error: two taps keep 95 % of the elements within the estimate;
    // scanning also places 95 % of the runs.
    bool good = true;
    for (const Row& r : rows) {
        if (r.ScaleErrorPercent != o.ScaleErrorsPercent.front()) continue;
        good = good && r.Elements && r.ElementsWithin * 100 >= r.Elements * 95;
        if (r.How == Method::Scan) good = good && r.Placed * 100 >= o.Runs * 95;
    }
    return good ? 0 : 3;
}
