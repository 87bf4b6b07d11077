/*
 * Runs the asset verifier over the generated demo house, which must pass, and over spoiled inputs,
 * which must be reported. Faults in the records are made by editing a parsed copy of the element
 * list and pairing it with the untouched model, while geometry faults come from small hand-made
 * drafts sent through HouseGenerator::Write. A fault counts as found when a reported problem
 * contains an expected fragment of text.
 */
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "tools/house_gen/asset_verifier.h"
#include "tools/house_gen/house_generator.h"

namespace tommerly::house_gen {
namespace {

using Json = nlohmann::ordered_json;

// Generated on the first call and then shared by the tests. It is const, so a test that wants a
// fault has to spoil its own copy.
const HouseFiles& Demo() {
    static const HouseFiles files = HouseGenerator::Generate(0);
    return files;
}

bool Mentions(const AssetReport& r, const std::string& text) {
    for (const auto& p : r.Problems) {
        if (p.find(text) != std::string::npos) return true;
    }
    return false;
}

std::string AllProblems(const AssetReport& r) {
    std::string s;
    for (const auto& p : r.Problems)
        s += "\n  " + p;
    return s;
}

// Returns a reference into the array, so callers edit the document in place. Throwing when the
// kind is absent makes a test fail loudly instead of spoiling nothing.
Json& FirstOfKind(Json& all, const std::string& kind) {
    for (auto& e : all) {
        if (e["kind"] == kind) return e;
    }
    throw std::logic_error("no element of kind " + kind);
}

TEST(AssetVerifier, FindsNothingWrongWithTheDemoHouse) {
    const AssetReport r = AssetVerifier::Verify(Demo().ModelGlb, Demo().ElementsJson);
    EXPECT_TRUE(r.Ok()) << AllProblems(r);
    EXPECT_EQ(r.Meshes, r.Elements);
    // A block meshes to 12 triangles, so this equality breaks as soon as two blocks are welded
    // into one piece.
    EXPECT_EQ(r.Pieces * 12, r.Triangles);
    // The openings are the elements with a stated size to check, and the next line wants all of
    // them to agree with their meshes.
    EXPECT_EQ(r.Stated, r.ElementsByKind.at("opening"));
    EXPECT_EQ(r.Agreeing, r.Stated);
    EXPECT_LT(r.WorstMm, 0.01);
}

// Each fault in the element list is found and named.
TEST(AssetVerifier, FindsFaultsInTheElementList) {
    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
        const char* expected;
    };
    const Case cases[] = {
        {"centre off by 0.02 mm",
         [](Json& a) { a[3]["centre_mm"][0] = a[3]["centre_mm"][0].get<double>() + 0.02; }, "centre_mm[0]"},
        {"extent off by 0.02 mm",
         [](Json& a) { a[5]["dims_mm"][2] = a[5]["dims_mm"][2].get<double>() - 0.02; }, "dims_mm[2]"},
        {"duplicate id", [](Json& a) { a[1]["id"] = a[0]["id"]; }, "the id is used twice"},
        {"opening 2 mm wider than stated",
         [](Json& a) {
             // The stated width changes while the mesh keeps its own, so the self-check should
             // find exactly one opening that disagrees.
             auto& s = FirstOfKind(a, "opening")["spec"]["size"];
             s[0] = s[0].get<double>() + 2;
         },
         "the self-check finds 1 of"},
        {"opening without a family", [](Json& a) { FirstOfKind(a, "opening")["spec"]["family"] = "vindu"; },
         "opening family"},
        {"wall taller than stated",
         [](Json& a) {
             auto& h = FirstOfKind(a, "wall")["spec"]["height"];
             h = h.get<double>() + 2;
         },
         ": height "},
        {"truss longer than stated",
         [](Json& a) {
             auto& l = FirstOfKind(a, "truss")["spec"]["length"];
             l = l.get<double>() + 1.5;
         },
         ": length "},
        {"record naming another node", [](Json& a) { a[2]["node"] = "Vegg_99"; }, "has no element record"},
        {"record missing a key", [](Json& a) { a[4].erase("label_en"); }, "\"label_en\" is missing"},
        {"short centre", [](Json& a) { a[0]["centre_mm"].erase(2); }, "need three numbers"},
        {"flag disagreeing with its value", [](Json& a) { FirstOfKind(a, "wall")["spec"]["hasCc"] = false; },
         "hasCc"},
    };
    for (const auto& c : cases) {
        // A fresh parse per case keeps one fault from leaking into the next.
        Json all = Json::parse(Demo().ElementsJson);
        c.spoil(all);
        const AssetReport r = AssetVerifier::Verify(Demo().ModelGlb, all.dump());
        EXPECT_TRUE(Mentions(r, c.expected)) << c.what << ":" << AllProblems(r);
    }
}

TEST(AssetVerifier, FindsUnreadableFiles) {
    const std::string& glb = Demo().ModelGlb;
    // Half the bytes leave the model cut short, which must come back as a reported problem rather
    // than an exception.
    EXPECT_TRUE(Mentions(AssetVerifier::Verify(glb.substr(0, glb.size() / 2), Demo().ElementsJson),
                         "cannot be read"));
    // A valid JSON object and a truncated array get the same message: the first parses but has the
    // wrong top-level type, the second does not parse.
    EXPECT_TRUE(Mentions(AssetVerifier::Verify(glb, "{\"id\": 1}"), "not a JSON array"));
    EXPECT_TRUE(Mentions(AssetVerifier::Verify(glb, "[{\"id\": 1,"), "not a JSON array"));
}

ElementDraft Draft(int id, const std::string& node, std::vector<Block> blocks) {
    ElementDraft d;
    d.Id = id;
    d.Node = node;
    d.Name = node;
    d.Kind = "other";
    d.Blocks = std::move(blocks);
    return d;
}

// Faults in the geometry itself: pieces that the timber look would weld into one, and centres so close that
// binding could take the wrong mesh.
TEST(AssetVerifier, FindsMergedPiecesAndCrowdedCentres) {
    // The second block stands on the first and shares its corners at (0, 48, 0) and (0, 48, 198).
    // No joints are cut here, so the weld joins the two.
    const std::vector<ElementDraft> welded = {
        Draft(1, "A", {Block::Box({0, 0, 0}, {1000, 48, 198}), Block::Box({0, 48, 0}, {48, 2000, 198})})};
    const HouseFiles w = HouseGenerator::Write(welded, "test");
    EXPECT_TRUE(Mentions(AssetVerifier::Verify(w.ModelGlb, w.ElementsJson), "touching pieces have merged"));

    // The centres lie at x = 50, 65 and 90, so the neighbouring gaps are 15 and 25 mm.
    const std::vector<ElementDraft> crowded = {Draft(1, "A", {Block::Box({0, 0, 0}, {100, 100, 100})}),
                                               Draft(2, "B", {Block::Box({15, 0, 0}, {115, 100, 100})}),
                                               Draft(3, "C", {Block::Box({40, 0, 0}, {140, 100, 100})})};
    const HouseFiles c = HouseGenerator::Write(crowded, "test");
    const AssetReport r = AssetVerifier::Verify(c.ModelGlb, c.ElementsJson);
    EXPECT_TRUE(Mentions(r, "element 1 (A) and element 2 (B) have centres only 15.0 mm apart"))
        << AllProblems(r);
    // Exactly one problem means that the 25 mm gap between B and C is accepted, as is the 40 mm
    // between A and C.
    EXPECT_EQ(r.Problems.size(), 1u) << AllProblems(r);
}

}  // namespace
}  // namespace tommerly::house_gen
