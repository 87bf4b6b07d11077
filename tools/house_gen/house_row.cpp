/*
 * Builds the demo house once and copies its elements for each position in the row, changing only
 * the id, the node name and the place.
 */
#include "tools/house_gen/house_row.h"

#include <stdexcept>

#include <fmt/format.h>

#include "tools/house_gen/linbakken_house.h"

namespace tommerly::house_gen {

std::vector<ElementDraft> HouseRow::Elements(int houses) {
    if (houses < 1 || houses > MaxHouses) {
        throw std::invalid_argument(
            fmt::format("HouseRow::Elements(): houses must be 1 to {}, not {}", MaxHouses, houses));
    }
    const std::vector<ElementDraft> house = LinbakkenHouse::Elements();
    // Ids in one house run from 1 to its element count, so staying below 1000 keeps the ranges of
    // neighbouring houses apart.
    if (house.size() >= static_cast<size_t>(IdsPerHouse)) {
        throw std::logic_error("HouseRow::Elements(): one house has too many elements for its id range");
    }
    std::vector<ElementDraft> out;
    out.reserve(house.size() * houses);
    for (int k = 0; k < houses; ++k) {
        for (const auto& e : house) {
            ElementDraft d = e;
            // In the third house k is 2: element 5 becomes 2005, its node starts with "Hus_03_"
            // and it moves 32000 mm along x. Name itself stays as in the single house.
            d.Id = e.Id + k * IdsPerHouse;
            d.Node = fmt::format("Hus_{:02}_{}", k + 1, e.Name);
            d.Translate({k * PitchMm, 0, 0});
            out.push_back(std::move(d));
        }
    }
    return out;
}

}  // namespace tommerly::house_gen
