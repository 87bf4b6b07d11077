#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/model/element_index.h"
#include "core/model/package_check.h"
#include "engine/scene/component.h"

namespace tommerly::engine {
class Transform;
}

namespace tommerly::app {

// Reads the element list, files the elements in a 10 mm grid of their centres, binds them to the model's
// meshes by geometry alone and converts between the file's millimetres, model units and metres.
class ElementBundle : public engine::Component {
  public:
    // Grid cell and binding radius, and the model's units: the service's import check binds with the same.
    static constexpr float CellMm = static_cast<float>(core::PackageCheck::BindingRadiusMm);
    static constexpr double FileUnitsToMm = core::PackageCheck::ModelUnitsToMm;
    static constexpr float FileUnitsToMetres = 0.1f;

    // Replaces the index and the grid; logs the self-check. Throws on unreadable input.
    void Load(const std::string& json) { Load(Parse(json)); }
    // The same in two halves: reading the text (safe on any thread) and taking the elements in.
    static std::vector<core::ElementPtr> Parse(std::string_view json);
    void Load(std::vector<core::ElementPtr> elements);
    const core::ElementIndex* Index() const { return _index.get(); }

    // Binds every mesh under `root` to the element whose centre lies within 10 mm of the mesh's bounds
    // centre, nearest pairs first. Returns (bound, unbound).
    std::pair<int32_t, int32_t> Attach(engine::Transform& root);
    // The element bound to `t` or to its nearest ancestor that has one.
    core::ElementPtr ElementFor(const engine::Transform* t) const;
    engine::Transform* TransformFor(int32_t id) const;

    // The platform's package folder joined with `file`.
    std::string BundlePath(const std::string& file) const;
    static glm::vec3 SceneToFileMm(glm::vec3 p);
    static glm::vec3 FileMmToModel(double xMm, double yMm, double zMm);
    static glm::vec3 FileMmToMetres(double xMm, double yMm, double zMm);

    // The elements whose centre lies within `CellMm` of the point, with their distances in mm.
    void Candidates(double x, double y, double z,
                    std::vector<std::pair<core::ElementPtr, double>>& into) const;
    static int64_t Key(double x, double y, double z);

  private:
    std::shared_ptr<const core::ElementIndex> _index;
    std::unordered_map<int64_t, std::vector<core::ElementPtr>> _grid;
    struct Bound {
        engine::WeakRef<const engine::Transform> Mesh;  // the key's object, to tell a reused address apart
        core::ElementPtr Element;
    };
    std::unordered_map<const engine::Transform*, Bound> _byTransform;
    std::unordered_map<int32_t, engine::WeakRef<engine::Transform>> _transformById;
};

}  // namespace tommerly::app
