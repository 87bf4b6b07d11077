#pragma once

#include <glm/glm.hpp>

#include <map>
#include <memory>
#include <string>

namespace tommerly::engine {

// What a renderer draws with: a shader looked up by name and its inputs. Shared between renderers unless a
// renderer is given its own copy.
class Material {
  public:
    Material() = default;
    Material(std::string name, std::string shader) : Name(std::move(name)), Shader(std::move(shader)) {}

    std::string Name;
    std::string Shader;  // registered shader name
    glm::vec4 Color{1, 1, 1, 1};
    std::map<std::string, float> Floats;
    std::map<std::string, glm::vec4> Vectors;
    // Every mesh drawn with it is made of closed solids, their faces turned outwards: a face turned away
    // from the camera is behind a near face of its own solid, and a backend may leave it out.
    bool Closed = false;

    std::shared_ptr<Material> Copy() const { return std::make_shared<Material>(*this); }
};

// Names of the shaders every backend provides.
namespace shaders {
inline constexpr const char* Unlit = "Unlit/Color";  // flat colour, no light
inline constexpr const char* Lit = "Standard";       // colour lit by the directional light
}  // namespace shaders

}  // namespace tommerly::engine
