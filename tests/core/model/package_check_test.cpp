#include "core/model/package_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "core/model/glb_json.h"
#include "support/glb_builder.h"
#include "support/glb_edit.h"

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

// Two timber studs and a window pane, each on its own mesh node where its centre says (the model in units
// of 100 mm), with sizes that agree with the geometry.
struct Package {
    struct Node {
        std::string Name;
        GlbBuilder::Box Box;
        bool Triangles = true;
    };
    std::vector<Node> Nodes{{"Stender_1", {{0, 0, 0}, {0.48f, 1.98f, 24}}},
                            {"Stender_2", {{6, 0, 0}, {6.48f, 1.98f, 24}}},
                            {"Rute", {{2.9f, 9.9f, 11.9f}, {3.1f, 10.1f, 12.1f}}}};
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
        for (const Node& n : Nodes)
            b.AddMeshNode(n.Name,
                          n.Triangles ? std::vector<GlbBuilder::Box>{n.Box} : std::vector<GlbBuilder::Box>{});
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
        {"an element 15 mm from its node", [](Package& p) { p.Elements[2]["centre_mm"][0] = 315; }, nullptr,
         "Element 3 ligger 15 mm fra objektet «Rute» i modellen; de kan ikke knyttes sammen."},
        {"a node whose mesh has no positions", [](Package& p) { p.Nodes[1].Triangles = false; }, nullptr,
         "Objektet «Stender_2» i modellen oppgir ikke hvor det ligger."},
        {"a timber element whose mesh has no normals", [](Package&) {},
         [](const Package& p) {
             return testing::WithGlbJson(p.Glb(), [](json& doc) {
                 doc["meshes"][doc["nodes"][1]["mesh"].get<size_t>()]["primitives"][0]["attributes"].erase(
                     "NORMAL");
             });
         },
         "Element 2 skal ha trepreg, men objektet i modellen mangler trekanter med posisjoner og normaler."},
        {"a window pane without normals, which needs no wood look", [](Package&) {},
         [](const Package& p) {
             return testing::WithGlbJson(p.Glb(), [](json& doc) {
                 doc["meshes"][doc["nodes"][2]["mesh"].get<size_t>()]["primitives"][0]["attributes"].erase(
                     "NORMAL");
             });
         },
         ""},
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
