#include "core/model/package_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "core/model/element_list_reader.h"
#include "core/model/glb_json.h"

namespace tommerly::core {
namespace {

using Json = nlohmann::json;

std::string Named(const Element& e) {
    return e.Name.empty() ? fmt::format("{}", e.Id) : fmt::format("{} ({})", e.Id, e.Name);
}

// Whether every primitive of the mesh is drawn as triangles from indices, with positions and normals.
bool TimberReady(const Json& mesh) {
    const auto primitives = mesh.find("primitives");
    if (primitives == mesh.end() || !primitives->is_array() || primitives->empty()) return false;
    for (const Json& p : *primitives) {
        if (!p.is_object()) return false;
        const auto attributes = p.find("attributes");
        if (attributes == p.end() || !attributes->is_object() || !attributes->contains("POSITION") ||
            !attributes->contains("NORMAL") || !p.contains("indices"))
            return false;
        const auto mode = p.find("mode");
        if (mode != p.end() && !(mode->is_number_integer() && mode->get<int>() == 4)) return false;
    }
    return true;
}

// A 4 × 4 transform, column-major as glTF writes it.
using Matrix = std::array<double, 16>;

Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
    return m;
}

std::array<double, 3> Numbers3(const Json& node, const char* key, std::array<double, 3> fallback) {
    const auto it = node.find(key);
    if (it == node.end() || !it->is_array() || it->size() != 3) return fallback;
    for (size_t i = 0; i < 3; ++i)
        if ((*it)[i].is_number()) fallback[i] = (*it)[i].get<double>();
    return fallback;
}

// The node's own transform: its matrix, or translation × rotation × scale.
Matrix Local(const Json& node) {
    if (const auto m = node.find("matrix"); m != node.end() && m->is_array() && m->size() == 16) {
        Matrix out{};
        for (size_t i = 0; i < 16; ++i)
            out[i] = (*m)[i].is_number() ? (*m)[i].get<double>() : 0;
        return out;
    }
    const auto t = Numbers3(node, "translation", {0, 0, 0});
    const auto s = Numbers3(node, "scale", {1, 1, 1});
    double x = 0, y = 0, z = 0, w = 1;
    if (const auto r = node.find("rotation");
        r != node.end() && r->is_array() && r->size() == 4 && (*r)[0].is_number() && (*r)[3].is_number()) {
        x = (*r)[0].get<double>(), y = (*r)[1].get<double>(), z = (*r)[2].get<double>(),
        w = (*r)[3].get<double>();
    }
    const Matrix rotation{1 - 2 * (y * y + z * z),
                          2 * (x * y + z * w),
                          2 * (x * z - y * w),
                          0,
                          2 * (x * y - z * w),
                          1 - 2 * (x * x + z * z),
                          2 * (y * z + x * w),
                          0,
                          2 * (x * z + y * w),
                          2 * (y * z - x * w),
                          1 - 2 * (x * x + y * y),
                          0,
                          0,
                          0,
                          0,
                          1};
    Matrix m = rotation;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m[c * 4 + r] *= s[static_cast<size_t>(c)];
    m[12] = t[0], m[13] = t[1], m[14] = t[2];
    return m;
}

// The centre of the mesh's bounds in the model's space, from its positions' stated extents under the
// node's transform and its parents'; absent when the mesh states none.
std::optional<std::array<double, 3>> BoundsCentre(const Json& nodes, const Json& meshes,
                                                  const Json& accessors, size_t node,
                                                  const std::vector<long>& parent) {
    Matrix world = Local(nodes[node]);
    // A loop in the hierarchy is not followed past the number of nodes.
    for (long p = parent[node], steps = 0; p >= 0 && steps < static_cast<long>(nodes.size());
         p = parent[static_cast<size_t>(p)], ++steps)
        world = Multiply(Local(nodes[static_cast<size_t>(p)]), world);
    const Json& mesh = meshes[nodes[node]["mesh"].get<size_t>()];
    const auto primitives = mesh.find("primitives");
    if (primitives == mesh.end() || !primitives->is_array()) return std::nullopt;
    std::array<double, 3> lo{HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    bool any = false;
    for (const Json& p : *primitives) {
        if (!p.is_object()) continue;
        const auto attributes = p.find("attributes");
        if (attributes == p.end() || !attributes->is_object()) continue;
        const auto position = attributes->find("POSITION");
        if (position == attributes->end() || !position->is_number_unsigned()) continue;
        const auto a = position->get<size_t>();
        if (a >= accessors.size() || !accessors[a].is_object()) continue;
        const auto mn = accessors[a].find("min"), mx = accessors[a].find("max");
        if (mn == accessors[a].end() || mx == accessors[a].end() || !mn->is_array() || !mx->is_array() ||
            mn->size() != 3 || mx->size() != 3)
            continue;
        double low[3], high[3];
        bool numbers = true;
        for (size_t k = 0; k < 3; ++k) {
            numbers = numbers && (*mn)[k].is_number() && (*mx)[k].is_number();
            if (!numbers) break;
            low[k] = (*mn)[k].get<double>();
            high[k] = (*mx)[k].get<double>();
        }
        if (!numbers) continue;
        for (int corner = 0; corner < 8; ++corner) {
            const double v[3] = {corner & 1 ? high[0] : low[0], corner & 2 ? high[1] : low[1],
                                 corner & 4 ? high[2] : low[2]};
            for (size_t r = 0; r < 3; ++r) {
                const double w = world[r] * v[0] + world[4 + r] * v[1] + world[8 + r] * v[2] + world[12 + r];
                lo[r] = std::min(lo[r], w);
                hi[r] = std::max(hi[r], w);
            }
            any = true;
        }
    }
    if (!any) return std::nullopt;
    return std::array<double, 3>{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
}

}  // namespace

std::optional<std::string> PackageCheck::ElementProblem(const std::vector<ElementPtr>& elements) {
    for (const auto& e : elements)
        if (e->CentreMm.size() < 3)
            return fmt::format("element {} has fewer than three centre coordinates", e->Id);
    return std::nullopt;
}

std::optional<std::string> PackageCheck::SizeProblem(const SelfCheckResult& check) {
    if (check.Stated == 0 || check.Agreeing >= check.Stated) return std::nullopt;
    return fmt::format(
        "{} elements disagree with their stated size. The bundle is wrong, not the building — do not check "
        "against it.",
        check.Stated - check.Agreeing);
}

std::optional<std::string> PackageCheck::InsaneSize(const std::vector<ElementPtr>& elements) {
    for (const auto& e : elements) {
        if (!e->DimsMm) continue;
        for (const double d : *e->DimsMm)
            if (!std::isfinite(d) || d <= 0)
                return fmt::format("Element {} har en størrelse som ikke kan stemme ({} mm).", Named(*e), d);
    }
    return std::nullopt;
}

std::optional<std::string_view> PackageCheck::TimberKind(const Element& e) {
    if (e.Material == "WoodSoft2" || e.Material == "WoodSoftBasePaint2") return "Timber";
    if (e.Material == "Masonite") return "Hardboard";
    return std::nullopt;
}

PackageCheckResult PackageCheck::Check(std::string_view glb, std::string_view elementsJson) {
    PackageCheckResult r;
    std::vector<ElementPtr> elements;
    try {
        elements = ElementListReader::Read(elementsJson);
    } catch (const std::invalid_argument& e) {
        r.ReasonNo = std::string("Elementlisten er ugyldig: ") + e.what();
        return r;
    }
    r.Elements = static_cast<int>(elements.size());
    if (elements.empty()) {
        r.ReasonNo = "Elementlisten er tom.";
        return r;
    }
    if (auto problem = ElementProblem(elements)) {
        r.ReasonNo = std::string("Elementlisten er ugyldig: ") + *problem;
        return r;
    }
    if (auto problem = InsaneSize(elements)) {
        r.ReasonNo = *problem;
        return r;
    }
    const ElementIndex index(elements);
    try {
        if (auto problem = SizeProblem(index.SelfCheck(1))) {
            r.ReasonNo = "Oppgitte størrelser stemmer ikke med geometrien: " + *problem;
            return r;
        }
    } catch (const std::invalid_argument& e) {
        r.ReasonNo = std::string("Elementlisten er ugyldig: ") + e.what();
        return r;
    }

    const auto chunk = GlbJson::Chunk(glb);
    Json doc;
    if (chunk) doc = Json::parse(*chunk, nullptr, false);
    if (!chunk || doc.is_discarded() || !doc.is_object()) {
        r.ReasonNo = "Modellen kunne ikke lastes.";
        return r;
    }
    const Json empty = Json::array();
    const Json& nodes = doc.contains("nodes") && doc["nodes"].is_array() ? doc["nodes"] : empty;
    const Json& meshes = doc.contains("meshes") && doc["meshes"].is_array() ? doc["meshes"] : empty;
    const Json& accessors =
        doc.contains("accessors") && doc["accessors"].is_array() ? doc["accessors"] : empty;
    // Node name → its mesh index (-1 without a mesh) and its node; a name given twice cannot bind one
    // element.
    std::map<std::string, long, std::less<>> meshOf;
    std::map<std::string, size_t, std::less<>> nodeOf;
    std::set<std::string, std::less<>> twice;
    std::vector<long> parent(nodes.size(), -1);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Json& n = nodes[i];
        if (!n.is_object()) continue;
        const auto children = n.find("children");
        if (children != n.end() && children->is_array())
            for (const Json& c : *children)
                if (c.is_number_unsigned() && c.get<size_t>() < nodes.size())
                    parent[c.get<size_t>()] = static_cast<long>(i);
        const auto name = n.find("name");
        if (name == n.end() || !name->is_string()) continue;
        const auto mesh = n.find("mesh");
        long m = mesh != n.end() && mesh->is_number_unsigned() ? mesh->get<long>() : -1;
        if (m >= static_cast<long>(meshes.size())) m = -1;
        nodeOf.emplace(name->get<std::string>(), i);
        if (!meshOf.emplace(name->get<std::string>(), m).second) twice.insert(name->get<std::string>());
    }
    std::set<std::string, std::less<>> named;
    for (const auto& e : elements) {
        const auto it = meshOf.find(e->Node);
        if (e->Node.empty() || it == meshOf.end()) {
            r.ReasonNo = fmt::format("Element {} er ikke knyttet til noe objekt i modellen (node «{}»).",
                                     Named(*e), e->Node);
            return r;
        }
        if (twice.contains(e->Node) || !named.insert(e->Node).second) {
            r.ReasonNo = fmt::format("Objektet «{}» i modellen er knyttet til mer enn ett element.", e->Node);
            return r;
        }
        const long m = it->second;
        if (m >= 0) {
            const auto centre = BoundsCentre(nodes, meshes, accessors, nodeOf.at(e->Node), parent);
            double d = HUGE_VAL;
            if (centre) {
                const double dx = (*centre)[0] * ModelUnitsToMm - e->CentreMm[0];
                const double dy = (*centre)[1] * ModelUnitsToMm - e->CentreMm[1];
                const double dz = (*centre)[2] * ModelUnitsToMm - e->CentreMm[2];
                d = std::sqrt(dx * dx + dy * dy + dz * dz);
            }
            if (!(d <= BindingRadiusMm)) {
                r.ReasonNo =
                    centre ? fmt::format(
                                 "Element {} ligger {} mm fra objektet «{}» i modellen; de kan ikke knyttes "
                                 "sammen.",
                                 Named(*e), static_cast<long long>(std::llround(d)), e->Node)
                           : fmt::format("Objektet «{}» i modellen oppgir ikke hvor det ligger.", e->Node);
                return r;
            }
        }
        ++r.Bound;
        if (!TimberKind(*e)) continue;
        if (m < 0 || static_cast<size_t>(m) >= meshes.size() ||
            !TimberReady(meshes[static_cast<size_t>(m)])) {
            r.ReasonNo = fmt::format(
                "Element {} skal ha trepreg, men objektet i modellen mangler trekanter med posisjoner og "
                "normaler.",
                Named(*e));
            return r;
        }
        if (!e->DimsMm || e->DimsMm->size() < 3) {
            r.ReasonNo = fmt::format("Element {} skal ha trepreg, men mangler tre oppgitte mål.", Named(*e));
            return r;
        }
    }
    for (const auto& [name, mesh] : meshOf)
        if (mesh >= 0 && !named.contains(name)) {
            r.ReasonNo = fmt::format("Objektet «{}» i modellen har ikke noe element i elementlisten.", name);
            return r;
        }
    r.Ok = true;
    return r;
}

}  // namespace tommerly::core
