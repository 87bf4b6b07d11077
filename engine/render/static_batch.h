#pragma once

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/bounds.h"
#include "engine/render/chunk_layout.h"
#include "engine/render/detail_level.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_pieces.h"

namespace tommerly::engine {

class GameObject;
class MeshRenderer;
class Transform;

// The merged drawing of the meshes under one object (see `StaticGeometry`): every renderer's submeshes are
// grouped by material and layer, each group cut into a few chunks along its longest side, and each chunk is
// one draw of its members' triangles carried into the root's space. Renderers stay what they are: per frame
// each member is checked against what was merged (switched on, same material, same layer, same mesh, same
// place relative to the root); one that matches draws inside its chunk, one that does not is handed back to
// be drawn on its own, and one switched off or inactive is left out of its chunk. Knows nothing of GL: a
// backend uploads chunks from `Fill` and draws what `Refresh` leaves visible.
class StaticBatch {
  public:
    struct Member {
        std::shared_ptr<Mesh> MeshData;
        std::shared_ptr<Material> Baked;  // the material merged with
        size_t Sub = 0;                   // submesh
        int Layer = 0;
        uint64_t MeshVersion = 0;
        glm::mat4 Relative{1};  // the mesh's object in the root's space, as merged
        uint64_t SeenVersion = 0;
        bool InPlace = true;  // still at `Relative`
        uint32_t Chunk = 0;
        uint32_t FirstIndex = 0;  // into its chunk's indices
        uint32_t IndexCount = 0;
        bool Visible = false;  // draws inside its chunk this frame
    };
    struct Chunk {
        std::shared_ptr<engine::Material> Material;
        int Layer = 0;
        Bounds RootBounds;  // in the root's space
        std::vector<uint32_t> Members;
        uint32_t VertexCount = 0;
        uint32_t IndexCount = 0;
        std::array<bool, Mesh::UvSets> Uvs{};  // texture sets uploaded: read by the shader, held by a member
        // Sets merged in half precision: every member that holds the set holds it so.
        std::array<bool, Mesh::UvSets> HalfUvs{};
        int VisibleMembers = 0;
        // Counts changes of which members are visible; a backend recompacts what it draws when it moves.
        uint64_t VisibilityVersion = 0;
        int Detail = 0;  // the level it drew at last (see `DetailLevel`)
    };
    // A chunk's merged arrays, for upload (then dropped).
    struct Geometry {
        std::vector<glm::vec3> Vertices;
        std::vector<uint32_t> Normals;  // packed, as the GPU reads them
        std::array<std::vector<glm::vec4>, Mesh::UvSets> Uvs;
        std::array<std::vector<glm::u16vec4>, Mesh::UvSets> HalfUvs;  // the sets merged in half precision
        // The indices go by the way their faces turn and the coarsest level that keeps them (see
        // `ChunkLayout`), and this says where.
        ChunkLayout Layout;
        std::vector<uint32_t> Indices;
    };
    // A renderer under the root that does not draw from a chunk this frame.
    struct Single {
        MeshRenderer* Renderer;
        size_t Sub;
    };

    // Chunks are cut so that none holds more vertices than this: its indices then fit in 16 bits (half the
    // memory of 32), and a chunk is small enough that the view's edges leave out a good part of a large
    // model.
    static constexpr uint32_t ChunkVertices = 1u << 16;
    // The search for the pieces that show from outside gathers everything that reaches into a chunk's box;
    // a chunk spread across a whole site (a few sheets in every house of a row) would gather nearly all of
    // it. Past this many vertices the chunk is not searched and keeps every piece as showing, which leaves
    // out less far off, never what shows.
    static constexpr uint32_t SearchVertices = 6 * ChunkVertices;

    // Merges every renderer under `root`, inactive ones included.
    void Build(GameObject& root);
    // Whether the meshes under the root are still the merged ones (same renderers on the same meshes).
    uint64_t Generation() const { return _generation; }
    bool Built() const { return _built; }

    // Once a frame: which members draw in their chunks, and which renderers under the root draw alone.
    // Renderers added under the root after the merge draw alone until the next `Build`; a merged mesh changed
    // in place is merged again (a new generation).
    void Refresh(GameObject& root, uint64_t frame);
    const std::vector<Single>& Singles() const { return _singles; }

    const std::vector<Chunk>& Chunks() const { return _chunks; }
    const std::vector<Member>& Members() const { return _members; }
    // What finding the pieces of a chunk that show from outside needs, on its own (no reference into the
    // batch), so that it can run on another thread after the chunk's upload; see `Fill`.
    struct Outside {
        struct Span {
            uint32_t FirstIndex, FirstTriangle, Triangles, Count;  // a member's, in the chunk's indices
        };
        std::vector<glm::vec3> Around;  // the chunk's vertices, then those of what reaches into its box
        std::vector<uint32_t> Whole;    // whole triangles: the chunk's, then the others'
        std::vector<uint32_t> PieceOf;  // per triangle of `Whole`: the chunk's pieces, then `Pieces`
        uint32_t Pieces = 0;
        std::vector<float> Size;        // per triangle of the chunk: its piece's size
        std::vector<Span> Spans;        // per member of the chunk
        std::vector<uint32_t> Stray;    // indices past the members' last whole triangles
        std::vector<uint32_t> Indices;  // the chunk's indices as merged
        float Diagonal = 0;
        bool Closed = false;  // the chunk's material: only closed solids' faces are laid out by facing
        bool Empty() const { return Pieces == 0; }
    };

    // The merged arrays of `chunk`. Without `later`, the pieces that show from outside are found at once
    // (`parallel`, when given, shares the search out); with it, the indices go in the order of every piece
    // showing and what finding them needs goes into `later`, to be put right by `FindShowing` and `Order`.
    void Fill(size_t chunk, Geometry& out, Outside* later = nullptr, const ParallelFor& parallel = {}) const;
    // The merged arrays in the order of every piece showing, as `Fill` with `later` leaves them, without
    // gathering what the search needs (what else of the drawing reaches into the chunk's box, often many
    // times the chunk itself). Whether the chunk has pieces for a search to order comes back.
    bool FillUnsearched(size_t chunk, Geometry& out) const;
    // Whether what reaches into the chunk's box is few enough vertices for the search.
    bool SearchFits(size_t chunk) const;
    // Which of the chunk's triangles show from outside (one flag a triangle: nearest from outside at a
    // sample), and a chunk's indices and their layout by facing and the coarsest level that keeps each
    // triangle (every triangle showing when `seen` is empty). The levels that keep only what shows then
    // leave out the faces of a piece that never show (a board's sides between its neighbours) too.
    static void FindShowing(const Outside& o, std::vector<uint8_t>& seen, const ParallelFor& parallel = {});
    // The level `chunk` draws at this frame, its diagonal showing `diagonalPx` pixels at its nearest point;
    // the chunk keeps it for the next frame's choice.
    int ChooseDetail(size_t chunk, float diagonalPx);
    // A chunk's visible members as runs of (first index, count) in the indices as merged (before `Order`),
    // neighbours joined.
    void VisibleRuns(size_t chunk, std::vector<std::pair<uint32_t, uint32_t>>& out) const;
    static void Order(const Outside& o, const std::vector<uint8_t>& seen, std::vector<uint32_t>& indices,
                      ChunkLayout& layout);

    // Whether a shader reads the app's texture sets; the built-in shaders read only positions and normals.
    static bool ReadsUvs(const std::string& shader);

  private:
    // `around`: gather what reaches into the chunk's box (needed by a search now or later).
    void FillArrays(size_t chunk, Geometry& out, Outside* later, const ParallelFor& parallel,
                    bool around) const;
    void Collect(GameObject& o, std::vector<MeshRenderer*>& out) const;
    void Walk(GameObject& o, bool active, const glm::mat4& rootInverse);

    std::vector<Member> _members;
    std::vector<Chunk> _chunks;
    std::vector<Single> _singles;
    std::vector<uint8_t> _wasVisible;
    uint64_t _generation = 0;
    uint64_t _refreshedAt = ~0ull;
    bool _stale = false;
    bool _allVisible = true;  // every member draws in its chunk this frame
    bool _built = false;
};

}  // namespace tommerly::engine
