#include "app/model/element_bundle.h"

#include "core/model/element_list_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/common/invariant_number.h"
#include "core/model/package_check.h"
#include "engine/platform/platform.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"

namespace tommerly::app {
namespace {

// The grid cell along one axis: the nearest whole number, halves to the even neighbour (the default rounding
// mode), kept inside the integer range so a wild coordinate cannot overflow.
int64_t Cell(double v) {
    // Cells are centred on multiples of 10 mm: 26 gives 2.6 and cell 3, 25 gives 2.5 and the even
    // cell 2.
    const double r = std::nearbyint(v / ElementBundle::CellMm);
    // Only NaN differs from itself; it would pass through the clamp and has no integer value to
    // cast to.
    if (!(r == r)) return 0;
    return static_cast<int64_t>(std::clamp(r, -9.0e18, 9.0e18));
}

}  // namespace

// Packs x into bits 42 to 62, y into 21 to 41 and z into 0 to 20. The mask turns cell -1 into
// 2097151, and cells 2097152 apart (about 21 km) share a key, so a lookup must also compare real
// distances.
int64_t ElementBundle::Key(double x, double y, double z) {
    constexpr int64_t Mask = 2097151;  // 21 bits per axis
    const int64_t i = Cell(x), j = Cell(y), k = Cell(z);
    return static_cast<int64_t>((static_cast<uint64_t>(i & Mask) << 42) |
                                (static_cast<uint64_t>(j & Mask) << 21) | static_cast<uint64_t>(k & Mask));
}

std::vector<core::ElementPtr> ElementBundle::Parse(std::string_view json) {
    return core::ElementListReader::Read(json);
}

void ElementBundle::Load(std::vector<core::ElementPtr> elements) {
    // The same check the service makes on import, so a version it took is one this loads.
    if (auto problem = core::PackageCheck::ElementProblem(elements)) throw std::invalid_argument(*problem);

    auto index = std::make_shared<const core::ElementIndex>(std::move(elements));
    const core::SelfCheckResult check = index->SelfCheck(1);

    _index = std::move(index);
    _grid.clear();
    _grid.reserve(_index->All().size());
    for (const auto& e : _index->All())
        _grid[Key(e->CentreMm[0], e->CentreMm[1], e->CentreMm[2])].push_back(e);

    auto& log = GetPlatform().Log;
    log.Info(fmt::format(
        "[Tommerly] {} elements, {} with a stated size, {} agree with geometry within 1 mm "
        "(worst {} mm)",
        _index->All().size(), check.Stated, check.Agreeing, core::InvariantNumber::Fixed(check.Worst, 1)));
    if (auto problem = core::PackageCheck::SizeProblem(check)) log.Warning("[Tommerly] " + *problem);
}

void ElementBundle::Candidates(double x, double y, double z,
                               std::vector<std::pair<core::ElementPtr, double>>& into) const {
    into.clear();
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz) {
                const double px = x + static_cast<float>(dx * CellMm);
                const double py = y + static_cast<float>(dy * CellMm);
                const double pz = z + static_cast<float>(dz * CellMm);
                const auto it = _grid.find(Key(px, py, pz));
                if (it == _grid.end()) continue;
                for (const auto& e : it->second) {
                    const double ex = e->CentreMm[0] - x, ey = e->CentreMm[1] - y, ez = e->CentreMm[2] - z;
                    const double d = std::sqrt(ex * ex + ey * ey + ez * ez);
                    // The cells reach further than the radius: seen from x = 0, an element at x =
                    // 14 lies in cell 1 but is dropped here. Exactly 10 mm still counts.
                    if (d <= CellMm) into.emplace_back(e, d);
                }
            }
}

std::pair<int32_t, int32_t> ElementBundle::Attach(engine::Transform& root) {
    _byTransform.clear();
    _transformById.clear();
    std::vector<engine::MeshFilter*> filters;
    root.Object().GetComponentsInChildren<engine::MeshFilter>(filters, true);

    struct Pair {
        size_t mesh;
        core::ElementPtr element;
        double distance;
    };
    std::vector<Pair> pairs;
    std::vector<engine::Transform*> meshObjects;
    std::vector<std::pair<core::ElementPtr, double>> found;
    int32_t withoutData = 0;
    for (engine::MeshFilter* f : filters) {
        // A filter without a mesh has no centre to match; it only adds to the unbound count.
        if (!f->Mesh) {
            ++withoutData;
            continue;
        }
        engine::Transform& t = f->GetTransform();
        const auto* renderer = f->Object().GetComponent<engine::MeshRenderer>();
        const glm::vec3 centre =
            renderer ? renderer->WorldBounds().Center : t.TransformPoint(f->Mesh->LocalBounds.Center);
        const size_t meshIndex = meshObjects.size();
        meshObjects.push_back(&t);
        // World coordinates are read as model units here, so the two must coincide while the model
        // is being attached.
        const glm::vec3 mm = SceneToFileMm(centre);
        if (!_index) continue;
        Candidates(mm.x, mm.y, mm.z, found);
        for (auto& [e, d] : found)
            pairs.push_back({meshIndex, e, d});
    }
    // Stable, so pairs at equal distance keep the order in which they were gathered.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair& a, const Pair& b) { return a.distance < b.distance; });

    std::vector<bool> meshBound(meshObjects.size(), false);
    int32_t bound = 0;
    // Each mesh and each id is bound once. If mesh B is 1 mm from element 7, and mesh A is 2 mm
    // from 7 and 6 mm from 8, B takes 7, A's first pair is skipped and A takes 8.
    for (const Pair& p : pairs) {
        if (meshBound[p.mesh] || _transformById.contains(p.element->Id)) continue;
        meshBound[p.mesh] = true;
        _byTransform[meshObjects[p.mesh]] = {meshObjects[p.mesh], p.element};
        _transformById[p.element->Id] = meshObjects[p.mesh];
        ++bound;
    }
    const int32_t unbound = static_cast<int32_t>(meshObjects.size()) + withoutData - bound;
    GetPlatform().Log.Info(fmt::format("[Tommerly] attached {} meshes, {} unmatched", bound, unbound));
    return {bound, unbound};
}

// An entry whose weak reference no longer matches its key is passed over and the climb goes on.
// Null when no ancestor is bound, or for a null `t`.
core::ElementPtr ElementBundle::ElementFor(const engine::Transform* t) const {
    for (; t; t = t->Parent()) {
        const auto it = _byTransform.find(t);
        if (it != _byTransform.end() && it->second.Mesh == t) return it->second.Element;
    }
    return nullptr;
}

engine::Transform* ElementBundle::TransformFor(int32_t id) const {
    const auto it = _transformById.find(id);
    return it == _transformById.end() ? nullptr : it->second.Get();
}

std::string ElementBundle::BundlePath(const std::string& file) const {
    const std::string& folder = GetPlatform().PackageFolder;
    if (folder.empty()) return file;
    return folder.back() == '/' ? folder + file : folder + "/" + file;
}

// One model unit is 100 mm and x is mirrored: (-0.5, 1, 2) becomes (50, 100, 200). FileMmToModel
// is the inverse.
glm::vec3 ElementBundle::SceneToFileMm(glm::vec3 p) {
    return {-100.0f * p.x, 100.0f * p.y, 100.0f * p.z};
}

glm::vec3 ElementBundle::FileMmToModel(double xMm, double yMm, double zMm) {
    return {static_cast<float>(xMm / -100.0), static_cast<float>(yMm / 100.0),
            static_cast<float>(zMm / 100.0)};
}

// Same mirrored x, but in metres: 1500 mm along x gives -1.5 here and -15 from FileMmToModel.
glm::vec3 ElementBundle::FileMmToMetres(double xMm, double yMm, double zMm) {
    return {static_cast<float>(xMm / -1000.0), static_cast<float>(yMm / 1000.0),
            static_cast<float>(zMm / 1000.0)};
}

}  // namespace tommerly::app
