// Places the bundled house again and again on the simulated site, each time with its own seed: the house
// stands at a random pose with a few parts built off, a person walks to the real corner the app asks for
// first (where the outer faces of the walls meet, as the person sees it), aims and sets it, walks round the
// house to the diagonally opposite corner and sets that. After each placement every element's designed
// centre is compared with where the app put it; the report gives the share of elements whose true error lies
// within the placement controller's own estimate (ConfidenceMmAt), with the median and 95th percentile of
// true error / estimate, once for each scale error of the simulated tracking.
//
//   placement_accuracy [--runs N] [--seed S] [--scale-errors P,P,...] [--assets DIR] [--verbose]
//
// Scale errors are per cent (default 0,0.25,0.5,1); the program fails when fewer than 95 % of the elements
// lie within the estimate with the first of them.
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
#include "app/shell/app_root.h"
#include "app/shell/scene_bootstrap.h"
#include "app/work/model_loader.h"
#include "core/model/element_index.h"
#include "engine/ar/simulated_ar_device.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

using namespace tommerly;
using Step = app::PlacementFlow::Step;

namespace {

struct Options {
    int Runs = 200;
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
    int Refusals = 0;  // second corners the controller refused and the person set again
    int Restarts = 0;  // times the person started again from the first corner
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
    Run(const std::vector<uint8_t>& glb, uint64_t seed, float scaleError, const std::string& assets,
        const std::string& data)
        : _device(_platform, seed), _rng(seed * 7919 + 17) {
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

    RunResult Go() {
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
        return r;
    }

  private:
    // The corner of the house that a person sees nearest to a model point: where the outer faces of its walls
    // meet the ground as it was built, in model metres.
    std::optional<glm::vec3> VisibleCorner(glm::vec3 meant) const {
        const auto f = _device.Site().GroundFootprint(_house, 0.01f);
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

    engine::Platform _platform;
    engine::Subscription _listening;
    std::string _refusal;
    engine::SimulatedArDevice _device;
    std::mt19937_64 _rng;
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
    float ScaleErrorPercent = 0;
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
            r = Run(glb, seed, row.ScaleErrorPercent / 100, o.Assets, data).Go();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "placement_accuracy: %s\n", e.what());
            return false;
        }
        row.Refusals += r.Refusals;
        row.Restarts += r.Restarts;
        if (!r.Placed) {
            if (o.Verbose)
                std::printf("scale %+.2f %%, seed %llu: not placed (%s)\n", row.ScaleErrorPercent,
                            static_cast<unsigned long long>(seed), r.Trouble.c_str());
            continue;
        }
        ++row.Placed;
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
            "usage: placement_accuracy [--runs N] [--seed S] [--scale-errors P,P,...] [--assets DIR] "
            "[--verbose]\n",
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
    for (float percent : o.ScaleErrorsPercent) {
        Row row;
        row.ScaleErrorPercent = percent;
        if (!Study(o, glb, data.string(), row)) {
            std::filesystem::remove_all(data, ec);
            return 1;
        }
        rows.push_back(std::move(row));
    }
    std::filesystem::remove_all(data, ec);

    std::printf(
        "%d runs a row from seed %llu; the person aims at the corners where the walls' outer faces meet\n",
        o.Runs, static_cast<unsigned long long>(o.Seed));
    std::printf("%-12s %-8s %-9s %-9s %-26s %-8s %-8s %-8s %s\n", "scale error", "placed", "refusals",
                "restarts", "elements within estimate", "median", "95th", "worst", "corners within");
    for (const Row& r : rows) {
        const std::string within = fmt::format("{}/{} = {:.2f} %", r.ElementsWithin, r.Elements,
                                               Share(r.ElementsWithin, r.Elements));
        const std::string corners =
            fmt::format("{}/{} = {:.2f} %", r.CornersWithin, r.Corners, Share(r.CornersWithin, r.Corners));
        std::printf("%-12s %-8s %-9d %-9d %-26s %-8.2f %-8.2f %-8.2f %s\n",
                    fmt::format("{:g} %", r.ScaleErrorPercent).c_str(),
                    fmt::format("{}/{}", r.Placed, o.Runs).c_str(), r.Refusals, r.Restarts, within.c_str(),
                    Percentile(r.Ratios, 0.5), Percentile(r.Ratios, 0.95), Percentile(r.Ratios, 1.0),
                    corners.c_str());
    }
    std::printf(
        "(median, 95th and worst: an element's true error / ConfidenceMmAt; refusals: second corners set "
        "again after a refusal; restarts: fresh starts from the first corner)\n");
    // The goal: at least 95 % of the elements within the estimate, with the first scale error.
    const Row& first = rows.front();
    return first.Elements && first.ElementsWithin * 100 >= first.Elements * 95 ? 0 : 3;
}
