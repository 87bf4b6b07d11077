#pragma once

#include <string>
#include <vector>

#include "tools/house_gen/element_draft.h"
#include "tools/house_gen/element_mesh.h"

namespace tommerly::house_gen {

// Writes a glTF 2.0 binary: one node (named as the element's node, translated, never rotated or scaled) and
// one mesh of one indexed triangle primitive per element, each attribute in its own buffer view, a material
// per material name. The output depends only on the input, so the same house gives the same bytes.
class GlbWriter {
  public:
    static std::string Write(const std::vector<ElementDraft>& elements,
                             const std::vector<ElementMesh>& meshes, const std::string& sceneName);
};

}  // namespace tommerly::house_gen
