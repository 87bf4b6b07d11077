#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace tommerly::engine {

// A parsed file, already converted to the scene's left-handed axes: meshes, materials and the node tree.
struct GltfContent {
    struct Node {
        std::string Name;
        glm::vec3 Translation{0};
        glm::quat Rotation{1, 0, 0, 0};
        glm::vec3 Scale{1};
        int MeshIndex = -1;  // into Meshes
        std::vector<int> Children;
    };
    struct MeshEntry {
        std::shared_ptr<engine::Mesh> Mesh;  // null when the file's mesh had no usable triangles
        std::vector<int> Materials;          // one per submesh; -1 for the default material
    };

    std::vector<std::shared_ptr<Material>> Materials;
    std::vector<MeshEntry> Meshes;
    std::vector<Node> Nodes;
    std::vector<int> SceneRoots;  // nodes of the scene to instantiate
    bool HasScene = false;
};

}  // namespace tommerly::engine
