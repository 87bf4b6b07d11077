#include "core/model/package_check.h"

#include <fmt/format.h>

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
        elements = ElementListReader::Read(std::string(elementsJson));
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
    // Node name → its mesh index (-1 without a mesh); a name given twice cannot bind one element.
    std::map<std::string, long, std::less<>> meshOf;
    std::set<std::string, std::less<>> twice;
    for (const Json& n : nodes) {
        if (!n.is_object()) continue;
        const auto name = n.find("name");
        if (name == n.end() || !name->is_string()) continue;
        const auto mesh = n.find("mesh");
        const long m = mesh != n.end() && mesh->is_number_unsigned() ? mesh->get<long>() : -1;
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
        ++r.Bound;
        if (!TimberKind(*e)) continue;
        const long m = it->second;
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
