/*
 * Turns a wall plan into drafts made of boxes: one for the panel itself, then one for each
 * opening. The constructor copies the plan, sorts its openings by centre and rejects a plan that
 * cannot be framed; the later steps rely on that order and those distances and do not check again.
 * Positions are panel coordinates, u along the wall, v up and w outward, and the panel's frame
 * turns them into blocks. Framing comes first because it finds the full-height studs that the
 * battens on exterior walls must follow.
 */
#include "tools/house_gen/wall_panel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "tools/house_gen/opening_unit.h"

namespace tommerly::house_gen {

namespace {
constexpr double kPlateMm = 48;
constexpr double kClearanceMm = 10;  // shim gap between an opening's frame and the framing round it
constexpr double kHeaderMm = 198;
// Also the least gap the c/c grid keeps to the right-hand end stud.
constexpr double kShortestStudMm = 100;  // below this a cripple stud is left out and the header or sill grows
constexpr double kLowestSillBlockMm = 20;  // blocking between the sole plate and a low window
constexpr double kStudClearMm = 40;  // a c/c stud closer than this to king studs or an end stud is left out
// The next three values are written out again in ExteriorThicknessMm, so a change here must be
// made there too, or the stated thickness no longer matches the layers.
constexpr double kSheathingMm = 12;
constexpr double kBattenMm = 23;
constexpr double kCladdingMm = 19;
// An upper limit for the board height; the actual height is worked out from the wall so that the
// rows come out even.
constexpr double kBoardMm = 148;
constexpr double kTrimMm = 70;
constexpr double kSheetMm = 1200;
constexpr double kSmallestPieceMm = 5;

// Gives the shortest digits that read back as the same value, with no fixed number of decimals:
// 1200.5 stays 1200.5.
std::string FormatMm(double v) {
    return fmt::format("{}", v);
}
}  // namespace

WallPanel::WallPanel(const WallPlan& plan)
    : _plan(plan), _depth(plan.Exterior ? ExteriorStudDepthMm : InteriorStudDepthMm) {
    _frame.Origin = plan.Origin;
    _frame.Along = plan.Along;
    _frame.Outward = plan.Outward;
    _frame.ThicknessMm = plan.Exterior ? ExteriorThicknessMm : InteriorStudDepthMm;
    // Must come before Validate(), which compares each opening only with the one before it. The
    // sole plate cuts and the numbering of windows and doors need the same order.
    std::sort(_plan.Openings.begin(), _plan.Openings.end(),
              [](const OpeningPlan& a, const OpeningPlan& b) { return a.CentreMm < b.CentreMm; });
    Validate();
}

// The hole in the framing: the frame size plus the shim gap. A window 1000 × 1200 centred at 1500
// with its sill at 900 gives u 990 to 2010 and v 890 to 2110. A door's hole starts at 0 with no
// gap below, so that it cuts through the sole plate.
WallPanel::Rect WallPanel::RoughOpening(const OpeningPlan& o) const {
    const bool door = o.Family == OpeningFamily::Door;
    return {o.CentreMm - o.WidthMm / 2 - kClearanceMm, o.CentreMm + o.WidthMm / 2 + kClearanceMm,
            door ? 0.0 : o.SillMm - kClearanceMm, o.SillMm + o.HeightMm + kClearanceMm};
}

void WallPanel::Validate() const {
    const double l = _plan.LengthMm;
    const double h = _plan.FrameHeightMm;
    auto fail = [&](const std::string& why) {
        throw std::invalid_argument(fmt::format("WallPanel(): wall {}: {}", _plan.Number, why));
    };
    if (l < 2 * CcMm || h < 2000) fail("the panel is too small");
    // Holds the first u where the next king stud may begin. It starts at 48 + 40 = 88, so the
    // first rough opening can begin no nearer than 184, which leaves room for a king stud and a
    // trimmer.
    double previousEnd = StudWidthMm + kStudClearMm;
    for (const auto& o : _plan.Openings) {
        const Rect ro = RoughOpening(o);
        if (o.Family == OpeningFamily::Door && o.SillMm != 0) fail("a door stands on the floor (sill 0)");
        if (ro.U0 - 2 * StudWidthMm < previousEnd) fail("openings too close to each other or to the end");
        // Passes this opening's own trimmer and king stud and adds the clearance, so king studs of
        // neighbouring openings stand at least 40 apart.
        previousEnd = ro.U1 + 2 * StudWidthMm + kStudClearMm;
        if (o.Family == OpeningFamily::Window && ro.V0 - kPlateMm < kLowestSillBlockMm)
            fail("window sill too low");
        if (h - kPlateMm - ro.V1 < kPlateMm) fail("no room for a header");
        if (_plan.Exterior && ro.V1 + kTrimMm > h) fail("no room for the trim above an opening");
    }
    // Since the clearance is already in previousEnd, the last king stud ends at least 40 before
    // the end stud.
    if (previousEnd > l - StudWidthMm) fail("an opening runs into the end of the panel");
}

std::vector<ElementDraft> WallPanel::Elements() const {
    std::vector<ElementDraft> out;
    out.push_back(Wall());
    int windows = 0;
    int doors = 0;
    for (size_t i = 0; i < _plan.Openings.size(); ++i) {
        const bool door = _plan.Openings[i].Family == OpeningFamily::Door;
        // Windows and doors are counted separately, and only the counter of the opening's own
        // family moves on. The number goes into both name and mark.
        out.push_back(Opening(i, door ? ++doors : ++windows));
    }
    return out;
}

ElementDraft WallPanel::Wall() const {
    ElementDraft d;
    const int n = _plan.Number;
    d.Kind = "wall";
    d.Layer = "Vegger";
    std::vector<std::pair<double, double>> fullStuds;
    int studs = 0;
    AddFraming(d.Blocks, studs, fullStuds);
    SpecDraft s;
    s.Mark = fmt::format("V{}", n);
    s.Length = _plan.LengthMm;
    s.Height = _plan.FrameHeightMm + _plan.SkirtMm;
    s.Thickness = _frame.ThicknessMm;
    s.Cc = CcMm;
    s.Count = studs;
    if (_plan.Exterior) {
        AddSkin(d.Blocks, fullStuds);
        d.Name = fmt::format("Vegg_{}_Yttervegg", n);
        d.LabelNo = fmt::format("Yttervegg {}, {}", n, _plan.FacadeNo);
        d.LabelEn = fmt::format("Exterior wall {}, {}", n, _plan.FacadeEn);
        d.Material = "WoodSoftBasePaint2";  // what shows is the primed cladding
        s.Family = "Yttervegg";
        s.Type = "Bindingsverk 48 × 198 c/c 600, liggende kledning";
    } else {
        d.Name = fmt::format("Vegg_{}_Innervegg", n);
        d.LabelNo = fmt::format("Innervegg {}", n);
        d.LabelEn = fmt::format("Interior wall {}", n);
        d.Material = "WoodSoft2";
        s.Family = "Innervegg";
        s.Type = "Bindingsverk 48 × 98 c/c 600";
    }
    d.Spec = s;
    return d;
}

void WallPanel::AddFraming(std::vector<Block>& blocks, int& studs,
                           std::vector<std::pair<double, double>>& fullStuds) const {
    const double l = _plan.LengthMm;
    const double h = _plan.FrameHeightMm;
    const double sw = StudWidthMm;
    auto frameBox = [&](double u0, double u1, double v0, double v1) {
        blocks.push_back(_frame.Box(u0, u1, v0, v1, 0, _depth));
    };
    // Only pieces placed through this helper count as studs in the spec; plates, headers, sill
    // pieces and solid blocks go straight to frameBox.
    auto stud = [&](double u0, double u1, double v0, double v1) {
        frameBox(u0, u1, v0, v1);
        ++studs;
    };

    // Sole plate, cut out under doors; top plate over the whole length.
    double from = 0;
    for (const auto& o : _plan.Openings) {
        if (o.Family != OpeningFamily::Door) continue;
        const Rect ro = RoughOpening(o);
        frameBox(from, ro.U0, 0, kPlateMm);
        // The next stretch of plate starts where the door hole ends. A door hole from 1990 to 3010
        // in a 6000 panel leaves plates 0 to 1990 and 3010 to 6000.
        from = ro.U1;
    }
    frameBox(from, l, 0, kPlateMm);
    frameBox(0, l, h - kPlateMm, h);

    // Full-height studs: the two ends, the c/c grid where no opening is, and king studs beside every opening.
    fullStuds = {{0, sw}, {l - sw, l}};
    // The last grid stud needs 100 free before the end stud. In a 1900 panel the one at 1800 would
    // end at 1824, only 28 short of the end stud at 1852, so it is left out.
    for (double g = CcMm; g + sw / 2 <= l - sw - kShortestStudMm; g += CcMm) {
        bool clear = true;
        for (const auto& o : _plan.Openings) {
            const Rect ro = RoughOpening(o);
            // The blocked zone reaches 2 × 48 + 40 = 136 beyond each side of the hole. For a hole
            // from 990 to 2010 it runs from 854 to 2146, so the studs at 1200 and 1800 go while
            // 600 and 2400 stay.
            if (g + sw / 2 > ro.U0 - 2 * sw - kStudClearMm && g - sw / 2 < ro.U1 + 2 * sw + kStudClearMm)
                clear = false;
        }
        if (clear) fullStuds.push_back({g - sw / 2, g + sw / 2});
    }
    for (const auto& o : _plan.Openings) {
        const Rect ro = RoughOpening(o);
        // One stud width is left free between king stud and hole for the trimmer.
        fullStuds.push_back({ro.U0 - 2 * sw, ro.U0 - sw});
        fullStuds.push_back({ro.U1 + sw, ro.U1 + 2 * sw});
    }
    std::sort(fullStuds.begin(), fullStuds.end());
    for (const auto& [u0, u1] : fullStuds)
        stud(u0, u1, kPlateMm, h - kPlateMm);

    for (const auto& o : _plan.Openings) {
        const Rect ro = RoughOpening(o);
        const bool door = o.Family == OpeningFamily::Door;
        // Trimmer studs on the sole plate carry the header.
        stud(ro.U0 - sw, ro.U0, kPlateMm, ro.V1);
        stud(ro.U1, ro.U1 + sw, kPlateMm, ro.V1);

        const double space = h - kPlateMm - ro.V1;
        // The normal header is used only if at least 100 remains above it for cripples. With 352
        // of space it is 198 deep with cripples of 154; with 242 only 44 would remain, so the
        // header fills all 242 up to the top plate. Validate() has made sure of at least 48.
        const double header = space - kHeaderMm >= kShortestStudMm ? kHeaderMm : space;
        frameBox(ro.U0 - sw, ro.U1 + sw, ro.V1, ro.V1 + header);
        if (header < space) {
            // Cripples above the header carry on the panel's own c/c grid, not one measured from
            // the opening, and must lie wholly over the header, whose ends rest on the trimmers.
            for (double g = CcMm; g < l; g += CcMm) {
                if (g - sw / 2 >= ro.U0 - sw && g + sw / 2 <= ro.U1 + sw) {
                    stud(g - sw / 2, g + sw / 2, ro.V1 + header, h - kPlateMm);
                }
            }
        }
        if (door) continue;

        // Under a window: a flat sill piece on cripple studs, or a solid block when the gap is short.
        const double below = ro.V0 - 2 * kPlateMm;
        // What is left after the sole plate and the sill piece. A hole starting at 890 leaves 794
        // for cripples; one starting at 140 leaves 44, so a solid block fills 48 to 140.
        if (below < kShortestStudMm) {
            frameBox(ro.U0, ro.U1, kPlateMm, ro.V0);
            continue;
        }
        frameBox(ro.U0, ro.U1, ro.V0 - kPlateMm, ro.V0);
        bool any = false;
        for (double g = CcMm; g < l; g += CcMm) {
            if (g - sw / 2 >= ro.U0 && g + sw / 2 <= ro.U1) {
                stud(g - sw / 2, g + sw / 2, kPlateMm, ro.V0 - kPlateMm);
                any = true;
            }
        }
        // A narrow window can fall between two grid lines: a hole from 640 to 1160 misses both 600
        // and 1200. One stud at the middle, 876 to 924, then holds up the sill piece.
        if (!any) {
            const double mid = (ro.U0 + ro.U1) / 2;
            stud(mid - sw / 2, mid + sw / 2, kPlateMm, ro.V0 - kPlateMm);
        }
    }
}

void WallPanel::AddSkin(std::vector<Block>& blocks,
                        const std::vector<std::pair<double, double>>& fullStuds) const {
    const double l = _plan.LengthMm;
    const double h = _plan.FrameHeightMm;
    const double bottom = -_plan.SkirtMm;
    const double sheathing0 = _depth;
    const double batten0 = sheathing0 + kSheathingMm;
    const double cladding0 = batten0 + kBattenMm;
    // With 198 studs the layers lie at 198 to 210, 210 to 233 and 233 to 252, counted outward from
    // the inner face of the studs.
    const double cladding1 = cladding0 + kCladdingMm;

    std::vector<Rect> holes;
    // Has the same order and length as holes; the trim loop at the end pairs the two by index.
    std::vector<Rect> trimmed;  // rough openings grown by the trim round them
    for (const auto& o : _plan.Openings) {
        const Rect ro = RoughOpening(o);
        holes.push_back(ro);
        const bool door = o.Family == OpeningFamily::Door;
        trimmed.push_back(
            {ro.U0 - kTrimMm, ro.U1 + kTrimMm, door ? ro.V0 : ro.V0 - kTrimMm, ro.V1 + kTrimMm});
    }
    auto add = [&](const std::vector<Rect>& rects, double w0, double w1) {
        for (const auto& r : rects)
            blocks.push_back(_frame.Box(r.U0, r.U1, r.V0, r.V1, w0, w1));
    };

    // Wind-barrier sheathing in standing 1200 sheets, cut round the openings.
    for (double u = 0; u < l; u += kSheetMm) {
        add(Subtract({u, std::min(u + kSheetMm, l), bottom, h}, holes), sheathing0, batten0);
    }
    // Standing battens over every full-height stud.
    for (const auto& [u0, u1] : fullStuds)
        add(Subtract({u0, u1, bottom, h}, holes), batten0, cladding0);
    // Horizontal boards of equal height from the skirt to the top, cut round the trim.
    const int rows = static_cast<int>(std::ceil((h - bottom) / kBoardMm - 1e-9));
    // Rounding up keeps the boards at 148 or less: 2600 gives 18 rows of about 144.4. The tiny
    // amount taken off before rounding stops an exact multiple such as 2664 from gaining a row
    // through floating-point error.
    const double pitch = (h - bottom) / rows;
    for (int k = 0; k < rows; ++k) {
        const double v0 = bottom + k * pitch;
        // The top row ends at h itself, so that rounding in the pitch cannot leave a gap or
        // overshoot.
        const double v1 = k + 1 == rows ? h : bottom + (k + 1) * pitch;
        add(Subtract({0, l, v0, v1}, trimmed), cladding0, cladding1);
    }
    // Trim round each opening, flush with the cladding.
    for (size_t i = 0; i < holes.size(); ++i) {
        const Rect& ro = holes[i];
        const Rect& t = trimmed[i];
        // The side pieces are as high as the hole, and the top piece runs over both of them,
        // corners included.
        add({{t.U0, ro.U0, ro.V0, ro.V1}, {ro.U1, t.U1, ro.V0, ro.V1}, {t.U0, t.U1, ro.V1, t.V1}}, cladding0,
            cladding1);
        // True for windows only, since a door's grown rectangle keeps the hole's lower edge.
        if (t.V0 < ro.V0) add({{t.U0, t.U1, t.V0, ro.V0}}, cladding0, cladding1);
    }
}

// Returns what is left of r as rectangles that do not overlap. A sheet from 0 to 1200 and a hole
// from 990 to 2010 give a full-width piece below the hole, one from 0 to 990 beside it and a
// full-width one above.
std::vector<WallPanel::Rect> WallPanel::Subtract(const Rect& r, const std::vector<Rect>& holes) {
    // Horizontal bands between the holes' top and bottom edges; in each band the holes cut the u range.
    std::vector<double> cuts = {r.V0, r.V1};
    for (const auto& h : holes) {
        for (double v : {h.V0, h.V1}) {
            if (v > r.V0 && v < r.V1) cuts.push_back(v);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    // Openings with equal head heights give the same cut twice, which would otherwise make a band
    // of no height.
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    std::vector<Rect> out;
    std::vector<std::pair<double, double>> previous;
    size_t previousFirst = 0;
    for (size_t b = 0; b + 1 < cuts.size(); ++b) {
        const double v0 = cuts[b];
        const double v1 = cuts[b + 1];
        std::vector<std::pair<double, double>> spans = {{r.U0, r.U1}};
        for (const auto& h : holes) {
            // The cuts include each hole edge inside r, so a hole spans a band completely or not
            // at all. One that only touches the band is passed over.
            if (h.V0 >= v1 || h.V1 <= v0) continue;
            std::vector<std::pair<double, double>> next;
            for (const auto& [a, z] : spans) {
                if (h.U1 <= a || h.U0 >= z) {
                    next.push_back({a, z});
                    continue;
                }
                // A hole in the middle of a span leaves two parts, one over an end leaves one, and
                // one covering the span leaves none.
                if (h.U0 > a) next.push_back({a, h.U0});
                if (h.U1 < z) next.push_back({h.U1, z});
            }
            spans = std::move(next);
        }
        // Slivers go before the comparison below, so they cannot keep two otherwise equal bands
        // apart.
        std::erase_if(spans, [](const auto& s) { return s.second - s.first < kSmallestPieceMm; });
        // Holes outside r's u range still add cuts. A sheet from 2400 to 3600 is split by the
        // heights of a window at 990 to 2010, and this joins the bands into one piece again.
        if (b > 0 && spans == previous) {
            // Same cut as the band below: one piece runs on through both.
            for (size_t i = previousFirst; i < out.size(); ++i)
                out[i].V1 = v1;
            continue;
        }
        // Marks where this band's pieces start in out, so that later bands with the same cut can
        // stretch just these.
        previousFirst = out.size();
        for (const auto& [a, z] : spans)
            out.push_back({a, z, v0, v1});
        previous = spans;
    }
    // Height is checked only after joining, because a thin band may have become part of a taller
    // piece.
    std::erase_if(out, [](const Rect& x) { return x.V1 - x.V0 < kSmallestPieceMm; });
    return out;
}

ElementDraft WallPanel::Opening(size_t i, int ordinal) const {
    const OpeningPlan& o = _plan.Openings[i];
    const bool door = o.Family == OpeningFamily::Door;
    // On an exterior wall this is the outer face of the sheathing, 198 + 12 = 210; on an interior
    // wall it is the full stud depth.
    const double outerW = _plan.Exterior ? _depth + kSheathingMm : _depth;
    const double depth = _plan.Exterior ? OpeningUnit::ExteriorDepthMm : _depth;
    const int n = _plan.Number;
    const std::string size = fmt::format("{} × {}", FormatMm(o.WidthMm), FormatMm(o.HeightMm));

    ElementDraft d;
    d.Kind = "opening";
    d.Layer = "Vinduer og dører";
    d.Material = "WoodSoftBasePaint2";
    d.Name = fmt::format("Vegg_{}_{}_{}", n, door ? "Dør" : "Vindu", ordinal);
    d.LabelNo = fmt::format("{} {}", door ? "Dør" : "Vindu", size);
    d.LabelEn = fmt::format("{} {}", door ? "Door" : "Window", size);
    d.Blocks = OpeningUnit::Blocks(o, _frame, outerW, depth, door && _plan.Exterior);
    SpecDraft s;
    s.Family = door ? "Dør" : "Vindu";
    s.Type = o.TypeNo;
    // The second window of wall 3 gets the mark 3-V2 and the name Vegg_3_Vindu_2.
    s.Mark = fmt::format("{}-{}{}", n, door ? "D" : "V", ordinal);
    // The frame size as planned, without the shim gap that the framing adds.
    s.Size = {o.WidthMm, o.HeightMm};
    s.Thickness = depth;
    s.Sill = o.SillMm;
    d.Spec = s;
    return d;
}

}  // namespace tommerly::house_gen
