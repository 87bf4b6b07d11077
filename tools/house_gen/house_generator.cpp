/*
 * Builds one mesh per element, hands the same elements and meshes to both writers, and verifies
 * the two results against each other before returning them. A failed verification throws, so the
 * caller gets either files that passed or nothing.
 */
#include "tools/house_gen/house_generator.h"

#include <stdexcept>

#include <fmt/format.h>

#include "tools/house_gen/asset_verifier.h"
#include "tools/house_gen/element_mesh.h"
#include "tools/house_gen/elements_json_writer.h"
#include "tools/house_gen/glb_writer.h"
#include "tools/house_gen/house_row.h"
#include "tools/house_gen/linbakken_house.h"

namespace tommerly::house_gen {

HouseFiles HouseGenerator::Write(const std::vector<ElementDraft>& elements, const std::string& sceneName) {
    std::vector<ElementMesh> meshes;
    meshes.reserve(elements.size());
    // Meshes stay in element order: meshes[i] belongs to elements[i] in both writers.
    for (const auto& e : elements)
        meshes.push_back(ElementMesh::FromBlocks(e.Blocks));
    return {GlbWriter::Write(elements, meshes, sceneName), ElementsJsonWriter::Write(elements, meshes)};
}

HouseFiles HouseGenerator::Generate(int houses, AssetReport* report) {
    // Zero keeps the plain name; 3 gives "Linbakken 15 × 3".
    const std::string scene = houses == 0 ? DemoName : fmt::format("{} × {}", DemoName, houses);
    HouseFiles files = Write(houses == 0 ? LinbakkenHouse::Elements() : HouseRow::Elements(houses), scene);
    AssetReport r = AssetVerifier::Verify(files.ModelGlb, files.ElementsJson);
    if (!r.Ok()) {
        std::string why;
        for (const auto& p : r.Problems)
            why += "\n  " + p;
        throw std::runtime_error("the generated files do not hold together:" + why);
    }
    // Filled only on success; after a throw the caller's report is untouched.
    if (report) *report = std::move(r);
    return files;
}

}  // namespace tommerly::house_gen
