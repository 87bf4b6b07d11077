#pragma once

#include <vector>

#include "tools/house_gen/element_draft.h"
#include "tools/house_gen/panel_frame.h"
#include "tools/house_gen/wall_plan.h"

namespace tommerly::house_gen {

// Builds one prefabricated timber-frame wall panel and its windows and doors: studs 48 wide at c/c 600, sole
// and top plates, king and trimmer studs, headers and sills round every opening and, on exterior walls,
// sheathing boards, battens, horizontal cladding and trim.
class WallPanel {
  public:
    static constexpr double StudWidthMm = 48;
    static constexpr double ExteriorStudDepthMm = 198;
    static constexpr double InteriorStudDepthMm = 98;
    static constexpr double CcMm = 600;
    // Frame, 12 sheathing, 23 battens, 19 cladding.
    static constexpr double ExteriorThicknessMm = ExteriorStudDepthMm + 12 + 23 + 19;

    // Throws std::invalid_argument when an opening does not fit the panel's framing.
    explicit WallPanel(const WallPlan& plan);

    // The wall element followed by one element per opening, left to right seen from outside.
    std::vector<ElementDraft> Elements() const;

  private:
    struct Rect {
        double U0, U1, V0, V1;
    };

    ElementDraft Wall() const;
    ElementDraft Opening(size_t i, int ordinal) const;
    Rect RoughOpening(const OpeningPlan& o) const;
    void Validate() const;
    void AddFraming(std::vector<Block>& blocks, int& studs,
                    std::vector<std::pair<double, double>>& fullStuds) const;
    void AddSkin(std::vector<Block>& blocks, const std::vector<std::pair<double, double>>& fullStuds) const;
    static std::vector<Rect> Subtract(const Rect& r, const std::vector<Rect>& holes);

    WallPlan _plan;
    PanelFrame _frame;
    double _depth;
};

}  // namespace tommerly::house_gen
