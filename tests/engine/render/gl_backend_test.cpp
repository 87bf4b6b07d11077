#include "engine/render/gl_backend.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/camera.h"
#include "engine/render/gl_fixture.h"
#include "engine/render/half_float.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/static_geometry.h"

namespace tommerly::engine {
namespace {

using testing::GlFixture;

// Unlit, so a covered pixel has exactly this colour whatever lights there are, and can be compared
// with the number passed in.
std::shared_ptr<Material> Flat(glm::vec4 c) {
    auto m = std::make_shared<Material>("flat", shaders::Unlit);
    m->Color = c;
    return m;
}

class GlBackendTest : public GlFixture {
  protected:
    Camera* MakeCamera(const std::string& name, glm::vec4 clear, float depth) {
        GameObject* o = world->CreateObject(name);
        auto* cam = o->AddComponent<Camera>();
        cam->BackgroundColor = clear;
        cam->Depth = depth;
        cam->NearClipPlane = 0.05f;
        cam->FarClipPlane = 200;
        return cam;
    }
    // CreateBox needs a parent, so each box gets a root of its own. The root stays at the origin,
    // unturned and unscaled, which makes the local position and size given here the world ones
    // too.
    GameObject* Box(const std::string& name, glm::vec3 at, glm::vec4 colour, float size = 1) {
        GameObject* root = world->CreateObject(name + " root");
        GameObject* b = Primitives::CreateBox(*root, name);
        b->GetTransform().SetLocalPosition(at);
        b->GetTransform().SetLocalScale(glm::vec3(size));
        // Replaces the box's material with a new one, so that colouring one box leaves the others
        // alone.
        b->GetComponent<MeshRenderer>()->SetSharedMaterial(Flat(colour));
        return b;
    }
};

TEST_F(GlBackendTest, ClearsToTheCameraColourAndDrawsAnUnlitBoxInFront) {
    MakeCamera("cam", {0.07f, 0.086f, 0.114f, 1}, 0);
    Box("box", {0, 0, 4}, {1, 0, 0, 1});
    Draw();
    EXPECT_TRUE(Near(At(W / 2, H / 2), {1, 0, 0, 1})) << "centre";
    // The unit box four units ahead covers the middle of the picture but not its edges, so the
    // corner still shows the clear colour.
    EXPECT_TRUE(Near(At(5, 5), {0.07f, 0.086f, 0.114f, 1})) << "corner";
    EXPECT_EQ(backend->Stats().Cameras, 1);
    EXPECT_EQ(backend->Stats().MeshDraws, 1);
    EXPECT_EQ(problems, "");
}

TEST_F(GlBackendTest, CamerasDrawInDepthOrderWithTheirMasksAndEnableFlags) {
    Camera* back = MakeCamera("back", {0, 0, 1, 1}, 0);
    Camera* front = MakeCamera("front", {0, 1, 0, 1}, 1);
    GameObject* red = Box("red", {0, 0, 4}, {1, 0, 0, 1});
    red->SetLayer(3);
    // The camera with the higher depth draws last, over the other: its green clear covers the box, which
    // its mask leaves out.
    front->CullingMask = ~(1u << 3);
    Draw();
    EXPECT_TRUE(Near(At(W / 2, H / 2), {0, 1, 0, 1}));
    // Clearing only depth, it keeps what the first camera drew.
    front->ClearFlags = CameraClear::Depth;
    Draw();
    EXPECT_TRUE(Near(At(W / 2, H / 2), {1, 0, 0, 1}));
    // Now neither camera draws the box, and the blue is the back camera's clear showing through
    // the front one.
    back->CullingMask = 0;
    Draw();
    EXPECT_TRUE(Near(At(W / 2, H / 2), {0, 0, 1, 1})) << "a mask of nothing draws nothing";
    back->SetEnabled(false);
    front->ClearFlags = CameraClear::SolidColor;
    front->BackgroundColor = {1, 1, 0, 1};
    Draw();
    // With the back camera off, the front one's own colour clear fills the picture, and the count
    // of drawn cameras falls to one.
    EXPECT_TRUE(Near(At(W / 2, H / 2), {1, 1, 0, 1}));
    EXPECT_EQ(backend->Stats().Cameras, 1);
}

TEST_F(GlBackendTest, LitMaterialsFollowTheDirectionalLight) {
    MakeCamera("cam", {0, 0, 0, 1}, 0);
    GameObject* b = Box("box", {0, 0, 4}, {1, 1, 1, 1});
    auto lit = std::make_shared<Material>("lit", shaders::Lit);
    b->GetComponent<MeshRenderer>()->SetSharedMaterial(lit);
    GameObject* sun = world->CreateObject("Sun");
    auto* light = sun->AddComponent<Light>();
    // Shining along +z: straight onto the face the camera sees.
    Draw();
    const glm::ivec4 headOn = At(W / 2, H / 2);
    // Turned 80 degrees away, the light meets the face at a slant. The cosine falls from 1 to
    // about 0.17, which leaves ample room for the margin of 40 below.
    sun->GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(80.0f), glm::vec3(0, 1, 0)));
    Draw();
    const glm::ivec4 grazing = At(W / 2, H / 2);
    EXPECT_GT(headOn.r, grazing.r + 40);
    light->SetEnabled(false);
    EXPECT_EQ(problems, "");
}

TEST_F(GlBackendTest, TimberShaderFromThePackageDrawsWoodFromTheExtraTextureSets) {
    MakeCamera("cam", {0, 0, 0, 1}, 0);
    world->CreateObject("Sun")->AddComponent<Light>();
    GameObject* root = world->CreateObject("board root");
    GameObject* b = root->CreateChild("board");
    // A copy of the box mesh, because the texture sets are rewritten below and the original may be
    // in use by other boxes.
    auto mesh = std::make_shared<Mesh>(*Primitives::BoxMesh());
    // Channel 1 far from the pith, timber kind; channel 2 well inside the faces.
    mesh->Uvs[1].assign(mesh->Vertices.size(), glm::vec4(40, 60, 500, 0.37f));
    // Every vertex gets the same value, so the interpolated channel is constant over a face and
    // the sampled pixel does not hang on exact coordinates.
    mesh->Uvs[2].assign(mesh->Vertices.size(), glm::vec4(200, 20, 20, 0));
    // Needed after the mesh's arrays are edited in place, and repeated before each later draw that
    // follows such an edit.
    mesh->MarkChanged();
    b->AddComponent<MeshFilter>()->Mesh = mesh;
    auto timber = std::make_shared<Material>("Timber", "Timber");
    b->AddComponent<MeshRenderer>()->SetSharedMaterial(timber);
    b->GetTransform().SetLocalPosition({0, 0, 3});
    Draw();
    const glm::ivec4 wood = At(W / 2, H / 2);
    EXPECT_GT(wood.r, wood.g);
    EXPECT_GT(wood.g, wood.b);
    EXPECT_GT(wood.r, 120) << "planed spruce is light";
    // The same channels in half precision draw the same wood.
    for (int set : {1, 2}) {
        // Each set is moved over, not duplicated: the half array is filled from the float one,
        // which is then emptied, so the draw can take its values from nowhere but the halves.
        mesh->HalfUvs[size_t(set)].clear();
        for (const glm::vec4& c : mesh->Uvs[size_t(set)])
            mesh->HalfUvs[size_t(set)].push_back(ToHalf(c));
        mesh->Uvs[size_t(set)].clear();
    }
    mesh->MarkChanged();
    Draw();
    const glm::ivec4 halfWood = At(W / 2, H / 2);
    const glm::ivec4 apart = glm::abs(halfWood - wood);
    // The rounding to half precision may shift a colour slightly, so a difference of 2 steps out
    // of 255 is allowed per channel. Alpha is not compared.
    EXPECT_LE(std::max({apart.r, apart.g, apart.b}), 2) << "half precision";
    // Back to floats, since the next step edits the fourth component of set 1 there. That changes
    // 0.37 to 1.37: the whole part selects the kind of board and the fraction stays the same.
    for (int set : {1, 2}) {
        for (const glm::u16vec4& h : mesh->HalfUvs[size_t(set)])
            mesh->Uvs[size_t(set)].push_back(FromHalf(h));
        mesh->HalfUvs[size_t(set)].clear();
    }
    // The same geometry as hardboard is brown and darker.
    for (auto& c : mesh->Uvs[1])
        c.w = 1.37f;
    mesh->MarkChanged();
    Draw();
    const glm::ivec4 board = At(W / 2, H / 2);
    // Compared with the timber drawn earlier in this test rather than with fixed colours, so small
    // changes of shade in the shader do not break it.
    EXPECT_LT(board.r, wood.r);
    EXPECT_GT(board.r, board.b);
    EXPECT_EQ(problems, "");
}

// Sets only the drawing reads go from the CPU once a merged drawing that reads them is up, and it still
// draws them; where no drawing reads them, or they are not marked, they stay.
TEST_F(GlBackendTest, DrawnOnlySetsAreLetGoOnceTheMergedDrawingThatReadsThemIsUp) {
    MakeCamera("cam", {0, 0, 0, 1}, 0);
    world->CreateObject("Sun")->AddComponent<Light>();
    auto board = [&](const std::string& name, glm::vec3 at, const std::string& shader, bool drawnOnly) {
        GameObject* root = world->CreateObject(name + " root");
        root->AddComponent<StaticGeometry>();
        GameObject* b = root->CreateChild(name);
        auto mesh = std::make_shared<Mesh>(*Primitives::BoxMesh());
        mesh->HalfUvs[1].assign(mesh->Vertices.size(), ToHalf(glm::vec4(40, 60, 500, 0.37f)));
        mesh->HalfUvs[2].assign(mesh->Vertices.size(), ToHalf(glm::vec4(200, 20, 20, 0)));
        mesh->DrawnOnly[1] = mesh->DrawnOnly[2] = drawnOnly;
        b->AddComponent<MeshFilter>()->Mesh = mesh;
        b->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>(shader, shader));
        b->GetTransform().SetLocalPosition(at);
        return mesh;
    };
    const auto let = board("let go", {0, 0, 3}, "Timber", true);
    const auto kept = board("not marked", {-1.5f, 0, 3}, "Timber", false);
    const auto unread = board("not read", {1.5f, 0, 3}, shaders::Lit, true);
    Draw();
    Draw();
    EXPECT_TRUE(let->HalfUvs[1].empty());
    EXPECT_TRUE(let->HalfUvs[2].empty());
    EXPECT_EQ(let->Vertices.size(), Primitives::BoxMesh()->Vertices.size()) << "positions stay readable";
    EXPECT_EQ(let->Normals.size(), let->Vertices.size());
    EXPECT_EQ(kept->HalfUvs[1].size(), kept->Vertices.size());
    EXPECT_EQ(unread->HalfUvs[1].size(), unread->Vertices.size()) << "the lit shader never read them";
    // The GPU's copy still draws the wood.
    const glm::ivec4 wood = At(W / 2, H / 2);
    EXPECT_GT(wood.r, wood.g);
    EXPECT_GT(wood.g, wood.b);
    EXPECT_GT(wood.r, 120) << "planed spruce is light";
    EXPECT_EQ(problems, "");
}

TEST_F(GlBackendTest, CaptureWritesThePictureAsPng) {
    MakeCamera("cam", {0.2f, 0.4f, 0.6f, 1}, 0);
    Box("box", {0, 0, 4}, {1, 0.5f, 0, 1});
    // A reference to the drawn picture, not a copy, so nothing more is drawn before the comparison
    // at the end.
    const Texture& f = Draw();
    const auto path = std::filesystem::path(::testing::TempDir()) / "capture.png";
    std::string error;
    ASSERT_TRUE(f.WritePng(path.string(), error)) << error;
    auto back = Texture::Load(path.string(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->Width, W);
    EXPECT_EQ(back->Height, H);
    // PNG is lossless, so the bytes must match exactly, with no tolerance.
    EXPECT_EQ(back->Pixels, f.Pixels);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace tommerly::engine
