#include "engine/gltf/gltf_importer.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/gltf/gltf_content.h"
#include "engine/platform/platform.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "support/glb_builder.h"
#include "support/temp_dir.h"
#include "support/test_seed.h"

namespace tommerly::engine {
namespace {

using testing::GlbBuilder;

std::vector<uint8_t> TwoNodeFile() {
    GlbBuilder b;
    const int parent =
        b.AddMeshNode("wall", {{{0, 0, 0}, {10, 24, 2}}, {{20, 0, 0}, {21, 24, 2}}}, {5, 0, 0});
    const int child = b.AddMeshNode("window", {{{1, 1, 0}, {3, 3, 2}}});
    b.AddChild(parent, child);
    b.AddEmptyNode("empty");
    return b.Build();
}

// Parses run on the spot: the importer's work is the same, its polling sees it done at once.
struct InlinePlatform : Platform {
    InlinePlatform() { Tasks.SetMode(TaskRunner::Mode::Inline); }
};

bool Pump(GltfImporter& imp) {
    return imp.LoadDone();
}

TEST(GltfImporter, InstantiatesTheSceneWithFileXMirrored) {
    InlinePlatform platform;
    World world(platform);
    GameObject* root = world.CreateObject("Model");
    GltfImporter imp(platform.Tasks);
    imp.LoadBinary(TwoNodeFile());
    ASSERT_TRUE(Pump(imp));
    ASSERT_TRUE(imp.LoadSucceeded()) << imp.Error();
    EXPECT_FALSE(imp.InstantiateDone());
    imp.InstantiateMainScene(root->GetTransform());
    ASSERT_TRUE(imp.InstantiateDone());
    ASSERT_TRUE(imp.InstantiateSucceeded());

    ASSERT_EQ(root->Children().size(), 2u);
    GameObject* wall = root->FindChild("wall");
    ASSERT_NE(wall, nullptr);
    // File box x 0..21 translated by 5 spans x 5..26 in the file, so −26..−5 in the scene.
    const Bounds b = wall->GetComponent<MeshRenderer>()->WorldBounds();
    EXPECT_NEAR(b.Min().x, -26, 1e-4f);
    EXPECT_NEAR(b.Max().x, -5, 1e-4f);
    EXPECT_NEAR(b.Max().y, 24, 1e-4f);
    EXPECT_NEAR(b.Max().z, 2, 1e-4f);
    const auto& mesh = *wall->GetComponent<MeshFilter>()->Mesh;
    EXPECT_EQ(mesh.Vertices.size(), 48u);
    EXPECT_EQ(mesh.TriangleCount(), 24u);
    EXPECT_EQ(mesh.Normals.size(), 48u);

    GameObject* window = wall->FindChild("window");
    ASSERT_NE(window, nullptr);
    const Bounds wb = window->GetComponent<MeshRenderer>()->WorldBounds();
    EXPECT_NEAR(wb.Center.x, -(5 + 2), 1e-4f);
    EXPECT_EQ(window->GetComponent<MeshRenderer>()->SharedMaterial()->Name, "WoodSoft2");

    // Mirroring flips the triangles' turning and so does the reversed winding: (b − a) × (c − a) of a face
    // still points along its outward normal, as it does in the file.
    const glm::vec3 a = mesh.Vertices[mesh.Triangles[0]], bb = mesh.Vertices[mesh.Triangles[1]],
                    c = mesh.Vertices[mesh.Triangles[2]];
    const glm::vec3 n = mesh.Normals[mesh.Triangles[0]];
    EXPECT_GT(glm::dot(glm::cross(bb - a, c - a), n), 0);
}

TEST(GltfImporter, BrokenFilesFailWithAReason) {
    const auto good = TwoNodeFile();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases{{"empty", {}},
                            {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
                            {"not a glb", {'h', 'e', 'l', 'l', 'o'}}};
    InlinePlatform platform;
    for (auto& c : cases) {
        GltfImporter imp(platform.Tasks);
        imp.LoadBinary(c.bytes);
        ASSERT_TRUE(Pump(imp)) << c.what;
        EXPECT_FALSE(imp.LoadSucceeded()) << c.what;
        EXPECT_FALSE(imp.Error().empty()) << c.what;
    }
}

// Two readers of one file through the shelf: one parse, the same meshes, and nothing left on the shelf.
TEST(GltfImporter, TwoReadersOfOneFileShareOneParse) {
    testing::TempDir dir;
    const auto bytes = TwoNodeFile();
    dir.Write("model.glb", std::string(bytes.begin(), bytes.end()));
    Platform platform;
    platform.Tasks.SetMode(TaskRunner::Mode::Stepped);
    GltfImporter site(platform.Tasks), app(platform.Tasks);
    site.LoadFile(dir.File("model.glb"), platform.Models);
    EXPECT_FALSE(site.LoadDone()) << "parsed in the background, not on the spot";
    EXPECT_TRUE(platform.Models.Has("file://" + dir.File("model.glb")));
    app.LoadBinary(Bytes(std::vector<uint8_t>(bytes)), platform.Models, "file://" + dir.File("model.glb"));
    EXPECT_FALSE(platform.Models.Has(dir.File("model.glb"))) << "the second reader took it";
    platform.Tasks.RunPending();
    ASSERT_TRUE(site.LoadDone() && app.LoadDone());
    ASSERT_TRUE(site.LoadSucceeded()) << site.Error();
    EXPECT_EQ(site.Content(), app.Content()) << "one parse for both";

    World world(platform);
    GameObject* a = world.CreateObject("A");
    GameObject* b = world.CreateObject("B");
    site.InstantiateMainScene(a->GetTransform());
    app.InstantiateMainScene(b->GetTransform());
    EXPECT_EQ(a->FindChild("wall")->GetComponent<MeshFilter>()->Mesh,
              b->FindChild("wall")->GetComponent<MeshFilter>()->Mesh);

    // A third reader parses again.
    GltfImporter third(platform.Tasks);
    third.LoadFile(dir.File("model.glb"), platform.Models);
    platform.Tasks.RunPending();
    ASSERT_TRUE(third.LoadDone() && third.LoadSucceeded());
    EXPECT_NE(third.Content(), site.Content());
}

// The container `glb` with its JSON replaced and `extraBin` zero bytes added to its BIN chunk.
std::vector<uint8_t> Rewritten(const std::vector<uint8_t>& glb, const std::string& json,
                               uint32_t extraBin = 0) {
    auto le32 = [](const uint8_t* p) {
        return uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
    };
    auto put32 = [](std::vector<uint8_t>& v, uint32_t x) {
        for (int i = 0; i < 4; ++i)
            v.push_back(uint8_t(x >> (8 * i)));
    };
    const uint32_t jsonSize = le32(&glb[12]);
    const size_t binAt = 20 + jsonSize;
    const uint32_t binSize = le32(&glb[binAt]);
    std::string text = json;
    while (text.size() % 4)
        text += ' ';
    std::vector<uint8_t> out(glb.begin(), glb.begin() + 8);
    put32(out, uint32_t(12 + 8 + text.size() + 8 + binSize + extraBin));
    put32(out, uint32_t(text.size()));
    out.insert(out.end(), glb.begin() + 16, glb.begin() + 20);
    out.insert(out.end(), text.begin(), text.end());
    put32(out, binSize + extraBin);
    out.insert(out.end(), glb.begin() + long(binAt) + 4, glb.begin() + long(binAt) + 8 + binSize);
    out.resize(out.size() + extraBin, 0);
    return out;
}

std::string JsonOf(const std::vector<uint8_t>& glb) {
    const uint32_t n = uint32_t(glb[12]) | glb[13] << 8 | glb[14] << 16 | uint32_t(glb[15]) << 24;
    std::string s(glb.begin() + 20, glb.begin() + 20 + n);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

void ExpectSameMeshes(const GltfContent& a, const GltfContent& b, const char* what) {
    ASSERT_EQ(a.Meshes.size(), b.Meshes.size()) << what;
    for (size_t i = 0; i < a.Meshes.size(); ++i) {
        ASSERT_TRUE(a.Meshes[i].Mesh && b.Meshes[i].Mesh) << what;
        EXPECT_EQ(a.Meshes[i].Mesh->Vertices, b.Meshes[i].Mesh->Vertices) << what << " mesh " << i;
        EXPECT_EQ(a.Meshes[i].Mesh->Normals, b.Meshes[i].Mesh->Normals) << what << " mesh " << i;
        EXPECT_EQ(a.Meshes[i].Mesh->Triangles, b.Meshes[i].Mesh->Triangles) << what << " mesh " << i;
    }
}

// The binary chunk reaches the meshes the same way whether the meshes read it in the container (one buffer,
// its length stated, no pictures; from a mapped file its pages go as the meshes are made), copied for the
// parser by name (pictures, which may point into it), or left to the parser (a second buffer), and whether
// or not the chunk is padded past the buffer.
TEST(GltfImporter, BufferZeroReadsTheSameEveryWayItIsStored) {
    const auto plain = TwoNodeFile();
    std::string error;
    const auto reference = GltfImporter::ParseNow(plain.data(), plain.size(), error);
    ASSERT_TRUE(reference) << error;
    ASSERT_FALSE(reference->Meshes.empty());

    std::string json = JsonOf(plain);
    const size_t buffers = json.find("\"buffers\":[");
    ASSERT_NE(buffers, std::string::npos);
    const size_t end = json.find(']', buffers);
    std::string twoBuffers = json;
    twoBuffers.insert(end, R"(,{"byteLength":4,"uri":"data:application/octet-stream;base64,AAAAAA=="})");

    testing::TempDir dir;
    dir.Write("model.glb", std::string(plain.begin(), plain.end()));
    Platform platform;
    platform.Tasks.SetMode(TaskRunner::Mode::Stepped);
    GltfImporter mapped(platform.Tasks);
    mapped.LoadFile(dir.File("model.glb"), platform.Models);
    platform.Tasks.RunPending();
    ASSERT_TRUE(mapped.LoadDone() && mapped.LoadSucceeded()) << mapped.Error();
    ExpectSameMeshes(*reference, *mapped.Content(), "a mapped file, its pages let go while copied");

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } variants[] = {{"padded chunk", Rewritten(plain, json, 8)},
                    {"pictures, copied by name", Rewritten(plain, "{\"images\":[]," + json.substr(1))},
                    {"second buffer, parser's own way", Rewritten(plain, twoBuffers)}};
    for (const auto& v : variants) {
        auto content = GltfImporter::ParseNow(v.bytes.data(), v.bytes.size(), error);
        ASSERT_TRUE(content) << v.what << ": " << error;
        ExpectSameMeshes(*reference, *content, v.what);
    }

    // A length beyond the chunk is refused either way.
    std::string tooLong = json;
    const size_t length = tooLong.find("\"byteLength\":", buffers);
    ASSERT_NE(length, std::string::npos);
    tooLong.insert(length + 13, "9");
    const auto broken = Rewritten(plain, tooLong);
    EXPECT_FALSE(GltfImporter::ParseNow(broken.data(), broken.size(), error));
    EXPECT_FALSE(error.empty());
}

// Random damage to a valid file must end in success or a reported failure, never in a crash or a hang.
TEST(GltfImporter, SurvivesMutatedFiles) {
    const auto good = TwoNodeFile();
    const uint32_t seed = testing::TestSeed(1234);
    SCOPED_TRACE(testing::ReplayNote(seed));
    std::mt19937 rng(seed);
    for (int round = 0; round < 1500; ++round) {
        auto bytes = good;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % bytes.size();
            switch (rng() % 4) {
                case 0:
                    bytes[at] = static_cast<uint8_t>(rng());
                    break;
                case 1:
                    bytes[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
                    break;
                case 2:
                    bytes.resize(at + 1);
                    break;
                default:
                    bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<uint8_t>(rng()));
                    break;
            }
        }
        std::string error;
        auto content = GltfImporter::ParseNow(bytes.data(), bytes.size(), error);
        EXPECT_TRUE(content || !error.empty()) << "round " << round;
        if (content) {
            InlinePlatform platform;
            World world(platform);
            GltfImporter imp(platform.Tasks);
            imp.LoadBinary(bytes);
            ASSERT_TRUE(Pump(imp));
            imp.InstantiateMainScene(world.CreateObject("Model")->GetTransform());
        }
    }
}

}  // namespace
}  // namespace tommerly::engine
