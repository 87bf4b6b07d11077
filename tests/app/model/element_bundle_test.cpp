/*
 * Reads a JSON list of building elements and ties each one to the mesh object whose bounds centre
 * lies nearest to the element's own. The tests go from the parts to the whole: first the grid keys
 * and unit conversions, then Load with its defaults and refusals, and last Attach, which needs a
 * loaded list and meshes under the model. MeshAt and Element both take file millimetres, so
 * distances between them can be read straight from the numbers.
 */
#include "app/model/element_bundle.h"

#include <gtest/gtest.h>

#include "app/support/app_harness.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"

namespace tommerly::app {
namespace {

class ElementBundleTest : public ::testing::Test {
  protected:
    ElementBundleTest() {
        root = h.World->CreateObject("Tommerly");
        bundle = root->AddComponent<ElementBundle>();
        model = root->CreateChild("Model");
    }
    // A one-vertex-box mesh object whose bounds centre is at `mm` (file millimetres).
    engine::GameObject* MeshAt(glm::dvec3 mm, bool withData = true) {
        engine::GameObject* o = model->CreateChild("mesh");
        auto* f = o->AddComponent<engine::MeshFilter>();
        if (withData) {
            f->Mesh = std::make_shared<engine::Mesh>();
            // The place goes into the vertices while the object itself stays at the model's
            // origin, so a match can only come from the mesh bounds. The box is one unit, 100 mm,
            // on each side.
            const glm::vec3 c = ElementBundle::FileMmToModel(mm.x, mm.y, mm.z);
            f->Mesh->Vertices = {c - glm::vec3(0.5f), c + glm::vec3(0.5f)};
            f->Mesh->RecalculateBounds();
            o->AddComponent<engine::MeshRenderer>();
        }
        return o;
    }
    // extra is put in just before the closing brace, so it has to begin with a comma.
    static std::string Element(int id, glm::dvec3 c, const std::string& extra = "") {
        return "{\"id\":" + std::to_string(id) + ",\"kind\":\"wall\",\"centre_mm\":[" + std::to_string(c.x) +
               "," + std::to_string(c.y) + "," + std::to_string(c.z) + "]" + extra + "}";
    }

    testing::AppHarness h;
    engine::GameObject* root;
    engine::GameObject* model;
    ElementBundle* bundle;
};

TEST_F(ElementBundleTest, GridKeysRoundHalvesToEven) {
    // A cell is 10 mm wide. −5 and 5 lie half a cell from 0 and both go to the even cell 0, while
    // 15 is 1.5 cells and goes up to 2, the same as 20.
    EXPECT_EQ(ElementBundle::Key(-5, 0, 0), ElementBundle::Key(0, 0, 0));
    EXPECT_EQ(ElementBundle::Key(5, 0, 0), ElementBundle::Key(0, 0, 0));
    EXPECT_EQ(ElementBundle::Key(15, 0, 0), ElementBundle::Key(20, 0, 0));
    EXPECT_EQ(ElementBundle::Key(-15, 0, 0), ElementBundle::Key(-20, 0, 0));
    EXPECT_NE(ElementBundle::Key(-15, 0, 0), ElementBundle::Key(-10, 0, 0));
    // 21 bits an axis, two's complement, x highest: cell −1 on x fills its 21 bits.
    EXPECT_EQ(ElementBundle::Key(-10, 0, 0), static_cast<int64_t>(0x1FFFFFULL << 42));
    EXPECT_EQ(ElementBundle::Key(0, 10, 0), static_cast<int64_t>(1ULL << 21));
    EXPECT_EQ(ElementBundle::Key(0, 0, 30), 3);
    // Only the absence of an exception is asked for here; which key comes out is left open.
    EXPECT_NO_THROW(ElementBundle::Key(1e300, -1e300, std::nan("")));
}

TEST_F(ElementBundleTest, UnitConversions) {
    // 100 mm make one unit and x changes sign: 1000 becomes −10, 2000 becomes 20. SceneToFileMm
    // below undoes exactly this.
    const glm::vec3 m = ElementBundle::FileMmToModel(1000, 2000, -500);
    EXPECT_EQ(m, glm::vec3(-10, 20, -5));
    EXPECT_EQ(ElementBundle::FileMmToMetres(1000, 2000, -500), glm::vec3(-1, 2, -0.5f));
    EXPECT_EQ(ElementBundle::SceneToFileMm({-10, 20, -5}), glm::vec3(1000, 2000, -500));
    h.Platform.PackageFolder = "/pkg";
    EXPECT_EQ(bundle->BundlePath("model.glb"), "/pkg/model.glb");
}

TEST_F(ElementBundleTest, ReadsRecordsWithTheirDefaults) {
    bundle->Load(
        R"([{"id": 7, "kind": "opening", "label_en": "dropped", "extra": true, "centre_mm": [1, 2, 3],
                      "spec": {"family": "Dør", "length": 0, "sill": 0, "size": [900], "height": 2100}},
                     {"id": 8, "centre_mm": [0, 0, 0]}])");
    const auto* index = bundle->Index();
    ASSERT_NE(index, nullptr);
    const auto door = index->ById(7);
    ASSERT_TRUE(door && door->Spec);
    EXPECT_EQ(door->Spec->Family, "Dør");
    // A length of 0 is read as not given, whereas a sill of 0 is a real measure and is kept.
    EXPECT_FALSE(door->Spec->Length.has_value());
    ASSERT_TRUE(door->Spec->Sill.has_value());
    EXPECT_EQ(*door->Spec->Sill, 0);
    // size has one number only, so it gives the width, and the height comes from the separate
    // height key.
    EXPECT_EQ(core::ElementIndex::SpecifiedWidthMm(door.get()), 900);
    EXPECT_EQ(core::ElementIndex::SpecifiedHeightMm(door.get()), 2100);
    EXPECT_FALSE(door->DimsMm.has_value());
    const auto bare = index->ById(8);
    EXPECT_FALSE(bare->Spec.has_value());
    EXPECT_EQ(bare->Kind, "");

    // Unreadable lists throw and leave the previous index in place.
    for (const char* bad :
         {"{}", "[1]", "[{\"id\": \"x\", \"centre_mm\": [0,0,0]}]",
          "[{\"id\": 4294967296, \"centre_mm\": [0,0,0]}]", "[{\"id\": 1, \"centre_mm\": [0, 0]}]",
          "[{\"id\": 1, \"centre_mm\": [0,0,0], \"dims_mm\": [5], \"spec\": {\"size\": [1, 2]}}]"}) {
        // Each text breaks one rule, such as an id of 4294967296, which is 2^32 and does not fit
        // in 32 bits. The unchanged index pointer shows that nothing is replaced until the whole
        // list has been read.
        EXPECT_ANY_THROW(bundle->Load(bad)) << bad;
        EXPECT_EQ(bundle->Index(), index) << bad;
    }
}

TEST_F(ElementBundleTest, BindsWithinTenMillimetresNearestFirst) {
    bundle->Load("[" + Element(1, {0, 0, 0}) + "," + Element(2, {1000, 0, 0}) + "," +
                 Element(3, {2000, 0, 0}) + "," + Element(4, {2008, 0, 0}) + "," + Element(5, {3000, 0, 0}) +
                 "]");
    auto* close = MeshAt({9.9, 0, 0});       // element 1 within reach
    auto* tooFar = MeshAt({1010.1, 0, 0});   // element 2 just out of reach
    auto* near2 = MeshAt({3002, 0, 0});      // 2 mm from element 5
    auto* near5 = MeshAt({3005, 0, 0});      // 5 mm from element 5: loses it
    auto* between = MeshAt({2003, 0, 0});    // 3 mm from 3, 5 mm from 4
    auto* second = MeshAt({2010, 0, 0});     // 2 mm from 4, 10 mm from 3
    auto* empty = MeshAt({0, 0, 0}, false);  // no mesh data
    const auto [bound, unbound] = bundle->Attach(model->GetTransform());
    // Seven meshes in all. The three left over are tooFar, near5, whose element went to the closer
    // near2, and empty, which is counted although it has no bounds to match by.
    EXPECT_EQ(bound, 4);
    EXPECT_EQ(unbound, 3);
    auto idOf = [&](engine::GameObject* o) {
        auto e = bundle->ElementFor(&o->GetTransform());
        return e ? e->Id : -1;
    };
    EXPECT_EQ(idOf(close), 1);
    EXPECT_EQ(idOf(tooFar), -1);
    EXPECT_EQ(idOf(near2), 5);
    EXPECT_EQ(idOf(near5), -1);
    // Nearest pairs first: (second, 4) at 2 mm, then (between, 3) at 3 mm.
    EXPECT_EQ(idOf(second), 4);
    EXPECT_EQ(idOf(between), 3);
    EXPECT_EQ(idOf(empty), -1);
    EXPECT_EQ(bundle->TransformFor(5), &near2->GetTransform());
    EXPECT_EQ(bundle->TransformFor(2), nullptr);
    // A child of a bound mesh leads to its element.
    EXPECT_EQ(idOf(close->CreateChild("Hit")), 1);
    EXPECT_TRUE(h.Logged("[Tommerly] attached 4 meshes, 3 unmatched", engine::LogLevel::Info));
}

}  // namespace
}  // namespace tommerly::app
