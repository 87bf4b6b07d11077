#include "core/model/package_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "core/model/glb_json.h"
#include "support/glb_builder.h"

namespace tommerly::core {
namespace {

using nlohmann::json;
using testing::GlbBuilder;

std::string ReadAsset(const std::string& name) {
    std::ifstream in(std::string(TOMMERLY_ASSETS_DIR) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Two timber studs and a window pane, each on its own mesh node, with sizes that agree with the geometry.
struct Package {
    std::vector<std::pair<std::string, bool>> Nodes{{"Stender_1", true}, {"Stender_2", true}, {"Rute", true}};
    json Elements = json::array({
        {{"id", 1},
         {"node", "Stender_1"},
         {"material", "WoodSoft2"},
         {"dims_mm", {48, 198, 2400}},
         {"centre_mm", {24, 99, 1200}},
         {"spec", {{"size", {2400, 198}}}}},
        {{"id", 2},
         {"node", "Stender_2"},
         {"material", "WoodSoft2"},
         {"dims_mm", {48, 198, 2400}},
         {"centre_mm", {624, 99, 1200}}},
        {{"id", 3}, {"node", "Rute"}, {"material", "Glass"}, {"centre_mm", {300, 1000, 1200}}},
    });

    std::string Glb() const {
        GlbBuilder b;
        for (const auto& [name, triangles] : Nodes) {
            if (triangles)
                b.AddMeshNode(name, {{{0, 0, 0}, {1, 1, 1}}});
            else
                b.AddMeshNode(name, {});
        }
        const std::vector<uint8_t> bytes = b.Build();
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST(PackageCheck, TheAppsBundledPackagePasses) {
    const PackageCheckResult r = PackageCheck::Check(ReadAsset("model.glb"), ReadAsset("elements.json"));
    EXPECT_TRUE(r.Ok) << r.ReasonNo;
    EXPECT_EQ(r.Bound, r.Elements);
    EXPECT_GT(r.Elements, 0);
}

// Each case breaks one thing the app needs when it loads a package; the reason names it.
TEST(PackageCheck, APackageTheAppCannotLoadIsRefusedWithTheReason) {
    struct Case {
        const char* What;
        std::function<void(Package&)> Break;
        std::function<std::string(const Package&)> Glb;  // null: the package's own
        const char* Reason;
    };
    const std::vector<Case> cases{
        {"the sound package", [](Package&) {}, nullptr, ""},
        {"an element list that is not JSON", [](Package& p) { p.Elements = "not a list"; }, nullptr,
         "Elementlisten er ugyldig"},
        {"an element bound to no node", [](Package& p) { p.Elements[1]["node"] = "Stender_9"; }, nullptr,
         "Element 2 er ikke knyttet til noe objekt i modellen (node «Stender_9»)."},
        {"a model node no element names", [](Package& p) { p.Elements.erase(2); }, nullptr,
         "Objektet «Rute» i modellen har ikke noe element i elementlisten."},
        {"two elements on one node", [](Package& p) { p.Elements[2]["node"] = "Stender_2"; }, nullptr,
         "Objektet «Stender_2» i modellen er knyttet til mer enn ett element."},
        {"an element without a centre",
         [](Package& p) {
             p.Elements[2]["centre_mm"] = {1, 2};
         },
         nullptr, "element 3 has fewer than three centre coordinates"},
        {"a stated size the geometry does not bear out",
         [](Package& p) {
             p.Elements[0]["spec"]["size"] = {2400, 248};
         },
         nullptr, "1 elements disagree with their stated size"},
        {"a size that cannot be real",
         [](Package& p) {
             p.Elements[1]["dims_mm"] = {48, -198, 2400};
         },
         nullptr, "Element 2 har en størrelse som ikke kan stemme (-198 mm)."},
        {"a timber element without three sizes", [](Package& p) { p.Elements[1].erase("dims_mm"); }, nullptr,
         "Element 2 skal ha trepreg, men mangler tre oppgitte mål."},
        {"a timber element whose mesh has no triangles", [](Package& p) { p.Nodes[1].second = false; },
         nullptr, "Element 2 skal ha trepreg, men objektet i modellen mangler trekanter"},
        {"a model file that is not a glb", [](Package&) {},
         [](const Package&) { return std::string("glTF"); }, "Modellen kunne ikke lastes."},
        {"a glb cut short", [](Package&) {},
         [](const Package& p) {
             const std::string whole = p.Glb();
             return whole.substr(0, 40);
         },
         "Modellen kunne ikke lastes."},
    };
    for (const Case& c : cases) {
        Package p;
        c.Break(p);
        const std::string glb = c.Glb ? c.Glb(p) : p.Glb();
        const PackageCheckResult r = PackageCheck::Check(glb, p.Elements.dump());
        if (std::string(c.Reason).empty()) {
            EXPECT_TRUE(r.Ok) << c.What << ": " << r.ReasonNo;
            continue;
        }
        EXPECT_FALSE(r.Ok) << c.What;
        EXPECT_NE(r.ReasonNo.find(c.Reason), std::string::npos) << c.What << ": " << r.ReasonNo;
    }
}

TEST(GlbJson, TheChunkIsTheJsonTextAndABrokenHeaderGivesNothing) {
    const std::string glb = Package().Glb();
    const auto chunk = GlbJson::Chunk(glb);
    ASSERT_TRUE(chunk);
    EXPECT_TRUE(json::parse(*chunk).contains("nodes"));
    std::string wrongVersion = glb;
    wrongVersion[4] = 1;
    std::string longChunk = glb;
    longChunk[12] = '\xff';
    longChunk[13] = '\xff';
    for (const std::string& broken : {wrongVersion, longChunk, glb.substr(0, 19)})
        EXPECT_FALSE(GlbJson::Chunk(broken));
}

}  // namespace
}  // namespace tommerly::core
