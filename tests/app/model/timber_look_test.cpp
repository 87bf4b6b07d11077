#include "app/model/timber_look.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/model/element_bundle.h"
#include "app/shell/app_root.h"
#include "app/support/app_harness.h"
#include "app/support/model_fixture.h"
#include "app/work/model_loader.h"
#include "engine/platform/platform.h"
#include "engine/render/half_float.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/world.h"

namespace tommerly::app {
namespace {

using Kind = TimberLook::Kind;

core::Element WithMaterial(std::string m) {
    core::Element e;
    e.Material = std::move(m);
    return e;
}

// A box of the given size (mesh units), one normal per vertex, centred at `at`.
std::shared_ptr<engine::Mesh> Board(glm::vec3 size, glm::vec3 at = glm::vec3(0)) {
    // The box is copied before scaling, so the mesh that BoxMesh returns keeps its size for the
    // next caller. The normals can stay as they are, because scaling along the axes does not turn
    // the faces of a box.
    auto m = std::make_shared<engine::Mesh>(*engine::Primitives::BoxMesh());
    for (auto& v : m->Vertices)
        v = v * size + at;
    // The copied bounds still describe the unscaled box; Add reads them for the centre and
    // dimensions of the element record.
    m->RecalculateBounds();
    return m;
}

// A baked channel, read back from its half-precision form.
std::vector<glm::vec4> Channel(const engine::Mesh& m, int set) {
    std::vector<glm::vec4> out;
    // A set that was never baked gives an empty list, which the test of empty meshes relies on.
    for (const auto& h : m.HalfUvs[size_t(set)])
        out.push_back(engine::FromHalf(h));
    return out;
}

// The minimum is taken for each component on its own, so the result need not be any single vertex.
// An empty list gives back the start value, 3e38.
glm::vec4 Lo(const std::vector<glm::vec4>& xs) {
    glm::vec4 lo(3e38f);
    for (auto x : xs)
        lo = glm::min(lo, x);
    return lo;
}
glm::vec4 Hi(const std::vector<glm::vec4>& xs) {
    glm::vec4 hi(-3e38f);
    for (auto x : xs)
        hi = glm::max(hi, x);
    return hi;
}

TEST(TimberLook, KindFollowsTheMaterial) {
    EXPECT_EQ(TimberLook::KindFor(WithMaterial("WoodSoft2")), Kind::Timber);
    EXPECT_EQ(TimberLook::KindFor(WithMaterial("WoodSoftBasePaint2")), Kind::Timber);
    EXPECT_EQ(TimberLook::KindFor(WithMaterial("Masonite")), Kind::Hardboard);
    // Matching is case-sensitive: "woodsoft2" gets no kind although "WoodSoft2" is timber.
    for (const char* other : {"", "Glass", "woodsoft2", "Concrete"})
        EXPECT_EQ(TimberLook::KindFor(WithMaterial(other)), std::nullopt) << other;
}

TEST(TimberLook, VerticesWeldOnAFifthOfAMillimetreGrid) {
    // Two triangles whose only near vertices sit at x = 1.00 and at `x`, at 1 mm per unit.
    struct Case {
        float x;
        int pieces;
    } cases[] = {{1.08f, 1}, {1.12f, 2}, {1.00f, 1}, {1.2f, 2}};
    // At 1 mm per unit a coordinate is multiplied by 5 and rounded to a grid point. 1.00 gives 5
    // and 1.08 gives 5.4, so 5 again: one piece. 1.12 gives 5.6, so 6, and 1.2 gives 6: two
    // pieces. One shared grid point is enough to join the two triangles.
    for (const auto& c : cases) {
        const std::vector<glm::vec3> v{{0, 0, 0},   {0, 1, 0}, {1.00f, 0, 0},
                                       {c.x, 0, 0}, {2, 0, 0}, {2, 1, 0}};
        int count = 0;
        const auto piece = TimberLook::Pieces(v, {0, 1, 2, 3, 4, 5}, 1, count);
        EXPECT_EQ(count, c.pieces) << c.x;
        EXPECT_EQ(piece[0], 0);
        // Pieces are numbered from 0 without gaps, so the second triangle is in piece 0 when
        // welded and in piece 1 when apart.
        EXPECT_EQ(piece[5], c.pieces - 1);
    }
    // At 10 mm per unit the same 0.08 units are 0.8 mm: apart.
    const std::vector<glm::vec3> v{{0, 0, 0}, {0, 1, 0}, {1.00f, 0, 0}, {1.08f, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    int count = 0;
    // The scale is applied before the rounding: 10 mm lands on grid point 50 and 10.8 mm on 54.
    TimberLook::Pieces(v, {0, 1, 2, 3, 4, 5}, 10, count);
    EXPECT_EQ(count, 2);
    // Each coordinate takes 21 bits, x lowest, then y from bit 21 and z from bit 42. Masked to 21
    // bits, -1 becomes 2^21 - 1 = 2097151 and does not spill into y and z.
    EXPECT_EQ(TimberLook::Key(-1, 0, 0), 2097151u) << "negative grid points keep their low bits";
    EXPECT_EQ(TimberLook::Key(1, 2, 3), 1u | (2u << 21) | (uint64_t(3) << 42));
}

TEST(TimberLook, ABoardLyingHasItsGrainAlongItsLengthAndStandingItIsTurned) {
    // 45 × 198 × 2400 mm at 1 mm per unit: lying flat, the 2400 side along x, the 45 side up.
    auto lying = Board({2400, 45, 198});
    std::vector<int> all(lying->Vertices.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    const auto f = TimberLook::FrameFor(lying->Vertices, lying->Normals, all, 1);
    // An axis may point either way along the board, so the checks take absolute values.
    EXPECT_NEAR(std::abs(f.A.x), 1, 1e-5f);
    EXPECT_NEAR(std::abs(f.U.y), 1, 1e-5f);
    EXPECT_NEAR(std::abs(f.V.z), 1, 1e-5f);
    EXPECT_NEAR(f.LenA, 2400, 1e-2f);
    EXPECT_NEAR(f.LenU, 45, 1e-3f);
    EXPECT_NEAR(f.LenV, 198, 1e-3f);
    // MiddleMm is the middle one of the three extents: of 45, 198 and 2400 it is 198.
    EXPECT_NEAR(f.MiddleMm(), 198, 1e-3f);
    // The seed must stay below 1 because channel 1 stores it in w as the fraction on top of the
    // whole number for the kind.
    EXPECT_GE(f.Seed, 0);
    EXPECT_LT(f.Seed, 1);
    // Without normals the grain is the longest chord, corner to corner.
    const auto g = TimberLook::FrameFor(lying->Vertices, {}, all, 1);
    // The diagonal is about 2408.6 mm against a length of 2400, so the 0.05 tolerance tells the
    // two apart.
    EXPECT_NEAR(g.LenA, std::sqrt(2400.0f * 2400 + 45 * 45 + 198 * 198), 0.05f);

    ASSERT_EQ(TimberLook::Bake(*lying, 1, Kind::Timber, {0, 1, 0}), 1);
    EXPECT_NEAR(Hi(Channel(*lying, 1)).z, 2400, 1e-2f) << "along the grain";
    EXPECT_TRUE(lying->UvSetIsHalf(1) && lying->UvSetIsHalf(2)) << "kept in half precision";
    // Every vertex of a plain box is a corner: on an end and on two faces.
    EXPECT_EQ(glm::vec3(Hi(Channel(*lying, 2))), glm::vec3(0));

    // Standing, its length is up: grain and second cross axis trade places.
    auto standing = Board({45, 2400, 198});
    ASSERT_EQ(TimberLook::Bake(*standing, 1, Kind::Timber, {0, 1, 0}), 1);
    // Half precision: a value keeps 11 significant bits (within 0.25 mm below 512 mm, 1 mm below 2048).
    EXPECT_NEAR(Hi(Channel(*standing, 1)).z - Lo(Channel(*standing, 1)).z, 198, 0.25f);
    EXPECT_NEAR(Hi(Channel(*standing, 1)).x - Lo(Channel(*standing, 1)).x, 45, 0.25f);
    EXPECT_NEAR(Hi(Channel(*standing, 1)).y - Lo(Channel(*standing, 1)).y, 2400, 2.0f);
    // A vertex in the middle of a long face is 1200 mm from both ends of the standing stud.
    auto split = Board({45, 2400, 198});
    // The box runs from -1200 to 1200 in y and -22.5 to 22.5 in x, so this point lies halfway up
    // the +x face. Its normal is added too, to keep one normal per vertex, and the new triangle
    // ties the point to the existing piece through vertices 0 and 1.
    split->Vertices.push_back({22.5f, 0, 0});
    split->Normals.push_back({1, 0, 0});
    split->Triangles.insert(split->Triangles.end(), {0, 1, uint32_t(split->Vertices.size() - 1)});
    TimberLook::Bake(*split, 1, Kind::Timber, {0, 1, 0});
    const glm::vec4 mid = Channel(*split, 2).back();
    EXPECT_NEAR(mid.z, 1200, 1e-2f);
    EXPECT_NEAR(mid.y, 0, 1e-3f) << "on the thin side's face";
    // End grain: the faces across the (new) grain axis read 1, the others 0.
    int ends = 0;
    for (const auto& c : Channel(*standing, 2)) {
        EXPECT_TRUE(std::abs(c.w) < 1e-5f || std::abs(c.w - 1) < 1e-5f);
        ends += c.w > 0.5f;
    }
    // Two end faces with four vertices each. After the turn the grain runs along the 198 mm side,
    // so the ends are the 45 × 2400 faces.
    EXPECT_EQ(ends, 8);
}

TEST(TimberLook, ChannelOneHoldsTheRingsAroundThePithAndKindWithSeed) {
    // Both boxes have the same shape, so what differs between their channels comes from the kind
    // alone.
    auto timber = Board({2400, 45, 198});
    auto board = Board({2400, 45, 198});
    TimberLook::Bake(*timber, 1, Kind::Timber, {0, 1, 0});
    TimberLook::Bake(*board, 1, Kind::Hardboard, {0, 1, 0});
    // Hardboard: the first two numbers are plain u and v, from 0 to the thickness and the width.
    EXPECT_NEAR(Lo(Channel(*board, 1)).x, 0, 1e-3f);
    EXPECT_NEAR(Hi(Channel(*board, 1)).x, 45, 1e-3f);
    EXPECT_NEAR(Lo(Channel(*board, 1)).y, 0, 1e-3f);
    EXPECT_NEAR(Hi(Channel(*board, 1)).y, 198, 1e-3f);
    for (const auto& c : Channel(*board, 1)) {
        EXPECT_EQ(std::floor(c.w), 1);
        // Between 1 and 2 half precision steps by 1/1024, so the largest fraction that still reads
        // as kind 1 is 1023/1024, about 0.99902. A seed rounded up to 2 would change the kind.
        EXPECT_LT(c.w - 1, 0.9995f);
    }
    // Timber: the pith sits 15 to 130 mm outside the thin face and within 50 mm of the middle of the wide
    // one.
    const glm::vec4 lo = Lo(Channel(*timber, 1));
    // Here x is counted from the pith, so its smallest value is the gap to the nearer thin face.
    // The tolerances cover half precision, which steps by 0.125 mm from 128 mm upwards.
    EXPECT_GE(lo.x, 15 - 1e-2f);
    EXPECT_LE(lo.x, 130 + 0.1f);
    const float middle =
        (Lo(Channel(*timber, 1)).y + Hi(Channel(*timber, 1)).y) / 2;  // v of the middle minus the pith's
    EXPECT_LE(std::abs(middle), 50 + 0.25f);
    for (const auto& c : Channel(*timber, 1))
        EXPECT_EQ(std::floor(c.w), 0);
    // Every vertex of one piece carries the same seed.
    EXPECT_EQ(Lo(Channel(*timber, 1)).w, Hi(Channel(*timber, 1)).w);
}

TEST(TimberLook, EmptyMeshesAreLeftAlone) {
    engine::Mesh empty;
    EXPECT_EQ(TimberLook::Bake(empty, 1, Kind::Timber, {0, 1, 0}), 0);
    auto noTriangles = Board({10, 10, 10});
    noTriangles->Triangles.clear();
    EXPECT_EQ(TimberLook::Bake(*noTriangles, 1, Kind::Timber, {0, 1, 0}), 0);
    // Neither the half-precision nor the full-precision form of the set may be filled when there
    // are no pieces.
    EXPECT_TRUE(Channel(*noTriangles, 1).empty() && noTriangles->Uvs[1].empty());
}

TEST(TimberLook, ScaleComesFromTheLargestDimensionOverTheLargestSide) {
    auto m = Board({24, 0.45f, 1.98f});
    core::Element e;
    EXPECT_EQ(TimberLook::MmPerUnit(*m, e), 1) << "no dimensions";
    e.DimsMm = std::vector<double>{2400, 45};
    EXPECT_EQ(TimberLook::MmPerUnit(*m, e), 1) << "fewer than three";
    e.DimsMm = std::vector<double>{45, 2400, 198};
    // The order of the dimensions does not matter: the largest, 2400 mm, is divided by the longest
    // side of the mesh, 24 units, which gives 100.
    EXPECT_NEAR(TimberLook::MmPerUnit(*m, e), 100, 1e-3f);
    EXPECT_EQ(TimberLook::MmPerUnit(engine::Mesh{}, e), 1) << "no side";
    EXPECT_NEAR(TimberLook::Hash(0), 0, 1e-6f);
    // The fraction is measured from the next lower whole number, so -0.25 gives 0.75 and a
    // negative input still lands between 0 and 1.
    EXPECT_NEAR(TimberLook::Frac(-0.25f), 0.75f, 1e-6f);
}

// A bundle bound to hand-made mesh objects under a model root, as the load sequence leaves it.
class TimberApply : public ::testing::Test {
  protected:
    TimberApply() {
        platform.Log.SetPrinting(false);
        // The Timber shader is looked up in this folder, so it has to be set before a test calls
        // Apply.
        platform.PackageFolder = TOMMERLY_ASSETS_DIR;
        listening = platform.Log.Listen(
            [this](const std::string& m, const std::string&, engine::LogLevel) { lines.push_back(m); });
        world = std::make_unique<engine::World>(platform);
        root = world->CreateObject("Tommerly");
        bundle = root->AddComponent<ElementBundle>();
        look = root->AddComponent<TimberLook>();
        model = root->CreateChild("Model");
    }
    // A mesh object at `at` (model units) and its element record with the matching centre.
    void Add(int id, const std::string& material, std::shared_ptr<engine::Mesh> mesh, glm::vec3 at,
             bool renderer = true) {
        engine::GameObject* o = model->CreateChild("node_" + std::to_string(id));
        o->GetTransform().SetLocalPosition(at);
        o->AddComponent<engine::MeshFilter>()->Mesh = mesh;
        if (renderer) {
            auto* r = o->AddComponent<engine::MeshRenderer>();
            // Each renderer starts with its own material of this name, whatever the record says,
            // so the tests recognise an untouched renderer by "WoodSoft2", even for glass.
            r->SetSharedMaterial(std::make_shared<engine::Material>("WoodSoft2", engine::shaders::Lit));
        }
        const glm::vec3 c = ElementBundle::SceneToFileMm(at + mesh->LocalBounds.Center);
        // The scene has 100 mm per model unit: a 24-unit stud is recorded as 2400 mm, from which
        // Apply can work the scale back out.
        const glm::vec3 d = mesh->LocalBounds.Size() * 100.0f;
        records.push_back({{"id", id},
                           {"node", "node_" + std::to_string(id)},
                           {"kind", "wall"},
                           {"name", "Vegg_" + std::to_string(id)},
                           {"material", material},
                           {"centre_mm", {c.x, c.y, c.z}},
                           {"dims_mm", {d.x, d.y, d.z}}});
    }
    void Bind() {
        // Bind comes after the last Add, since the records are handed over as one text here, and
        // they must be loaded before Attach ties them to the nodes under the model.
        bundle->Load(records.dump());
        bundle->Attach(model->GetTransform());
    }
    engine::MeshRenderer* RendererOf(int id) const {
        return model->FindChild("node_" + std::to_string(id))->GetComponent<engine::MeshRenderer>();
    }

    engine::Platform platform;
    std::unique_ptr<engine::World> world;
    engine::GameObject *root = nullptr, *model = nullptr;
    ElementBundle* bundle = nullptr;
    TimberLook* look = nullptr;
    nlohmann::json records = nlohmann::json::array();
    std::vector<std::string> lines;
    // Declared last and so destroyed first, before the lines its callback writes to and the
    // platform whose log it listens on.
    engine::Subscription listening;
};

TEST_F(TimberApply, ASharedMeshIsBakedOnceAndEveryRendererGetsTheMaterial) {
    auto stud = Board({0.48f, 24, 1.98f});
    Add(1, "WoodSoft2", stud, {0, 12, 0});
    Add(2, "WoodSoft2", stud, {6, 12, 0});
    Add(3, "Masonite", Board({24, 24, 0.1f}), {20, 12, 0});
    Add(4, "Glass", Board({10, 10, 0.1f}), {40, 12, 0});
    // The material of this element says timber, but without triangles there is no piece to bake,
    // so it must end up among those left as delivered.
    auto flat = Board({1, 1, 1});
    flat->Triangles.clear();
    Add(5, "WoodSoft2", flat, {60, 0, 0});
    Bind();
    EXPECT_EQ(look->Apply(bundle), 2) << "one stud piece (baked once) and one board";
    ASSERT_TRUE(look->SharedMaterial());
    EXPECT_EQ(look->SharedMaterial()->Name, "Timber");
    EXPECT_EQ(look->SharedMaterial()->Shader, "Timber");
    for (int id : {1, 2, 3})
        EXPECT_EQ(RendererOf(id)->SharedMaterial(), look->SharedMaterial()) << id;
    for (int id : {4, 5})
        EXPECT_EQ(RendererOf(id)->SharedMaterial()->Name, "WoodSoft2") << id << " stays as delivered";
    // One entry per vertex shows that the second element using the stud did not add another set.
    EXPECT_EQ(Channel(*stud, 1).size(), stud->Vertices.size());
    // Elements and meshes are counted apart: the two studs count as 2 Timber but share one mesh,
    // and the board is the second. The glass and the mesh without triangles are the 2 left.
    EXPECT_EQ(
        lines.back(),
        "[Tommerly] timber: 2 pieces across 2 meshes (2 Timber, 1 Hardboard); 2 left exactly as delivered");
}

TEST_F(TimberApply, UnreadableMeshesAreCountedAndAMissingShaderLeavesEverything) {
    auto locked = Board({0.48f, 24, 1.98f});
    locked->IsReadable = false;
    Add(1, "WoodSoft2", locked, {0, 12, 0});
    // This element has no renderer. Its mesh is readable, yet nothing is baked, and the summary
    // below counts one element as left, not two.
    Add(2, "WoodSoft2", Board({0.48f, 24, 1.98f}), {6, 12, 0}, false);
    Bind();
    EXPECT_EQ(look->Apply(bundle), 0);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "[Tommerly] timber: 1 meshes are not readable — those pieces stay flat"),
              lines.end());
    EXPECT_EQ(lines.back(), "[Tommerly] timber: 0 pieces across 0 meshes (); 1 left exactly as delivered");
    EXPECT_EQ(look->Apply(nullptr), 0);
}

TEST_F(TimberApply, WithoutTheShaderEverythingStaysAsDelivered) {
    Add(1, "WoodSoft2", Board({0.48f, 24, 1.98f}), {0, 12, 0});
    Bind();
    // A second platform with its own log and package folder; the bundle still comes from the
    // fixture's world, so the shader is all that Apply lacks.
    engine::Platform bare;
    bare.Log.SetPrinting(false);
    bare.PackageFolder = "/nonexistent";
    std::vector<std::string> warnings;
    auto sub = bare.Log.Listen(
        [&](const std::string& m, const std::string&, engine::LogLevel) { warnings.push_back(m); });
    engine::World other(bare);
    TimberLook* lonely = other.CreateObject("Tommerly")->AddComponent<TimberLook>();
    EXPECT_EQ(lonely->Apply(bundle), 0);
    EXPECT_EQ(warnings, std::vector<std::string>{"[Tommerly] no Timber shader — timber stays as delivered"});
    EXPECT_EQ(RendererOf(1)->SharedMaterial()->Name, "WoodSoft2");
}

}  // namespace
}  // namespace tommerly::app

namespace tommerly::app {
namespace {

TEST(TimberInLoading, WallsGetTheTimberMaterialAtTheStageMaterialer) {
    testing::AppHarness h;
    testing::ModelFixture f;
    // Wall 1 keeps the fixture's default material, which counts as the 1 Timber in the log line;
    // wall 2 is the 1 Hardboard.
    f.Add(1, "wall", {0, 0, 0}, {4000, 2400, 200});
    f.Add(2, "wall", {0, 0, 3000}, {4000, 2400, 3200}).Material = "Masonite";
    f.Add(3, "opening", {1000, 900, 0}, {2190, 2090, 200}).Material = "Glass";
    h.Package.Write("elements.json", f.ElementsJson());
    h.Package.Write("model.glb", f.Glb());
    // The harness has a package folder of its own, so both shader sources are copied in before
    // Boot; without them the walls would stay as delivered.
    std::filesystem::create_directories(h.Package.Path() + "/shaders");
    for (const char* s : {"Timber.vert", "Timber.frag"})
        std::filesystem::copy_file(std::string(TOMMERLY_ASSETS_DIR) + "/shaders/" + s,
                                   h.Package.Path() + "/shaders/" + s);
    AppRoot& app = h.Boot();
    bool ready = false;
    app.Ready.Add([&] { ready = true; });
    ASSERT_TRUE(h.RunUntil([&] { return ready; }));
    ASSERT_TRUE(app.Timber());
    ASSERT_TRUE(app.Timber()->SharedMaterial());
    for (int id : {1, 2}) {
        auto* t = app.Bundle()->TransformFor(id);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->Object().GetComponent<engine::MeshRenderer>()->SharedMaterial(),
                  app.Timber()->SharedMaterial());
    }
    // The glass opening went through the same loading and must not share the timber material.
    EXPECT_NE(app.Bundle()->TransformFor(3)->Object().GetComponent<engine::MeshRenderer>()->SharedMaterial(),
              app.Timber()->SharedMaterial());
    EXPECT_TRUE(h.LoggedContaining("[Tommerly] timber: 2 pieces across 2 meshes (1 Timber, 1 Hardboard)"));
}

}  // namespace
}  // namespace tommerly::app
