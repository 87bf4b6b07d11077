#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/element.h"
#include "core/model/element_index.h"

namespace tommerly::core {

// What a model package must hold before anyone checks a house against it: the same checks the app makes
// when it loads a package, so a version the service accepts is one the app can open.
struct PackageCheckResult {
    bool Ok = false;
    std::string ReasonNo;  // the first problem found; empty when Ok
    int Elements = 0;
    int Bound = 0;  // elements whose node the model has
};

class PackageCheck {
  public:
    // The app binds a mesh to the element whose centre lies within this of the mesh's bounds centre.
    static constexpr double BindingRadiusMm = 10;
    // Model units (the glTF file's) to the element list's millimetres.
    static constexpr double ModelUnitsToMm = 100;

    // Every element has a centre point (three coordinates); else the sentence why not.
    static std::optional<std::string> ElementProblem(const std::vector<ElementPtr>& elements);
    // The elements whose stated size the geometry does not bear out (SelfCheck within 1 mm); else nothing.
    static std::optional<std::string> SizeProblem(const SelfCheckResult& check);
    // Stated sizes that cannot be real: a dimension that is not a positive finite number.
    static std::optional<std::string> InsaneSize(const std::vector<ElementPtr>& elements);
    // Whether the element gets the timber look, and which: "Timber", "Hardboard" or nothing.
    static std::optional<std::string_view> TimberKind(const Element& e);

    // The whole package: the element list reads; every element has a centre and sane sizes that agree
    // with its geometry; the container's JSON reads; every element names a node of the model, whose mesh's
    // bounds centre lies within the binding radius of the element's centre (so the app's binding by
    // geometry finds the same pair), and every node with a mesh is named by exactly one element; and every
    // element with the timber look has a triangle mesh with positions, normals and indices, and three
    // stated dimensions to scale the grain.
    static PackageCheckResult Check(std::string_view glb, std::string_view elementsJson);
};

}  // namespace tommerly::core
