#pragma once

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/render/detail_level.h"

namespace tommerly::engine {

// The order of a merged chunk's indices, and which of them a frame draws. A software rasteriser shades every
// vertex a draw names on the calling thread, culled or not, so a frame should name only what can show:
//  - triangles are grouped by the axis their face turns to (+x −x +y −y +z −z, and the rest); for a closed
//    solid a whole group turned away from the eye is left out, as the GL's own culling would leave out each
//    of its triangles (the chunk's boxes put half their faces in groups turned away from any eye outside
//    them);
//  - within a group, triangles go by the coarsest level of detail that keeps them (see `DetailLevel`),
//    coarsest first, so that what a level keeps of a group is the start of the group.
// Kept after upload: a few numbers a group and a run per member, group and level.
struct ChunkLayout {
    static constexpr int Groups = 7;  // six axes, then the triangles that turn to none of them
    static constexpr int Rest = 6;
    // A face within this (as the length of the difference of unit normals) of an axis counts as turned to
    // it; what it leans off by is allowed for when its group is left out.
    static constexpr float AxisTolerance = 1e-3f;
    using Runs = std::vector<std::pair<uint32_t, uint32_t>>;  // (first index, count)

    // A member's triangles of one group kept down to one level, in the chunk's indices.
    struct Band {
        uint32_t Member;  // its place in the chunk
        uint32_t First, Count;
        uint8_t Group, Level;
    };
    // Per group: where it starts (the last entry is the end of the whole triangles), the indices it keeps at
    // each level, and the planes its faces lie in along its axis.
    std::array<uint32_t, Groups + 1> GroupFirst{};
    std::array<std::array<uint32_t, DetailLevel::Count>, Groups> Kept{};
    std::array<float, Groups> LowestPlane{}, HighestPlane{}, Lean{};
    glm::vec3 Centre{0};  // of a sphere round every corner
    float Radius = 0;
    std::vector<Band> Bands;  // in index order

    // A triangle's group from its corners, and (for the six axes) the plane it lies in along the axis and
    // how far its face leans off it.
    static int GroupOf(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float& plane, float& lean);

    // One triangle to lay out: its three corners' indices, its member and the coarsest level that keeps it;
    // `Size` orders larger pieces first among equals.
    struct Triangle {
        std::array<uint32_t, 3> Corners;
        uint32_t Member;
        uint8_t Coarsest;
        float Size;
    };
    // Lays out `triangles` (corners into `positions`) into `indices`: the whole triangles first, in the
    // layout's order, then `rest` (indices that make no whole triangle, which draw nothing). Without
    // `byFacing` (solids that are not closed, whose faces all draw) every triangle goes with the rest, so
    // that a member's faces stay together.
    void Make(std::span<const glm::vec3> positions, std::span<const Triangle> triangles,
              std::span<const uint32_t> rest, std::vector<uint32_t>& indices, bool byFacing = true);

    // The groups (bit per group) that may turn a face to an eye at `eye` (in the chunk's space; `front`
    // +1 when a face a, b, c shows to an eye on the side cross(b − a, c − a) points to, −1 when it shows to
    // the other side). Every group when the solids are not closed.
    uint8_t Facing(const glm::vec3& eye, float front, bool closed) const;

    // What a frame draws with every member shown: each group of `groups` at `level`, neighbours joined.
    void Draw(uint8_t groups, int level, Runs& out) const;
    // With some members hidden: the visible members' runs at `level`, group by group (`visible(member)`),
    // to be copied together; `starts` gets where each group begins among the copied indices.
    template <class Shown>
    void Visible(int level, Shown&& visible, Runs& out, std::array<uint32_t, Groups + 1>& starts) const {
        out.clear();
        uint32_t at = 0;
        size_t b = 0;
        for (int g = 0; g < Groups; ++g) {
            starts[size_t(g)] = at;
            for (; b < Bands.size() && Bands[b].Group == g; ++b) {
                const Band& band = Bands[b];
                if (band.Level < level || !visible(band.Member)) continue;
                if (!out.empty() && out.back().first + out.back().second == band.First)
                    out.back().second += band.Count;
                else
                    out.emplace_back(band.First, band.Count);
                at += band.Count;
            }
        }
        starts[Groups] = at;
    }
    // The runs of `groups` among indices copied by `Visible` (`starts` as it gave them).
    static void DrawCopied(uint8_t groups, const std::array<uint32_t, Groups + 1>& starts, Runs& out);
};

// Where the eye of a perspective view-projection `viewProj` stands in the space it takes points from, and
// which way the faces showing to it wind (see `ChunkLayout::Facing`), with the GL showing faces that wind
// clockwise on the screen. False for a view without an eye point (orthographic).
bool EyeOf(const glm::mat4& viewProj, glm::vec3& eye, float& front);

}  // namespace tommerly::engine
