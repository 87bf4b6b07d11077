#pragma once

#include <cstdint>
#include <string>

namespace tommerly::engine {

// Names one plane, feature point cloud or anchor for as long as the session knows it. 0 is no trackable.
struct TrackableId {
    uint64_t Value = 0;

    bool Valid() const { return Value != 0; }
    bool operator==(const TrackableId&) const = default;
    // Sixteen hexadecimal digits.
    std::string Text() const;
};

}  // namespace tommerly::engine
