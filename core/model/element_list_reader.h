#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/model/element.h"

namespace tommerly::core {

// Reads elements.json (a top-level array of element records) straight into elements, without building a
// document first: the list of a large model is read in one pass with little memory. A missing key or null
// keeps the field's default; any other key is ignored; a value of the wrong type, or text that is not JSON,
// throws std::invalid_argument with the reason (always well-formed UTF-8). Ill-formed UTF-8 in the text
// reads as U+FFFD.
class ElementListReader {
  public:
    static std::vector<ElementPtr> Read(std::string_view text);
};

}  // namespace tommerly::core
