#pragma once

#include <memory>
#include <string>

namespace tommerly::engine {

class GameObject;
class Mesh;

// Ready-made shapes: a unit box (1 × 1 × 1) and a sphere of diameter 1, both centred on their object, with
// normals. The objects come with a mesh, a renderer with the lit default material and a box collider around
// the shape (switch it off for markers that must not catch taps).
class Primitives {
  public:
    static GameObject* CreateBox(GameObject& parent, std::string name);
    static GameObject* CreateSphere(GameObject& parent, std::string name);

    // The shared meshes (made once; not to be changed).
    static std::shared_ptr<Mesh> BoxMesh();
    static std::shared_ptr<Mesh> SphereMesh();
};

}  // namespace tommerly::engine
