#pragma once

#include <cstdint>
#include <string>

#include "core/checking/carry.h"
#include "core/checking/verdict.h"

namespace tommerly::core {

// One element's verdict and what the new model version does to it.
struct MigrationRow {
    int32_t ElementId = 0;
    std::string ElementName;  // the old element's name, or its node when it has none
    Verdict Was = Verdict::None;
    Carry Outcome = Carry::Carried;
    double MovedMm = 0;  // between the old and the new centre point
    bool Resized = false;
    std::string ReasonNo;
    std::string DecidedBy;  // "regel" for every row the rule makes
};

}  // namespace tommerly::core
