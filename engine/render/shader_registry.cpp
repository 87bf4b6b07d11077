#include "engine/render/shader_registry.h"

#include <fstream>
#include <sstream>

#include "engine/render/material.h"

namespace tommerly::engine {

namespace {

// Serves both the unlit and lit programs. The version directive follows the opening parenthesis
// directly because GLSL ES requires it on the first line. The world position is passed on so that
// the lit shader can derive a face normal when the mesh has none.
constexpr const char* kMeshVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform mat3 u_NormalMatrix;
out vec3 v_World;
out vec3 v_Normal;
void main() {
    vec4 world = u_Model * vec4(a_Position, 1.0);
    v_World = world.xyz;
    v_Normal = u_NormalMatrix * a_Normal;
    gl_Position = u_ViewProj * world;
}
)";

constexpr const char* kUnlitFragment = R"(#version 300 es
precision highp float;
in vec3 v_World;
in vec3 v_Normal;
uniform vec4 u_Color;
out vec4 o_Color;
void main() { o_Color = u_Color; }
)";

// Lambert from both sides: the model's x mirror turns its winding over, and thin boards are seen from both.
constexpr const char* kLitFragment = R"(#version 300 es
precision highp float;
in vec3 v_World;
in vec3 v_Normal;
uniform vec4 u_Color;
uniform vec3 u_LightDir;
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
out vec4 o_Color;
void main() {
    vec3 n = v_Normal;
    if (dot(n, n) < 1e-6) n = cross(dFdx(v_World), dFdy(v_World));
    n = normalize(n);
    float diffuse = abs(dot(n, -u_LightDir));
    o_Color = vec4(u_Color.rgb * (u_Ambient + u_LightColor * diffuse), u_Color.a);
}
)";

// Maps positions in screen units to clip space with y pointing up: on a screen 800 wide, x = 400
// becomes 0 and x = 800 becomes 1.
constexpr const char* kUiVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec2 a_Uv;
layout(location = 2) in vec4 a_Color;
uniform vec2 u_Screen;
out vec2 v_Uv;
out vec4 v_Color;
void main() {
    v_Uv = a_Uv;
    v_Color = a_Color;
    gl_Position = vec4(a_Position / u_Screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The glyph atlas is white with the coverage in alpha, so glyphs, fills and pictures all multiply alike.
constexpr const char* kUiFragment = R"(#version 300 es
precision highp float;
in vec2 v_Uv;
in vec4 v_Color;
uniform sampler2D u_Texture;
out vec4 o_Color;
void main() { o_Color = v_Color * texture(u_Texture, v_Uv); }
)";

// `ok` tells whether the file could be opened; an empty file gives empty text with `ok` true.
std::string ReadText(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    if (!ok) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

const std::vector<Shader>& ShaderRegistry::BuiltIns() {
    static const std::vector<Shader> all{
        {shaders::Unlit, kMeshVertex, kUnlitFragment},
        {shaders::Lit, kMeshVertex, kLitFragment},
        {UiShader, kUiVertex, kUiFragment},
    };
    return all;
}

void ShaderRegistry::Register(Shader s) {
    std::string name = s.Name;
    const std::lock_guard hold(_lock);
    _loaded[name] = std::make_shared<const Shader>(std::move(s));
}

std::shared_ptr<const Shader> ShaderRegistry::Find(std::string_view name) {
    const std::lock_guard hold(_lock);
    if (auto it = _loaded.find(std::string(name)); it != _loaded.end()) return it->second;
    for (const auto& b : BuiltIns()) {
        if (b.Name != name) continue;
        auto s = std::make_shared<const Shader>(b);
        _loaded.emplace(b.Name, s);
        return s;
    }
    // Only plain names are resources: nothing outside the shader folder can be reached through a name.
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name.find("..") != name.npos)
        return nullptr;
    if (_packageFolder.empty() || _packageFolder.find("://") != std::string::npos) return nullptr;
    const std::string base = _packageFolder + "/shaders/" + std::string(name);
    bool okV = false, okF = false;
    Shader s{std::string(name), ReadText(base + ".vert", okV), ReadText(base + ".frag", okF)};
    if (!okV || !okF) return nullptr;
    auto found = std::make_shared<const Shader>(std::move(s));
    _loaded.emplace(std::string(name), found);
    return found;
}

}  // namespace tommerly::engine
