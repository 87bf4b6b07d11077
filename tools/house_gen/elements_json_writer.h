#pragma once

#include <string>
#include <vector>

#include "tools/house_gen/element_draft.h"
#include "tools/house_gen/element_mesh.h"

namespace tommerly::house_gen {

// Writes elements.json: a top-level array with one record per element, in order. The measured keys
// (dims_mm, centre_mm, min_mm, max_mm) come from the element's mesh as written to model.glb.
class ElementsJsonWriter {
  public:
    static std::string Write(const std::vector<ElementDraft>& elements,
                             const std::vector<ElementMesh>& meshes);
};

}  // namespace tommerly::house_gen
