#include "engine/render/static_geometry.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/gl_fixture.h"
#include "engine/render/half_float.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/null_backend.h"
#include "engine/render/packed_normal.h"
#include "engine/render/primitives.h"
#include "engine/render/scene_cover.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::engine {
namespace {

// Each call makes a new material object, even for the same colour. Boxes meant to share a chunk
// must therefore be given the same pointer, as Row does with red and blue.
std::shared_ptr<Material> Flat(glm::vec4 c) {
    auto m = std::make_shared<Material>("flat", shaders::Unlit);
    m->Color = c;
    return m;
}

// A row of boxes along x under one merged root, in front of a camera at the origin looking along +z.
struct Row {
    GameObject* root = nullptr;
    std::vector<GameObject*> boxes;
    std::shared_ptr<Material> red = Flat({1, 0, 0, 1}), blue = Flat({0, 0, 1, 1});

    // Even boxes are red and odd ones blue, so 20 boxes give ten of each. They stand one unit
    // apart from x = -count / 2: with 20, box 0 is at -10 and box 19 at 9.
    Row(World& world, int count, float z = 50) {
        root = world.CreateObject("Model");
        root->AddComponent<StaticGeometry>();
        for (int i = 0; i < count; ++i) {
            GameObject* b = Primitives::CreateBox(*root, "box " + std::to_string(i));
            b->GetTransform().SetLocalPosition({float(i) - float(count) / 2, 0, z});
            b->GetTransform().SetLocalScale(glm::vec3(0.8f));
            b->GetComponent<MeshRenderer>()->SetSharedMaterial(i % 2 ? blue : red);
            boxes.push_back(b);
        }
    }
    // Dereferences the batch unchecked, so call it once a frame has been stepped after the row was
    // made.
    StaticBatch& Batch() const { return *root->GetComponent<StaticGeometry>()->Batch(); }
    // Indices of `chunk`'s members that draw now.
    uint32_t VisibleIndices(size_t chunk) const {
        // Each run's second number is its count of indices. A hidden member shortens or splits the
        // runs, so their sum falls by that member's share.
        std::vector<std::pair<uint32_t, uint32_t>> runs;
        Batch().VisibleRuns(chunk, runs);
        uint32_t n = 0;
        for (const auto& r : runs)
            n += r.second;
        return n;
    }
};

// Members are destroyed from the last up: the drawing subscription ends first, while the backend
// and the world it joins are still there, and the platform the world was built on goes last.
class StaticGeometryTest : public ::testing::Test {
  protected:
    StaticGeometryTest() {
        platform.Log.SetPrinting(false);
        platform.Screen.Width = 390;
        platform.Screen.Height = 844;
        world = std::make_unique<World>(platform);
        GameObject* camObject = world->CreateObject("Camera");
        cam = camObject->AddComponent<Camera>();
        cam->NearClipPlane = 0.05f;
        cam->FarClipPlane = 200;
        drawing = backend.Attach(*world);
    }
    // Returns a reference to the backend's own counters. Later calls to backend.Stats() in a test
    // still speak of this frame, until the next step.
    const FrameStats& Frame() {
        world->Step(1.0f / 60);
        return backend.Stats();
    }

    Platform platform;
    std::unique_ptr<World> world;
    Camera* cam = nullptr;
    NullBackend backend;
    Subscription drawing;
};

TEST_F(StaticGeometryTest, OneDrawPerMaterialWhateverEachRendererDoes) {
    Row row(*world, 20);
    EXPECT_EQ(Frame().MeshDraws, 2) << "twenty boxes in two materials";
    EXPECT_EQ(backend.Stats().MergedDraws, 2);
    ASSERT_EQ(row.Batch().Chunks().size(), 2u);
    const uint32_t all = row.Batch().Chunks()[0].IndexCount;
    // Chunk 0 holds the ten red boxes, all of the same primitive, so a tenth of its indices is one
    // box.
    const uint32_t perBox = all / 10;

    // A layer switched off: its renderers leave their chunk's draw, the draw stays one.
    row.boxes[0]->GetComponent<MeshRenderer>()->SetEnabled(false);
    // Boxes 0 and 2 are both red, so both losses fall on chunk 0, one by a disabled renderer and
    // one by an inactive object. Eight of its ten boxes stay.
    row.boxes[2]->SetActive(false);
    EXPECT_EQ(Frame().MeshDraws, 2);
    EXPECT_EQ(row.VisibleIndices(0), all - 2 * perBox);

    // A highlight: that renderer draws alone in its new material; its chunk leaves it out.
    row.boxes[4]->GetComponent<MeshRenderer>()->SetSharedMaterial(Flat({1, 1, 0, 1}));
    // Two chunks and the lone box. MergedDraws counts the chunks only, so it stays at 2.
    EXPECT_EQ(Frame().MeshDraws, 3);
    EXPECT_EQ(backend.Stats().MergedDraws, 2);
    EXPECT_EQ(row.VisibleIndices(0), all - 3 * perBox);
    // Back to the merged material: back in the chunk.
    row.boxes[4]->GetComponent<MeshRenderer>()->SetSharedMaterial(row.red);
    row.boxes[0]->GetComponent<MeshRenderer>()->SetEnabled(true);
    row.boxes[2]->SetActive(true);
    EXPECT_EQ(Frame().MeshDraws, 2);
    EXPECT_EQ(row.VisibleIndices(0), all);

    // One box moved off its merged place draws alone where it is now; moving the whole root does not.
    row.boxes[1]->GetTransform().SetLocalPosition({0.5f, 1.5f, 50});
    EXPECT_EQ(Frame().MeshDraws, 3);
    // The very place the constructor gave box 1 (1 - 20 / 2 = -9), so it counts as unmoved and
    // goes back into the blue chunk.
    row.boxes[1]->GetTransform().SetLocalPosition({1.0f - 10, 0, 50});
    // Members are compared by their place relative to the root, which a move of the root leaves as
    // it was. The one frame below thus checks both the return of box 1 and the moved root.
    row.root->GetTransform().SetPosition({0.5f, 0, 1});
    EXPECT_EQ(Frame().MeshDraws, 2);
    EXPECT_EQ(backend.Stats().MergedDraws, 2);

    // A renderer added afterwards draws alone; a rebuild takes it in.
    Primitives::CreateBox(*row.root, "late")->GetComponent<MeshRenderer>()->SetSharedMaterial(row.blue);
    // The late box uses the blue material, which already has a chunk, and still costs a draw of
    // its own until the rebuild.
    EXPECT_EQ(Frame().MeshDraws, 3);
    row.root->GetComponent<StaticGeometry>()->Rebuild();
    EXPECT_EQ(Frame().MeshDraws, 2);
}

TEST_F(StaticGeometryTest, ChunksOutsideTheViewAreNotDrawn) {
    Row row(*world, 6);
    EXPECT_EQ(Frame().MeshDraws, 2);
    cam->GetTransform().SetRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
    EXPECT_EQ(Frame().MeshDraws, 0) << "looking away";
    // Chunks are culled whole: the count is 2 for the two materials, not 6 for the boxes.
    EXPECT_EQ(backend.Stats().Culled, 2);
    cam->GetTransform().SetRotation(glm::quat(1, 0, 0, 0));
    // The boxes stand at z = 50, so a far plane at 30 leaves out the whole row although the camera
    // faces it again.
    cam->FarClipPlane = 30;
    EXPECT_EQ(Frame().MeshDraws, 0) << "beyond the far plane";
    cam->FarClipPlane = 200;
    // A lone renderer outside the view is left out too.
    GameObject* lone = Primitives::CreateBox(*world->CreateObject("Marker"), "behind");
    lone->GetTransform().SetPosition({0, 0, -5});
    EXPECT_EQ(Frame().MeshDraws, 2);
    // The two chunks are in view again, so the one culled item is the box behind the camera.
    EXPECT_EQ(backend.Stats().Culled, 1);
}

TEST_F(StaticGeometryTest, AHiddenRootIsMergedAheadButNotDrawn) {
    Row row(*world, 4);
    row.root->SetActive(false);
    EXPECT_EQ(Frame().MeshDraws, 0);
    EXPECT_TRUE(row.Batch().Built()) << "merged while hidden, so it can go up before it shows";
    row.root->SetActive(true);
    EXPECT_EQ(Frame().MeshDraws, 2);
}

TEST_F(StaticGeometryTest, ACoveringScreenStopsAll3dDrawing) {
    Row row(*world, 4);
    // This box is not under the merged root, so it draws alone and makes three draws with the two
    // chunks. The cover must stop both kinds.
    Primitives::CreateBox(*world->CreateObject("Marker"), "marker")->GetTransform().SetPosition({0, 0, 5});
    EXPECT_EQ(Frame().MeshDraws, 3);
    EXPECT_FALSE(backend.Stats().Covered);
    GameObject* page = world->CreateObject("Page");
    auto* cover = page->AddComponent<SceneCover>();
    EXPECT_EQ(Frame().MeshDraws, 0);
    EXPECT_TRUE(backend.Stats().Covered);
    // No camera is processed at all under a cover, which is more than finding nothing to draw.
    EXPECT_EQ(backend.Stats().Cameras, 0);
    cover->SetEnabled(false);
    EXPECT_EQ(Frame().MeshDraws, 3);
    // Switched on again first, so that the inactive page alone is what lifts the cover below.
    cover->SetEnabled(true);
    page->SetActive(false);  // a closed screen covers nothing
    EXPECT_EQ(Frame().MeshDraws, 3);
}

// However the members are cut into chunks, every chunk keeps under its vertex cap, every index stays within
// its chunk's vertices, and every merged vertex lies where its mesh's vertex lies in the root's space.
TEST_F(StaticGeometryTest, MergedVerticesLieWhereTheirMeshesPutThem) {
    GameObject* root = world->CreateObject("Model");
    root->GetTransform().SetPositionAndRotation({3, 0, 2}, glm::angleAxis(0.4f, glm::vec3(0, 1, 0)));
    auto* geometry = root->AddComponent<StaticGeometry>();
    auto material = Flat({1, 1, 1, 1});
    auto big = std::make_shared<Mesh>();
    const int side = 170;  // 28 900 vertices a mesh, so four meshes need two chunks
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            big->Vertices.emplace_back(float(x) * 0.01f, float(y) * 0.01f, 0);
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            const auto i = uint32_t(y * side + x);
            big->Triangles.insert(big->Triangles.end(), {i, i + 1, i + uint32_t(side)});
        }
    big->SubMeshes = {{0, uint32_t(big->Triangles.size())}};
    big->RecalculateBounds();
    for (int k = 0; k < 4; ++k) {
        GameObject* part = root->CreateChild("part " + std::to_string(k));
        part->GetTransform().SetLocalPosition({float(k) * 4, 0, 10});
        part->GetTransform().SetLocalScale({1, 2, k % 2 ? -1.0f : 1.0f});
        part->AddComponent<MeshFilter>()->Mesh = big;
        part->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    }
    Frame();
    const StaticBatch& batch = *geometry->Batch();
    ASSERT_GE(batch.Chunks().size(), 2u);
    const glm::mat4 rootInverse = glm::inverse(root->GetTransform().LocalToWorld());
    for (size_t c = 0; c < batch.Chunks().size(); ++c) {
        StaticBatch::Geometry g;
        batch.Fill(c, g);
        EXPECT_LE(g.Vertices.size(), size_t(StaticBatch::ChunkVertices)) << "chunk " << c;
        EXPECT_EQ(g.Indices.size(), batch.Chunks()[c].IndexCount) << "chunk " << c;
        for (uint32_t i : g.Indices)
            ASSERT_LT(i, g.Vertices.size()) << "chunk " << c;
        size_t at = 0;
        for (uint32_t id : batch.Chunks()[c].Members) {
            const auto& m = batch.Members()[id];
            for (size_t v = 0; v < m.MeshData->Vertices.size(); v += 997) {
                const glm::vec3 want = glm::vec3(m.Relative * glm::vec4(m.MeshData->Vertices[v], 1));
                EXPECT_NEAR(glm::distance(g.Vertices[at + v], want), 0, 1e-4f) << "chunk " << c;
            }
            at += m.MeshData->Vertices.size();
        }
    }
    // And the relative places are the parts' own.
    for (const auto& child : root->Children()) {
        const auto* r = child->GetComponent<MeshRenderer>();
        bool found = false;
        for (const auto& m : batch.Members())
            if (glm::distance(glm::vec3(m.Relative[3]),
                              glm::vec3((rootInverse * child->GetTransform().LocalToWorld())[3])) < 1e-5f)
                found = true;
        EXPECT_TRUE(found) << r->Object().Name();
    }
}

// Normals merge packed as the GPU reads them: a member standing unturned in its root gives the packed form of
// its own, one turned or mirrored carries its normals round with it, and one without normals reads the zero
// normal.
TEST_F(StaticGeometryTest, MergedNormalsTurnWithTheirMembers) {
    GameObject* root = world->CreateObject("Model");
    root->GetTransform().SetLocalPosition({0, 0, 10});
    root->AddComponent<StaticGeometry>();
    auto material = Flat({1, 1, 1, 1});
    auto bare = std::make_shared<Mesh>(*Primitives::BoxMesh());
    bare->Normals.clear();
    const struct {
        const char* name;
        glm::quat turn;
        glm::vec3 scale;
        std::shared_ptr<Mesh> mesh;
    } cases[] = {
        {"unturned", glm::quat(1, 0, 0, 0), glm::vec3(1), Primitives::BoxMesh()},
        {"turned a quarter about y", glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0)), glm::vec3(1),
         Primitives::BoxMesh()},
        {"turned and mirrored", glm::angleAxis(0.3f, glm::vec3(1, 0, 0)), glm::vec3(-1, 1, 1),
         Primitives::BoxMesh()},
        {"without normals", glm::quat(1, 0, 0, 0), glm::vec3(1), bare},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        GameObject* part = root->CreateChild(cases[i].name);
        part->GetTransform().SetLocalPosition({float(i) * 2, 0, 0});
        part->GetTransform().SetLocalRotation(cases[i].turn);
        part->GetTransform().SetLocalScale(cases[i].scale);
        part->AddComponent<MeshFilter>()->Mesh = cases[i].mesh;
        part->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    }
    Frame();
    const StaticBatch& batch = *root->GetComponent<StaticGeometry>()->Batch();
    ASSERT_EQ(batch.Chunks().size(), 1u);
    StaticBatch::Geometry g;
    batch.Fill(0, g);
    ASSERT_EQ(g.Normals.size(), g.Vertices.size());
    size_t at = 0;
    int seen = 0;
    for (uint32_t id : batch.Chunks()[0].Members) {
        const auto& m = batch.Members()[id];
        const Mesh& mesh = *m.MeshData;
        // Each part stands 2 m further along x than the one before.
        const auto i = size_t(std::lround(m.Relative[3].x / 2));
        ASSERT_LT(i, std::size(cases));
        const auto* c = &cases[i];
        ++seen;
        const glm::mat3 turn = glm::mat3_cast(c->turn) * glm::mat3(glm::scale(glm::mat4(1), c->scale));
        const glm::mat3 normalTurn = glm::transpose(glm::inverse(turn));
        for (size_t v = 0; v < mesh.Vertices.size(); ++v) {
            const uint32_t got = g.Normals[at + v];
            if (c->mesh == bare)
                EXPECT_EQ(UnpackNormal(got), glm::vec3(0)) << c->name;
            else if (c->turn == glm::quat(1, 0, 0, 0) && c->scale == glm::vec3(1))
                EXPECT_EQ(got, PackNormal(Primitives::BoxMesh()->Normals[v])) << c->name << " vertex " << v;
            else
                EXPECT_LT(glm::distance(UnpackNormal(got), normalTurn * Primitives::BoxMesh()->Normals[v]),
                          3.0f / 511)
                    << c->name << " vertex " << v;
        }
        at += mesh.Vertices.size();
    }
    EXPECT_EQ(seen, int(std::size(cases)));
}

// A texture set merges in half precision while every member holding it holds it so; one member in full
// floats makes the chunk's set full floats (halves converted), and a member without the set reads zeros.
TEST_F(StaticGeometryTest, TextureSetsMergeInTheFormTheirMembersHoldThem) {
    const auto wood = std::make_shared<Material>("wood", "Timber");
    const glm::vec4 value(40, 60, 2400, 0.375f);
    // Makes one box for each letter: 'h' gives it the second texture set in halves, 'f' in full
    // floats, and another letter leaves it without. Box i holds value * (i + 1), so a reading
    // tells which member it came from. Returns whether the chunk is marked as half, and its filled
    // geometry.
    auto build = [&](const std::vector<char>& forms) {
        GameObject* root = world->CreateObject("Model");
        root->AddComponent<StaticGeometry>();
        for (size_t i = 0; i < forms.size(); ++i) {
            GameObject* b = Primitives::CreateBox(*root, "box " + std::to_string(i));
            b->GetTransform().SetLocalPosition({float(i), 0, 50});
            // A copy, so that the texture set goes on this box's mesh alone.
            auto mesh = std::make_shared<Mesh>(*b->GetComponent<MeshFilter>()->Mesh);
            // The value and its double are exact in half precision (2400 and 4800 are multiples of
            // the steps there, 2 and 4), so the checks below can compare for equality.
            if (forms[i] == 'h') mesh->HalfUvs[1].assign(mesh->Vertices.size(), ToHalf(value * float(i + 1)));
            if (forms[i] == 'f') mesh->Uvs[1].assign(mesh->Vertices.size(), value * float(i + 1));
            b->GetComponent<MeshFilter>()->Mesh = mesh;
            b->GetComponent<MeshRenderer>()->SetSharedMaterial(wood);
        }
        Frame();
        const StaticBatch& batch = *root->GetComponent<StaticGeometry>()->Batch();
        EXPECT_EQ(batch.Chunks().size(), 1u);
        StaticBatch::Geometry g;
        batch.Fill(0, g);
        return std::make_pair(batch.Chunks()[0].HalfUvs[1], g);
    };
    const auto [allHalf, halves] = build({'h', 'h', '-'});
    EXPECT_TRUE(allHalf);
    EXPECT_TRUE(halves.Uvs[1].empty());
    ASSERT_EQ(halves.HalfUvs[1].size(), halves.Vertices.size());
    // The first vertex belongs to the first box and the last vertex to the last one, here the box
    // without the set.
    EXPECT_EQ(FromHalf(halves.HalfUvs[1].front()), value);
    EXPECT_EQ(FromHalf(halves.HalfUvs[1].back()), glm::vec4(0)) << "the member without the set";

    const auto [mixedHalf, mixed] = build({'h', 'f'});
    EXPECT_FALSE(mixedHalf);
    EXPECT_TRUE(mixed.HalfUvs[1].empty());
    ASSERT_EQ(mixed.Uvs[1].size(), mixed.Vertices.size());
    EXPECT_EQ(mixed.Uvs[1].front(), value) << "converted from half";
    EXPECT_EQ(mixed.Uvs[1].back(), value * 2.0f);
}

// One mesh of two boxes that share no vertex: a large one and a small one `offset` from it.
std::shared_ptr<Mesh> TwoPieces(float large, float small, glm::vec3 offset = {2, 0, 0}) {
    const auto box = Primitives::BoxMesh();
    auto mesh = std::make_shared<Mesh>();
    // The small box first, so that putting larger pieces first has something to do.
    const float sizes[2] = {small, large};
    const glm::vec3 at[2] = {offset, {0, 0, 0}};
    for (int p = 0; p < 2; ++p) {
        const auto base = uint32_t(mesh->Vertices.size());
        for (size_t v = 0; v < box->Vertices.size(); ++v) {
            mesh->Vertices.push_back(box->Vertices[v] * sizes[p] + at[p]);
            mesh->Normals.push_back(box->Normals[v]);
        }
        for (uint32_t i : box->Triangles)
            mesh->Triangles.push_back(base + i);
    }
    mesh->RecalculateBounds();
    return mesh;
}

TEST_F(StaticGeometryTest, MergedTrianglesGoLargerPiecesFirstAndCoarseLevelsLeaveTheSmallOnesOut) {
    GameObject* root = world->CreateObject("Model");
    root->AddComponent<StaticGeometry>();
    GameObject* o = root->CreateChild("two pieces");
    o->AddComponent<MeshFilter>()->Mesh = TwoPieces(4, 0.01f);
    o->AddComponent<MeshRenderer>()->SetSharedMaterial(Flat({1, 0, 0, 1}));
    o->GetTransform().SetLocalPosition({0, 0, 20});
    Frame();
    StaticBatch& batch = *root->GetComponent<StaticGeometry>()->Batch();
    ASSERT_EQ(batch.Chunks().size(), 1u);
    StaticBatch::Geometry g;
    batch.Fill(0, g);
    const uint32_t boxIndices = uint32_t(Primitives::BoxMesh()->Triangles.size());
    const auto boxVertices = uint32_t(Primitives::BoxMesh()->Vertices.size());
    ASSERT_EQ(g.Indices.size(), 2u * boxIndices);
    const float diagonal = glm::length(batch.Chunks()[0].RootBounds.Size());
    // What a level keeps, over every facing group.
    auto kept = [](const ChunkLayout& layout, int level) {
        uint32_t n = 0;
        for (const auto& group : layout.Kept)
            n += group[size_t(level)];
        return n;
    };
    for (int level = 0; level < DetailLevel::Count; ++level) {
        // Both boxes show from outside.
        const bool small = DetailLevel::Keeps(level, 0.01f * std::sqrt(3.0f), diagonal, true);
        const bool large = DetailLevel::Keeps(level, 4 * std::sqrt(3.0f), diagonal, true);
        EXPECT_EQ(kept(g.Layout, level), (small ? boxIndices : 0) + (large ? boxIndices : 0)) << level;
    }
    EXPECT_EQ(kept(g.Layout, 1), 2 * boxIndices) << "a small box, 1/400 of the chunk";
    EXPECT_EQ(kept(g.Layout, 2), boxIndices) << "left out from 1/256 of the chunk on";
    // Found later (as the GL backend does, off the main thread), the order and counts come out the same.
    StaticBatch::Geometry first;
    StaticBatch::Outside later;
    batch.Fill(0, first, &later);
    ASSERT_FALSE(later.Empty());
    std::vector<uint8_t> seen;
    StaticBatch::FindShowing(later, seen);
    std::vector<uint32_t> indices = later.Indices;
    ChunkLayout layout;
    StaticBatch::Order(later, seen, indices, layout);
    EXPECT_EQ(indices, g.Indices);
    EXPECT_EQ(layout.Kept, g.Layout.Kept);
    EXPECT_EQ(layout.GroupFirst, g.Layout.GroupFirst);
    // At a level each face group starts with the large box's faces: the small box's come after them.
    ChunkLayout::Runs runs;
    g.Layout.Draw(0x7f, 2, runs);
    uint32_t drawn = 0;
    for (const auto& [from, count] : runs)
        for (uint32_t i = from; i < from + count; ++i, ++drawn)
            EXPECT_GE(g.Indices[i], boxVertices) << i;
    EXPECT_EQ(drawn, boxIndices);
    // Uploaded without what the search needs gathered, the arrays are those the later search starts from.
    StaticBatch::Geometry unsearched;
    EXPECT_TRUE(batch.FillUnsearched(0, unsearched));
    EXPECT_EQ(unsearched.Vertices, first.Vertices);
    EXPECT_EQ(unsearched.Indices, first.Indices);
    EXPECT_EQ(unsearched.Layout.Kept, first.Layout.Kept);
    EXPECT_EQ(unsearched.Layout.GroupFirst, first.Layout.GroupFirst);
}

// A chunk inside a closed box: searched, its pieces do not show and the coarsest levels leave them out;
// with more reaching into its box than the search gathers, it is not searched and keeps them.
TEST_F(StaticGeometryTest, WhatShowsFromOutsideIsSearchedOnlyWithinTheSearchsReach) {
    const uint32_t boxIndices = uint32_t(Primitives::BoxMesh()->Triangles.size());
    struct Case {
        const char* name;
        size_t unusedCoverVertices;
        bool searched;
        uint32_t coarsest;  // the pieces' indices at the coarsest level
    };
    for (const Case& k :
         {Case{"a small cover", 0, true, 0u},
          Case{"a cover past the reach", StaticBatch::SearchVertices, false, 2 * boxIndices}}) {
        SCOPED_TRACE(k.name);
        GameObject* root = world->CreateObject("Model");
        root->AddComponent<StaticGeometry>();
        root->GetTransform().SetLocalPosition({0, 0, 20});
        GameObject* pieces = root->CreateChild("two pieces");
        pieces->AddComponent<MeshFilter>()->Mesh = TwoPieces(1, 0.9f);
        pieces->AddComponent<MeshRenderer>()->SetSharedMaterial(Flat({1, 0, 0, 1}));
        auto cover = std::make_shared<Mesh>(*Primitives::BoxMesh());
        // Vertices no triangle uses, at a corner the box has: the reach counts vertices, the picture not.
        cover->Vertices.resize(cover->Vertices.size() + k.unusedCoverVertices, cover->Vertices.front());
        cover->Normals.resize(cover->Vertices.size(), cover->Normals.front());
        cover->RecalculateBounds();
        GameObject* around = root->CreateChild("cover");
        around->AddComponent<MeshFilter>()->Mesh = cover;
        around->AddComponent<MeshRenderer>()->SetSharedMaterial(Flat({0, 0, 1, 1}));
        around->GetTransform().SetLocalPosition({1, 0, 0});
        around->GetTransform().SetLocalScale(glm::vec3(10));
        Frame();
        const StaticBatch& batch = *root->GetComponent<StaticGeometry>()->Batch();
        ASSERT_EQ(batch.Chunks().size(), 2u);
        ASSERT_EQ(batch.Chunks()[0].Members.size(), 1u) << "the pieces' chunk first";
        EXPECT_EQ(batch.SearchFits(0), k.searched);
        StaticBatch::Geometry unsearched, now, first;
        EXPECT_EQ(batch.FillUnsearched(0, unsearched), k.searched) << "whether the backend asks for a search";
        batch.Fill(0, now);
        uint32_t coarsest = 0;
        for (const auto& kept : now.Layout.Kept)
            coarsest += kept[DetailLevel::Count - 1];
        EXPECT_EQ(coarsest, k.coarsest);
        StaticBatch::Outside later;
        batch.Fill(0, first, &later);
        EXPECT_EQ(later.Empty(), !k.searched);
        EXPECT_EQ(later.Around.empty(), !k.searched) << "nothing gathered for a search that does not run";
        EXPECT_EQ(unsearched.Layout.Kept, first.Layout.Kept);
        world->Destroy(root);
        Frame();
    }
}

TEST_F(StaticGeometryTest, ACameraPaintedOverByALaterClearIsNotDrawn) {
    Row row(*world, 4);
    GameObject* over = world->CreateObject("Over");
    auto* front = over->AddComponent<Camera>();
    front->Depth = 10;
    front->CullingMask = 0;
    EXPECT_EQ(Frame().Cameras, 1);
    EXPECT_EQ(Frame().MeshDraws, 0) << "the camera under it would have drawn the row";
    front->ClearFlags = CameraClear::Depth;
    EXPECT_EQ(Frame().Cameras, 2);
    EXPECT_GT(Frame().MeshDraws, 0) << "clearing only depth, it keeps what is under it";
}

// The same on the GPU: what is merged draws, a hidden member leaves a hole, a highlighted one shows its
// colour.
class StaticGeometryRenderTest : public testing::GlFixture {};

TEST_F(StaticGeometryRenderTest, HiddenAndHighlightedMembersShowAsSuch) {
    GameObject* camObject = world->CreateObject("Camera");
    auto* cam = camObject->AddComponent<Camera>();
    cam->BackgroundColor = {0, 0, 0, 1};
    cam->NearClipPlane = 0.05f;
    cam->FarClipPlane = 200;
    GameObject* root = world->CreateObject("Model");
    root->AddComponent<StaticGeometry>();
    auto red = Flat({1, 0, 0, 1});
    GameObject* left = Primitives::CreateBox(*root, "left");
    GameObject* right = Primitives::CreateBox(*root, "right");
    left->GetTransform().SetLocalPosition({-1, 0, 6});
    right->GetTransform().SetLocalPosition({1, 0, 6});
    left->GetComponent<MeshRenderer>()->SetSharedMaterial(red);
    right->GetComponent<MeshRenderer>()->SetSharedMaterial(red);
    auto pixelOf = [&](GameObject* o) {
        const glm::vec3 p = cam->WorldToScreenPoint(o->GetTransform().Position());
        // Screen points count y from the bottom and At counts from the top, so y = 0 becomes the
        // last row, H - 1.
        return At(int(p.x), H - 1 - int(p.y));
    };
    Draw();
    EXPECT_EQ(backend->Stats().MeshDraws, 1);
    EXPECT_EQ(backend->Stats().MergedDraws, 1);
    EXPECT_TRUE(Near(pixelOf(left), {1, 0, 0, 1}));
    EXPECT_TRUE(Near(pixelOf(right), {1, 0, 0, 1}));

    left->GetComponent<MeshRenderer>()->SetEnabled(false);
    // Both members have now left the red chunk, one hidden and one in another material, so it must
    // issue no draw at all.
    right->GetComponent<MeshRenderer>()->SetSharedMaterial(Flat({0, 1, 0, 1}));
    Draw();
    EXPECT_TRUE(Near(pixelOf(left), {0, 0, 0, 1})) << "hidden";
    EXPECT_TRUE(Near(pixelOf(right), {0, 1, 0, 1})) << "highlighted";
    EXPECT_EQ(backend->Stats().MeshDraws, 1)
        << "the chunk has nothing left to draw; the highlight draws alone";

    left->GetComponent<MeshRenderer>()->SetEnabled(true);
    Draw();
    EXPECT_TRUE(Near(pixelOf(left), {1, 0, 0, 1})) << "shown again";
    // The red chunk draws again for the left box, next to the highlight on the right.
    EXPECT_EQ(backend->Stats().MeshDraws, 2);
    EXPECT_EQ(problems, "");
}

// Near and far at once: the near chunk draws every piece, its small one included; the far one draws at a
// coarse level, its large pieces showing, and a member switched off stays off at that level too.
TEST_F(StaticGeometryRenderTest, AFarChunkAtLowDetailAndANearOneAtFullDetailBothDraw) {
    GameObject* camObject = world->CreateObject("Camera");
    auto* cam = camObject->AddComponent<Camera>();
    cam->BackgroundColor = {0, 0, 0, 1};
    cam->NearClipPlane = 0.05f;
    cam->FarClipPlane = 600;
    GameObject* root = world->CreateObject("Model");
    root->AddComponent<StaticGeometry>();
    auto red = Flat({1, 0, 0, 1}), green = Flat({0, 1, 0, 1});
    auto place = [&](const std::string& name, std::shared_ptr<Mesh> mesh, glm::vec3 at,
                     const std::shared_ptr<Material>& m) {
        GameObject* o = root->CreateChild(name);
        o->AddComponent<MeshFilter>()->Mesh = std::move(mesh);
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
        o->GetTransform().SetLocalPosition(at);
        return o;
    };
    // Near, red: a box of 3 m with one of 10 cm above it (14 px at 5 m).
    const glm::vec3 nearSmall(0, 2.2f, 0), farSmall(0, 7, 0);
    GameObject* nearBox = place("near", TwoPieces(3, 0.1f, nearSmall), {0, -1, 5}, red);
    // Far, green (another material: another chunk), above the near one: two boxes of 10 m with one of 20 cm
    // each, 450 m off.
    GameObject* farLeft = place("far left", TwoPieces(10, 0.2f, farSmall), {-8, 150, 450}, green);
    GameObject* farRight = place("far right", TwoPieces(10, 0.2f, farSmall), {8, 150, 450}, green);
    auto pixelAt = [&](glm::vec3 world) {
        const glm::vec3 p = cam->WorldToScreenPoint(world);
        return At(int(p.x), H - 1 - int(p.y));
    };
    auto centre = [](GameObject* o) { return o->GetTransform().Position(); };
    // The frame that uploads ahead, then one with everything up.
    Draw();
    Draw();
    EXPECT_EQ(backend->Stats().MergedDraws, 2);
    EXPECT_EQ(backend->Stats().CoarseDraws, 1) << "only the far chunk is coarse";
    EXPECT_TRUE(Near(pixelAt(centre(nearBox)), {1, 0, 0, 1})) << "near, large";
    EXPECT_TRUE(Near(pixelAt(centre(nearBox) + nearSmall), {1, 0, 0, 1})) << "near, small";
    EXPECT_TRUE(Near(pixelAt(centre(farLeft)), {0, 1, 0, 1})) << "far left";
    EXPECT_TRUE(Near(pixelAt(centre(farRight)), {0, 1, 0, 1})) << "far right";

    farLeft->GetComponent<MeshRenderer>()->SetEnabled(false);
    Draw();
    EXPECT_EQ(backend->Stats().CoarseDraws, 1);
    EXPECT_TRUE(Near(pixelAt(centre(farLeft)), {0, 0, 0, 1})) << "switched off at the coarse level";
    EXPECT_TRUE(Near(pixelAt(centre(farRight)), {0, 1, 0, 1}));

    // Walking up to the far boxes brings them back to full detail.
    camObject->GetTransform().SetLocalPosition({8, 150, 430});
    Draw();
    EXPECT_EQ(backend->Stats().CoarseDraws, 0);
    EXPECT_TRUE(Near(pixelAt(centre(farRight) + farSmall), {0, 1, 0, 1}))
        << "the far box's small piece shows from close by";
    EXPECT_EQ(problems, "");
}

// A closed solid's faces turned away are left out: seen from outside nothing changes, from inside (a camera
// within it) the faces around it are all turned away. Also proves which way the engine's faces wind.
TEST_F(StaticGeometryRenderTest, AClosedMaterialLeavesOutTheFacesTurnedAway) {
    GameObject* camObject = world->CreateObject("Camera");
    auto* cam = camObject->AddComponent<Camera>();
    cam->BackgroundColor = {0, 0, 0, 1};
    cam->NearClipPlane = 0.05f;
    cam->FarClipPlane = 100;
    auto closed = Flat({1, 0, 0, 1});
    closed->Closed = true;
    struct Case {
        const char* name;
        bool merged, closed;
        glm::vec3 camera;
        glm::vec4 want;
    } cases[] = {
        {"alone, closed, from outside", false, true, {0, 0, -6}, {1, 0, 0, 1}},
        {"merged, closed, from outside", true, true, {0, 0, -6}, {1, 0, 0, 1}},
        {"alone, closed, from inside", false, true, {0, 0, 0}, {0, 0, 0, 1}},
        {"merged, closed, from inside", true, true, {0, 0, 0}, {0, 0, 0, 1}},
        {"not closed, from inside", true, false, {0, 0, 0}, {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        GameObject* root = world->CreateObject(c.name);
        if (c.merged) root->AddComponent<StaticGeometry>();
        GameObject* box = Primitives::CreateBox(*root, "box");
        box->GetTransform().SetLocalScale(glm::vec3(2));
        box->GetComponent<MeshRenderer>()->SetSharedMaterial(c.closed ? closed : Flat({1, 0, 0, 1}));
        camObject->GetTransform().SetLocalPosition(c.camera);
        Draw();
        Draw();
        EXPECT_TRUE(Near(At(W / 2, H / 2), c.want)) << c.name;
        world->DetachAndDestroy(root);
    }
    EXPECT_EQ(problems, "");
}

}  // namespace
}  // namespace tommerly::engine
