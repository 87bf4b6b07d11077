#pragma once

#include <optional>
#include <string>

namespace tommerly::app {

// A document's PDF bytes, or why they could not be made.
struct [[nodiscard]] RenderedPdf {
    std::string Bytes;
    std::optional<std::string> Error;

    bool Ok() const { return !Error; }
    static RenderedPdf Failed(std::string why) { return {{}, std::move(why)}; }
};

}  // namespace tommerly::app
