#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "tools/house_gen/block.h"

namespace tommerly::house_gen {

// The specified sizes of an element as the element list states them. Zero means "not stated".
struct SpecDraft {
    std::string Family;
    std::string Type;
    std::string Mark;
    std::vector<double> Size;  // [width, height] for windows and doors; empty (and left out) otherwise
    double Length = 0;
    double Thickness = 0;
    double Cc = 0;
    double Count = 0;
    double Height = 0;
    std::optional<double> Sill;
};

// One building element before it becomes a mesh and a record: its identity, labels and solid pieces.
struct ElementDraft {
    int Id = 0;
    std::string Node;
    std::string Kind;
    std::string LabelNo;
    std::string LabelEn;
    std::string Name;
    std::string Layer;
    std::string Material;
    std::optional<SpecDraft> Spec;
    std::vector<Block> Blocks;

    // Cuts the joints between touching boxes (see Block::InsetWithin) without moving the element's outline.
    void CutJoints();
    void Translate(const glm::dvec3& by);
};

}  // namespace tommerly::house_gen
