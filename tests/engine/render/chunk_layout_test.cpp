#include "engine/render/chunk_layout.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <set>

#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/primitives.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::engine {
namespace {

// Unit boxes (the engine's own box mesh) at a few places, and one triangle that turns to no axis; each box
// is a member, with its own coarsest level.
struct Boxes {
    std::vector<glm::vec3> positions;
    std::vector<ChunkLayout::Triangle> triangles;

    void Add(glm::vec3 at, float scale, uint32_t member, uint8_t coarsest) {
        const auto box = Primitives::BoxMesh();
        const auto base = uint32_t(positions.size());
        for (const glm::vec3& v : box->Vertices)
            positions.push_back(v * scale + at);
        for (size_t i = 0; i + 2 < box->Triangles.size(); i += 3)
            triangles.push_back(
                {{base + box->Triangles[i], base + box->Triangles[i + 1], base + box->Triangles[i + 2]},
                 member,
                 coarsest,
                 scale});
    }
    void AddSlanted(uint32_t member) {
        const auto base = uint32_t(positions.size());
        positions.insert(positions.end(), {{5, 0, 0}, {6, 1, 0.3f}, {5, 1, 1}});
        triangles.push_back({{base, base + 1, base + 2}, member, 0, 1});
    }
};

bool Faces(const std::vector<glm::vec3>& p, const uint32_t* t, glm::vec3 eye, float front) {
    const glm::vec3 n = glm::cross(p[t[1]] - p[t[0]], p[t[2]] - p[t[0]]);
    return front * glm::dot(n, eye - p[t[0]]) > 0;
}

TEST(ChunkLayout, EveryFaceTurnedToTheEyeIsDrawnAndGroupsTurnedAwayAreLeftOut) {
    Boxes b;
    b.Add({0, 0, 0}, 1, 0, 0);
    b.Add({3, 0, 0}, 2, 1, 0);
    b.Add({0, 4, -2}, 0.5f, 2, 0);
    b.AddSlanted(3);
    const std::vector<uint32_t> stray{1, 2};
    ChunkLayout layout;
    std::vector<uint32_t> indices;
    layout.Make(b.positions, b.triangles, stray, indices);
    // Every triangle once, then the stray indices.
    ASSERT_EQ(indices.size(), 3 * b.triangles.size() + stray.size());
    EXPECT_EQ(std::vector<uint32_t>(indices.end() - 2, indices.end()), stray);
    std::multiset<std::array<uint32_t, 3>> in, out;
    for (const auto& t : b.triangles)
        in.insert(t.Corners);
    for (size_t i = 0; i + 3 <= 3 * b.triangles.size(); i += 3)
        out.insert({indices[i], indices[i + 1], indices[i + 2]});
    EXPECT_EQ(in, out);
    EXPECT_EQ(layout.GroupFirst[ChunkLayout::Groups], 3 * b.triangles.size());
    EXPECT_EQ(layout.Kept[ChunkLayout::Rest][0], 3u) << "the slanted triangle turns to no axis";

    struct Case {
        glm::vec3 eye;
        int atMostGroups;  // drawn, of the seven
    };
    const Case cases[] = {
        {{0, 0, -20}, 6},     {{0, 0, 20}, 6},      {{-30, 1, 0}, 6},    {{40, 2, 0}, 6},
        {{0, 50, 0}, 6},      {{1, -50, 0}, 6},     {{-20, 20, -20}, 4}, {{30, -25, 40}, 4},
        {{1.5f, 0.2f, 0}, 7}, {{0, 0.1f, 0.2f}, 7}, {{2.2f, 9, -8}, 7},  {{1e4f, 1e4f, 1e4f}, 4},
    };
    ChunkLayout::Runs runs;
    for (const Case& c : cases)
        for (float front : {1.0f, -1.0f}) {
            const uint8_t groups = layout.Facing(c.eye, front, true);
            EXPECT_LE(__builtin_popcount(groups), c.atMostGroups)
                << c.eye.x << " " << c.eye.y << " " << c.eye.z;
            layout.Draw(groups, 0, runs);
            std::vector<uint8_t> drawn(indices.size(), 0);
            for (const auto& [first, count] : runs)
                std::fill_n(drawn.begin() + first, count, 1);
            for (size_t i = 0; i + 3 <= 3 * b.triangles.size(); i += 3) {
                if (Faces(b.positions, &indices[i], c.eye, front)) {
                    EXPECT_TRUE(drawn[i]) << "triangle at " << i << " faces the eye " << c.eye.x << " "
                                          << c.eye.y << " " << c.eye.z << " front " << front;
                }
            }
            // Open solids show their back faces: nothing is left out.
            EXPECT_EQ(layout.Facing(c.eye, front, false), 0x7f);
        }
}

TEST(ChunkLayout, ALevelIsTheStartOfEachGroupAndHiddenMembersAreLeftOutOfTheCopy) {
    Boxes b;
    b.Add({0, 0, 0}, 4, 0, 5);     // kept at every level
    b.Add({6, 0, 0}, 0.1f, 1, 1);  // left out from level 2 on
    b.Add({9, 0, 0}, 1, 2, 3);     // left out from level 4 on
    ChunkLayout layout;
    std::vector<uint32_t> indices;
    layout.Make(b.positions, b.triangles, {}, indices);
    const uint32_t box = 36;
    const uint32_t expected[DetailLevel::Count] = {3 * box, 3 * box, 2 * box, 2 * box, box, box};
    ChunkLayout::Runs runs;
    auto total = [&] {
        uint32_t n = 0;
        for (const auto& r : runs)
            n += r.second;
        return n;
    };
    auto membersIn = [&] {
        std::set<uint32_t> members;
        for (const auto& [first, count] : runs)
            for (uint32_t i = first; i < first + count; ++i)
                members.insert(indices[i] / 24);
        return members;
    };
    for (int level = 0; level < DetailLevel::Count; ++level) {
        layout.Draw(0x7f, level, runs);
        EXPECT_EQ(total(), expected[level]) << level;
        EXPECT_LE(runs.size(), size_t(ChunkLayout::Groups)) << "a run a group at most";
        // The middle box hidden: what is copied holds the others' faces at the level, group by group.
        std::array<uint32_t, ChunkLayout::Groups + 1> starts{};
        layout.Visible(
            level, [](uint32_t member) { return member != 1; }, runs, starts);
        const std::set<uint32_t> shown = membersIn();
        EXPECT_FALSE(shown.count(1)) << level;
        EXPECT_EQ(shown.count(2), level <= 3 ? 1u : 0u) << level;
        EXPECT_EQ(starts[ChunkLayout::Groups], expected[level] - (level <= 1 ? box : 0)) << level;
        ChunkLayout::DrawCopied(0x7f, starts, runs);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0], std::make_pair(0u, starts[ChunkLayout::Groups]));
        // One group only: its six indices a box (two triangles of one face).
        ChunkLayout::DrawCopied(0x01, starts, runs);
        EXPECT_EQ(total(), (starts[1] - starts[0]));
        EXPECT_EQ(total() % 6, 0u);
    }
}

// The engine's camera, through its real view-projection: its eye, and the faces of a box in front of it
// that show (outward, towards the camera) are the ones whose groups are drawn.
TEST(ChunkLayout, TheEyeOfTheCamerasViewAndTheFacesThatShowToIt) {
    Platform platform;
    platform.Screen.Width = 390;
    platform.Screen.Height = 844;
    World world(platform);
    GameObject* o = world.CreateObject("Camera");
    auto* cam = o->AddComponent<Camera>();
    struct Case {
        glm::vec3 at, lookAt;
    };
    const Case cases[] = {{{0, 0, -10}, {0, 0, 0}}, {{7, 3, 2}, {0, 0, 0}}, {{-4, -6, 5}, {0, 0.5f, 0}}};
    const auto box = Primitives::BoxMesh();
    for (const Case& c : cases) {
        o->GetTransform().SetPosition(c.at);
        o->GetTransform().SetRotation(glm::quatLookAtLH(glm::normalize(c.lookAt - c.at), glm::vec3(0, 1, 0)));
        const glm::mat4 viewProj = cam->ProjectionMatrix() * cam->ViewMatrix();
        glm::vec3 eye;
        float front = 0;
        ASSERT_TRUE(EyeOf(viewProj, eye, front));
        EXPECT_LT(glm::length(eye - c.at), 1e-3f * (1 + glm::length(c.at)));
        std::vector<ChunkLayout::Triangle> triangles;
        for (size_t i = 0; i + 2 < box->Triangles.size(); i += 3)
            triangles.push_back({{box->Triangles[i], box->Triangles[i + 1], box->Triangles[i + 2]}, 0, 0, 1});
        ChunkLayout layout;
        std::vector<uint32_t> indices;
        layout.Make(box->Vertices, triangles, {}, indices);
        const uint8_t groups = layout.Facing(eye, front, true);
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            const glm::vec3 outward = box->Normals[indices[i]];
            const bool towards = glm::dot(outward, c.at - box->Vertices[indices[i]]) > 0;
            float plane = 0, lean = 0;
            const int g = ChunkLayout::GroupOf(box->Vertices[indices[i]], box->Vertices[indices[i + 1]],
                                               box->Vertices[indices[i + 2]], plane, lean);
            EXPECT_EQ(bool(groups & (1u << g)), towards) << "face " << i / 6 << " from " << c.at.x;
        }
    }
    // An orthographic view has no eye point.
    glm::vec3 eye;
    float front = 0;
    EXPECT_FALSE(EyeOf(glm::mat4(1), eye, front));
}

}  // namespace
}  // namespace tommerly::engine
