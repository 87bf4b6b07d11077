#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/date_time_offset.h"
#include "core/common/decimal.h"
#include "core/org/firma.h"
#include "core/org/principal.h"
#include "core/org/showcase.h"
#include "core/pricing/guest_option.h"
#include "core/pricing/price_list.h"

namespace tommerly::core {

// What a customer or guest may learn about one show house, and nothing else: its geometry reference, layer
// names, the options visible to them with prices, an estimated price with VAT, and the firm's name.
class GuestView {
  public:
    // Absent unless `p` may look at the house. `prices`, `firma` and `layersNo` may be null.
    static std::optional<GuestView> Of(const PrincipalPtr& p, const Showcase* s, const PriceList* prices,
                                       const Firma* firma, const std::vector<std::string>* layersNo,
                                       const DateTimeOffset& now);
    // "50 000 kr eks. mva", "350 kr per enhet eks. mva", "12,5 %".
    static std::string PriceNoFor(const TilvalgOption& o);
    // Which guest-visible field each property carries, in property order.
    static const std::vector<std::pair<std::string, std::string>>& AllowListName();

    const std::string& GeometrySha() const { return _geometrySha; }
    const std::vector<std::string>& LayersNo() const { return _layersNo; }
    const std::vector<GuestOption>& Options() const { return _options; }
    const std::optional<Decimal>& EstimatedPriceIncMva() const { return _estimatedPriceIncMva; }
    const std::optional<std::string>& BusinessNameNo() const { return _businessNameNo; }

  private:
    GuestView() = default;

    std::string _geometrySha;
    std::vector<std::string> _layersNo;
    std::vector<GuestOption> _options;
    std::optional<Decimal> _estimatedPriceIncMva;
    std::optional<std::string> _businessNameNo;
};

}  // namespace tommerly::core
