#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/pricing/price_list.h"
#include "core/pricing/quote.h"

namespace tommerly::engine {
class GameObject;
}

namespace tommerly::app {

// The options tab's content: without a price list the two lines saying so; with one the quote's
// headline, the list's version, one row per option a customer may see (chosen ones lit) and the quote's
// exclusions. A tap on an option's row runs `toggle` with its id.
class TilvalgView {
  public:
    static void Fill(engine::GameObject& content, const core::PriceList* prices,
                     const std::vector<std::string>& chosen, const core::Quote* quote,
                     const std::function<void(const std::string&)>& toggle);
};

}  // namespace tommerly::app
