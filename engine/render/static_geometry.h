#pragma once

#include <memory>

#include "engine/render/static_batch.h"
#include "engine/scene/component.h"

namespace tommerly::engine {

// Marks an object whose meshes keep their places relative to it (a loaded model): the renderer then draws
// them merged per material and layer, a few draws for the whole subtree, each culled by its box, instead of
// one draw per mesh. Every renderer under it keeps working as before: switching one off (a layer), giving it
// another material (a highlight) or moving it takes only that one out of the merge. The merge is made on the
// first frame that meets it, active or not, and uploaded ahead of its first showing.
class StaticGeometry : public Component {
  public:
    StaticGeometry() : _batch(std::make_shared<StaticBatch>()) {}

    const std::shared_ptr<StaticBatch>& Batch() const { return _batch; }
    // Merges again from what is under the object now (renderers added or meshes changed since).
    void Rebuild() { _batch = std::make_shared<StaticBatch>(); }

  private:
    std::shared_ptr<StaticBatch> _batch;
};

}  // namespace tommerly::engine
