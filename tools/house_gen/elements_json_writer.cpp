/*
 * Serialises elements and their meshes, paired by index, into an indented JSON array. Labels and
 * stated sizes come from the draft, while measured sizes come from the mesh extent. The ordered
 * JSON type keeps keys in the order they are inserted here, so reordering the code reorders the
 * output.
 */
#include "tools/house_gen/elements_json_writer.h"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace tommerly::house_gen {

namespace {

using Json = nlohmann::ordered_json;

// Whole numbers are written without a fraction: a stated 1190 reads "1190", not "1190.0".
Json Number(double v) {
    // The 1e15 limit keeps the cast within int64 range and also sends infinities to the plain
    // double path.
    if (std::floor(v) == v && std::fabs(v) < 1e15) return static_cast<int64_t>(v);
    return v;
}

Json Triple(const std::array<double, 3>& v) {
    return Json::array({v[0], v[1], v[2]});
}

Json SpecRecord(const SpecDraft& s) {
    Json j = {{"family", s.Family}, {"type", s.Type}, {"mark", s.Mark}};
    if (!s.Size.empty()) {
        Json size = Json::array();
        for (double v : s.Size)
            size.push_back(Number(v));
        j["size"] = size;
    }
    j["length"] = Number(s.Length);
    j["thickness"] = Number(s.Thickness);
    j["cc"] = Number(s.Cc);
    j["count"] = Number(s.Count);
    j["height"] = Number(s.Height);
    // Sill is optional because 0 is a valid stated height: a stated 0 gives sill 0 with hasSill
    // true, an absent one gives sill 0 with hasSill false. The other sizes use 0 itself as the
    // mark for not stated.
    j["sill"] = Number(s.Sill.value_or(0));
    j["hasLength"] = s.Length != 0;
    j["hasThickness"] = s.Thickness != 0;
    j["hasCc"] = s.Cc != 0;
    j["hasCount"] = s.Count != 0;
    j["hasHeight"] = s.Height != 0;
    j["hasSill"] = s.Sill.has_value();
    return j;
}

}  // namespace

std::string ElementsJsonWriter::Write(const std::vector<ElementDraft>& elements,
                                      const std::vector<ElementMesh>& meshes) {
    if (elements.size() != meshes.size()) {
        throw std::invalid_argument("ElementsJsonWriter::Write(): one mesh per element");
    }
    Json all = Json::array();
    for (size_t i = 0; i < elements.size(); ++i) {
        const ElementDraft& e = elements[i];
        // Taken from the mesh, not the blocks, so the record carries the same float rounding as
        // the model's vertices.
        const MeshExtent x = meshes[i].Extent();
        Json j = {{"id", e.Id},
                  {"node", e.Node},
                  {"kind", e.Kind},
                  {"label_no", e.LabelNo},
                  {"label_en", e.LabelEn},
                  {"name", e.Name},
                  {"layer", e.Layer},
                  {"material", e.Material},
                  {"dims_mm", Triple(x.DimsMm)},
                  {"centre_mm", Triple(x.CentreMm)},
                  {"min_mm", Triple(x.MinMm)},
                  {"max_mm", Triple(x.MaxMm)}};
        // Elements without a spec get no "spec" key at all, rather than a null.
        if (e.Spec) j["spec"] = SpecRecord(*e.Spec);
        all.push_back(std::move(j));
    }
    return all.dump(2) + "\n";
}

}  // namespace tommerly::house_gen
