#pragma once

#include <string>
#include <vector>

#include "tools/house_gen/asset_report.h"
#include "tools/house_gen/element_draft.h"
#include "tools/house_gen/house_files.h"

namespace tommerly::house_gen {

// Turns element drafts into model.glb and elements.json, and refuses to hand out files that fail the
// verifier.
class HouseGenerator {
  public:
    static constexpr const char* DemoName = "Linbakken 15";

    // houses = 0: the demo house alone; otherwise a row of that many (see HouseRow). Throws
    // std::runtime_error with the verifier's findings when the result does not hold together.
    static HouseFiles Generate(int houses, AssetReport* report = nullptr);
    // Just the writing, without the verification.
    static HouseFiles Write(const std::vector<ElementDraft>& elements, const std::string& sceneName);
};

}  // namespace tommerly::house_gen
