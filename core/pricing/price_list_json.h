#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/pricing/price_list.h"

namespace tommerly::core {

// The "tilvalg.json" text and the price list it holds. The file carries neither validity nor VAT: a list
// read from it is valid always, at 25 % VAT, with base price 0. The file operations belong to the app.
class PriceListJson {
  public:
    struct ReadResult {
        std::optional<PriceList> List;  // absent when the text could not be read
        std::string Error;              // why not, in English, for the log
    };

    // Missing keys give empty values (so an option without "guestVisible" is hidden from customers);
    // unknown keys are ignored; "quantity" and "kind" match member names in any letter case or a member's
    // number, and anything else leaves None and Fast. Never throws.
    static ReadResult Parse(std::string_view text);
    // Every key in the file's order, indented; enumerations by member name, "amount" as a JSON number.
    static std::string ToJson(const PriceList& list);
};

}  // namespace tommerly::core
