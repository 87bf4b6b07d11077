#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/shader.h"

namespace tommerly::engine {

// Shaders looked up by name: the engine's own (unlit colour, the lit default, the UI pass) and resources of
// the app package, read from "<package>/shaders/<Name>.vert" and ".frag" the first time they are asked for.
// A resource that is missing stays missing (asked again, the files are looked for again). Safe to ask from
// more than one thread: the first frame's programs are made ready beside the program's start.
class ShaderRegistry {
  public:
    explicit ShaderRegistry(const std::string& packageFolder) : _packageFolder(packageFolder) {}

    // The shader called `name`, or null when there is none.
    std::shared_ptr<const Shader> Find(std::string_view name);
    void Register(Shader s);

    // The engine's own shaders.
    static const std::vector<Shader>& BuiltIns();
    // Name of the shader the UI pass draws with.
    static constexpr const char* UiShader = "Hidden/UI";

  private:
    const std::string& _packageFolder;
    std::mutex _lock;
    std::unordered_map<std::string, std::shared_ptr<const Shader>> _loaded;
};

}  // namespace tommerly::engine
