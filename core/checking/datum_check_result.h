#pragma once

#include <optional>
#include <string>

namespace tommerly::core {

// Whether a new model version keeps the old one's origin: the median shift of the elements both share.
struct DatumCheckResult {
    bool Sound = false;
    double ShiftMm = 0;
    std::optional<std::string> Message;  // why it is not sound; absent when it is
};

}  // namespace tommerly::core
