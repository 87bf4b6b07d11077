#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tommerly::house_gen {

// What the verifier found in a model.glb and elements.json pair.
struct AssetReport {
    std::vector<std::string> Problems;  // empty when every invariant holds
    std::map<std::string, int> ElementsByKind;
    int Elements = 0;
    int Meshes = 0;
    int64_t Vertices = 0;
    int64_t Triangles = 0;
    int64_t Pieces = 0;
    // The app's self-check at 1 mm: records with a stated size, how many agree, the worst disagreement.
    int Stated = 0;
    int Agreeing = 0;
    double WorstMm = 0;

    bool Ok() const { return Problems.empty(); }
};

}  // namespace tommerly::house_gen
