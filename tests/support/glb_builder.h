#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tommerly::testing {

// Writes small glTF binaries for tests: each mesh is a set of axis-aligned boxes in file units.
class GlbBuilder {
  public:
    struct Box {
        std::array<float, 3> lo, hi;
    };
    // A node carrying a mesh made of these boxes; returns the node index. Without boxes the node has a mesh
    // whose primitive has no triangles.
    int AddMeshNode(std::string name, std::vector<Box> boxes, std::array<float, 3> translation = {0, 0, 0},
                    std::array<float, 3> scale = {1, 1, 1});
    // A node without a mesh.
    int AddEmptyNode(std::string name);
    void AddChild(int parent, int child);
    // Nodes not made children of another are roots of the one scene.
    std::vector<uint8_t> Build() const;

  private:
    struct Node {
        std::string name;
        std::vector<Box> boxes;
        bool hasMesh;
        std::array<float, 3> translation, scale;
        std::vector<int> children;
        bool isChild = false;
    };
    std::vector<Node> _nodes;
};

}  // namespace tommerly::testing
