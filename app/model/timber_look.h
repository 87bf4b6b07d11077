#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/model/element.h"
#include "engine/scene/component.h"

namespace tommerly::engine {
class Material;
class Mesh;
}  // namespace tommerly::engine

namespace tommerly::app {

class ElementBundle;

// Gives the timber and hardboard elements a procedural wood look without textures: every bound mesh is split
// into its separate pieces (studs, plates, boards), each piece gets a box frame (grain axis and two cross
// axes), and per-vertex wood coordinates go into texture-coordinate sets 1 and 2 (half precision), from which
// the "Timber" shader draws rings, grain and edges. All baked meshes share one material. Runs once on the
// unscaled model; all work is on the CPU in single precision.
class TimberLook : public engine::Component {
  public:
    enum class Kind { Timber = 0, Hardboard = 1 };

    // One piece's box frame, in the mesh's own units unless named in mm.
    struct Frame {
        glm::vec3 A{1, 0, 0};                // grain axis
        glm::vec3 U{0, 1, 0};                // first cross axis, the thinner one
        glm::vec3 V{0, 0, 1};                // second cross axis
        float A0 = 0, U0 = 0, V0 = 0;        // smallest projections of the piece's vertices
        float LenA = 0, LenU = 0, LenV = 0;  // extents, mm
        float Seed = 0;                      // in [0, 1), from the piece's centre
        float MiddleMm() const;
    };

    // Vertices closer than this grid are one.
    static constexpr float WeldMm = 0.2f;

    // Bakes every eligible bound mesh and gives its renderer the shared material; returns the pieces baked.
    int Apply(ElementBundle* bundle);
    // The shared material "Timber" (null before a successful Apply).
    std::shared_ptr<engine::Material> SharedMaterial() const { return _material; }

    static std::optional<Kind> KindFor(const core::Element& e);
    static const char* KindName(Kind k) { return k == Kind::Timber ? "Timber" : "Hardboard"; }
    // Millimetres per mesh unit, from the element's largest dimension and the mesh's largest side.
    static float MmPerUnit(const engine::Mesh& mesh, const core::Element& e);
    // Writes texture sets 1 and 2; returns the number of pieces (0, changing nothing, for an empty mesh).
    static int Bake(engine::Mesh& mesh, float mmPerUnit, Kind kind, glm::vec3 up);
    // The piece number of every vertex; `count` is the number of pieces.
    static std::vector<int> Pieces(const std::vector<glm::vec3>& vertices,
                                   const std::vector<uint32_t>& triangles, float mmPerUnit, int& count);
    static Frame FrameFor(const std::vector<glm::vec3>& vertices, const std::vector<glm::vec3>& normals,
                          const std::vector<int>& members, float mmPerUnit);
    static Frame FrameOf(const std::vector<glm::vec3>& vertices, const std::vector<glm::vec3>& normals,
                         std::span<const int> members, float mmPerUnit);

    // Smallest and largest projection of the members on `axis`.
    static void Span3(const std::vector<glm::vec3>& vertices, std::span<const int> members, glm::vec3 axis,
                      float& lo, float& hi);
    // The member farthest from `from` (the first of equals).
    static int Farthest(const std::vector<glm::vec3>& vertices, std::span<const int> members, glm::vec3 from);
    // U = the axis with the smaller extent, V = the other (p on ties).
    static void Across(glm::vec3 p, float lp, glm::vec3 q, float lq, Frame& frame);
    // The weld-grid key of grid point (i, j, k): 21 bits each, x lowest.
    static uint64_t Key(int64_t i, int64_t j, int64_t k);
    static int Find(std::vector<int>& parent, int i);
    static void Union(std::vector<int>& parent, int a, int b);
    static float Frac(float f);
    static float Hash(float n);

  private:
    std::shared_ptr<engine::Material> _material;
};

}  // namespace tommerly::app
