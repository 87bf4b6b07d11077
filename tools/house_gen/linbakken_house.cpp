/*
 * Describes the house as wall plans and a roof shape, then turns them into a single list of
 * elements. Walls, joists, trusses and roof surfaces are appended in a fixed order, and only when
 * the list is complete does each element get its joints cut, its id and its node name. The wall
 * plans and the roof shape are derived from the same few dimensions, so the parts meet when one of
 * those changes. Adding or moving an element shifts the ids of those after it.
 */
#include "tools/house_gen/linbakken_house.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "tools/house_gen/gable_cladding.h"
#include "tools/house_gen/joist_layer.h"
#include "tools/house_gen/roof_surface.h"
#include "tools/house_gen/roof_truss.h"
#include "tools/house_gen/wall_panel.h"

namespace tommerly::house_gen {

namespace {

constexpr double kL = LinbakkenHouse::LengthMm;
constexpr double kD = LinbakkenHouse::DepthMm;
constexpr double kT = WallPanel::ExteriorThicknessMm;
// Sheathing, battens and cladding outside the framing.
constexpr double kSkin = WallPanel::ExteriorThicknessMm - WallPanel::ExteriorStudDepthMm;
// The upper panels' cladding laps down over the floor zone, leaving a 10 mm drip gap to the boards below.
constexpr double kUpperSkirtMm = LinbakkenHouse::FloorZoneMm - 10;

enum class Side { Sor, Nord, Ost, Vest };

OpeningPlan Window(double w, double h, double sill, double centre, const char* type) {
    return {OpeningFamily::Window, w, h, sill, centre, type};
}

// A door is an opening with its sill at 0, so it starts at the bottom of the panel.
OpeningPlan Door(double w, double h, double centre, const char* type) {
    return {OpeningFamily::Door, w, h, 0, centre, type};
}

// An exterior panel starting `start` mm along its facade (left to right seen from outside).
WallPlan Exterior(int number, int storey, Side side, double start, double length,
                  std::vector<OpeningPlan> openings) {
    WallPlan p;
    p.Number = number;
    p.Exterior = true;
    p.Storey = storey;
    // Upper panels stand on the deck: 2500 + 322 = 2822.
    const double y0 = storey == 1 ? 0.0 : LinbakkenHouse::UpperFloorMm;
    p.FrameHeightMm = storey == 1 ? LinbakkenHouse::GroundWallHeightMm : LinbakkenHouse::UpperWallHeightMm;
    // The upper skirt is 322 − 10 = 312 mm; ground panels have nothing below them to cover.
    p.SkirtMm = storey == 1 ? 0.0 : kUpperSkirtMm;
    p.LengthMm = length;
    p.Openings = std::move(openings);
    // Origin is the panel's lower left corner on the outer cladding face, seen from outside. Along
    // crossed with straight up gives Outward on all four sides, and a new side must keep that
    // handedness. The north facade therefore starts at x = 10000 and runs towards x = 0, since its
    // left end is the eastern one.
    switch (side) {
        case Side::Sor:
            p.FacadeNo = "sør";
            p.FacadeEn = "south";
            p.Origin = {start, y0, kD};
            p.Along = {1, 0, 0};
            p.Outward = {0, 0, 1};
            break;
        case Side::Nord:
            p.FacadeNo = "nord";
            p.FacadeEn = "north";
            p.Origin = {kL - start, y0, 0};
            p.Along = {-1, 0, 0};
            p.Outward = {0, 0, -1};
            break;
        case Side::Ost:
            p.FacadeNo = "øst";
            p.FacadeEn = "east";
            // Gable panels fit between the long walls, which own the corners. They start one wall
            // thickness in from the south face here, and from the north face on the west side.
            p.Origin = {kL, y0, kD - kT - start};
            p.Along = {0, 0, -1};
            p.Outward = {1, 0, 0};
            break;
        case Side::Vest:
            p.FacadeNo = "vest";
            p.FacadeEn = "west";
            p.Origin = {0, y0, kT + start};
            p.Along = {0, 0, 1};
            p.Outward = {-1, 0, 0};
            break;
    }
    return p;
}

// The bearing wall along the middle of the ground floor, between the gable walls; it carries the joists.
WallPlan Interior(int number, double start, double length, std::vector<OpeningPlan> openings) {
    WallPlan p;
    p.Number = number;
    p.Exterior = false;
    p.Storey = 1;
    // The origin lies on the face that Outward points from, so half the stud depth is added to
    // centre the wall on z = 4000. Along x, start counts from the inner face of the west wall.
    p.Origin = {kT + start, 0, kD / 2 + WallPanel::InteriorStudDepthMm / 2};
    p.Along = {1, 0, 0};
    p.Outward = {0, 0, 1};
    p.LengthMm = length;
    p.FrameHeightMm = LinbakkenHouse::GroundWallHeightMm;
    p.Openings = std::move(openings);
    return p;
}

ElementDraft Named(std::string kind, std::string name, std::string labelNo, std::string labelEn,
                   std::string layer, std::string material) {
    ElementDraft d;
    d.Kind = std::move(kind);
    d.Name = std::move(name);
    d.LabelNo = std::move(labelNo);
    d.LabelEn = std::move(labelEn);
    d.Layer = std::move(layer);
    d.Material = std::move(material);
    return d;
}

// Adding both opposite corners of each block's extent is enough for the result to enclose all the
// blocks.
Bounds ExtentOf(const std::vector<Block>& blocks) {
    Bounds all;
    for (const auto& b : blocks) {
        const Bounds e = b.Extent();
        all.Add(e.Lo);
        all.Add(e.Hi);
    }
    return all;
}

}  // namespace

std::vector<WallPlan> LinbakkenHouse::Walls() {
    // Each long facade is split into two panels of 5000 mm, while each gable is one panel between
    // the long walls.
    const double half = kL / 2;
    const double gable = kD - 2 * kT;
    const char* top = "Topphengslet vindu";
    // Opening centres are measured within their own panel, not along the facade. In panel 11 the
    // door covers 1400 ± 495, or 905 to 1895, and the window 3500 ± 595, or 2905 to 4095, both
    // inside 5000. A 1190 mm window on a 900 sill ends at 2090, level with the door heads. The
    // tens digit of a panel number matches its storey.
    return {
        // Ground floor: the front door to the south, the back door to the north.
        Exterior(11, 1, Side::Sor, 0, half,
                 {Door(990, 2090, 1400, "Ytterdør"), Window(1190, 1190, 900, 3500, top)}),
        Exterior(12, 1, Side::Sor, half, half,
                 {Window(1790, 1490, 600, 1600, "Tofags vindu"), Window(1190, 1190, 900, 3900, top)}),
        Exterior(
            13, 1, Side::Ost, 0, gable,
            {Window(600, 2100, 150, 2000, "Fastkarm, høyt smalt vindu"), Window(1190, 1190, 900, 5200, top)}),
        Exterior(14, 1, Side::Nord, 0, half,
                 {Window(1190, 1190, 900, 1300, top), Door(990, 2090, 3800, "Ytterdør")}),
        Exterior(15, 1, Side::Nord, half, half,
                 {Window(590, 590, 1400, 1300, top), Window(1190, 1190, 900, 3500, top)}),
        Exterior(16, 1, Side::Vest, 0, gable,
                 {Window(1190, 1190, 900, 2200, top), Window(1190, 1190, 900, 5300, top)}),
        Interior(17, 0, (kL - 2 * kT) / 2, {Door(890, 2090, 2600, "Innerdør")}),
        Interior(18, (kL - 2 * kT) / 2, (kL - 2 * kT) / 2, {Door(890, 2090, 1500, "Innerdør")}),
        // Upper floor, with a balcony door to the south.
        Exterior(21, 2, Side::Sor, 0, half,
                 {Window(1190, 1190, 800, 1300, top), Window(1190, 1190, 800, 3600, top)}),
        Exterior(22, 2, Side::Sor, half, half,
                 {Door(990, 2090, 1500, "Balkongdør"), Window(1190, 1190, 800, 3700, top)}),
        Exterior(
            23, 2, Side::Ost, 0, gable,
            {Window(600, 2100, 100, 2000, "Fastkarm, høyt smalt vindu"), Window(1190, 1190, 800, 5300, top)}),
        Exterior(24, 2, Side::Nord, 0, half,
                 {Window(590, 590, 1300, 1500, top), Window(1190, 1190, 800, 3600, top)}),
        Exterior(25, 2, Side::Nord, half, half,
                 {Window(1190, 1190, 800, 1400, top), Window(890, 1190, 800, 3700, "Sidehengslet vindu")}),
        Exterior(26, 2, Side::Vest, 0, gable,
                 {Window(1190, 1190, 800, 2200, top), Window(1190, 1190, 800, 5300, top)}),
    };
}

// The roof starts at 2822 + 2400 = 5222 mm and spans the depth of the house. Fields not set here
// keep the defaults of RoofShape, among them the chord width used to place the trusses.
RoofShape LinbakkenHouse::Roof() {
    RoofShape r;
    r.WallTopMm = UpperFloorMm + UpperWallHeightMm;
    r.SpanMm = kD;
    r.LengthMm = kL;
    return r;
}

std::vector<ElementDraft> LinbakkenHouse::Elements() {
    std::vector<ElementDraft> out;
    auto addWalls = [&](int storey) {
        // Walls() lists both storeys, so each call picks out one and keeps its order. This lets
        // the joist layer come between the two storeys in the element list.
        for (const auto& plan : Walls()) {
            if (plan.Storey != storey) continue;
            for (auto& d : WallPanel(plan).Elements())
                out.push_back(std::move(d));
        }
    };
    addWalls(1);
    // The joists bear on the framing, so the outline is the footprint less the skin on every side.
    // The joist layer reads only x and z from it; its height comes from the second argument.
    Bounds frame;
    frame.Add({kSkin, 0, kSkin});
    frame.Add({kL - kSkin, 0, kD - kSkin});
    for (auto& d : JoistLayer::Elements(frame, GroundWallHeightMm))
        out.push_back(std::move(d));
    addWalls(2);
    AddTrusses(out);
    AddRoofSurfaces(out);

    // Runs over the finished list so that ids follow the final order from 1 without gaps. HouseRow
    // relies on this range when it offsets the ids of its copies.
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].CutJoints();
        out[i].Id = static_cast<int>(i) + 1;
        out[i].Node = out[i].Name;
    }
    return out;
}

void LinbakkenHouse::AddTrusses(std::vector<ElementDraft>& out) {
    const RoofShape roof = Roof();
    const double w = roof.ChordWidthMm;
    // Trusses at c/c 600 symmetric about the middle; a gable truss carrying the cladding at each end.
    std::vector<double> middles;
    // Offsets of 300, 900, 1500 and so on give centres at 4700 and 5300, then 4100 and 5900. A
    // gable truss takes the last chord width inside the skin, and the loop stops while there is
    // still more than 150 mm, a quarter of the spacing, between it and the nearest regular truss.
    for (double off = TrussCcMm / 2; kL / 2 + off + w / 2 < kL - kSkin - w - TrussCcMm / 4;
         off += TrussCcMm) {
        middles.push_back(kL / 2 - off);
        middles.push_back(kL / 2 + off);
    }
    // The centres were added in mirrored pairs; sorting makes the truss numbers run from west to
    // east.
    std::sort(middles.begin(), middles.end());
    // The two gable trusses are numbered 1 and count, and the regular ones take 2 to count − 1.
    const int count = static_cast<int>(middles.size()) + 2;

    // A truss stands across the house, so its length is the z extent, its height the y extent and
    // its thickness the x extent, each rounded to whole millimetres.
    auto spec = [&](const std::vector<Block>& blocks, const char* type, double cc) {
        const Bounds e = ExtentOf(blocks);
        SpecDraft s;
        s.Family = "Takstol";
        s.Type = type;
        s.Length = std::round(e.Size().z);
        s.Height = std::round(e.Size().y);
        s.Thickness = std::round(e.Size().x);
        s.Cc = cc;
        return s;
    };
    auto gable = [&](int n, bool west) {
        const double face = west ? kSkin : kL - kSkin;
        ElementDraft d =
            Named("truss", fmt::format("Takstol_{}_Gavl", n), west ? "Gavltakstol vest" : "Gavltakstol øst",
                  west ? "Gable truss, west" : "Gable truss, east", "Takstoler", "WoodSoftBasePaint2");
        // Members takes the western side of the truss. The west truss starts at the framing face
        // and the east one ends there, so both stay inside the framing while the cladding is built
        // from the face with the opposite sign at each end.
        d.Blocks = RoofTruss::Members(roof, west ? face : face - w);
        for (auto& b : GableCladding::Blocks(roof, face, west ? -1.0 : 1.0))
            d.Blocks.push_back(b);
        // Measured after the cladding is added, so the stated thickness includes it. The c/c is 0
        // because a gable truss is placed by the wall and not by the spacing.
        d.Spec = spec(d.Blocks, "Gavltakstol Fink 30°, kledd", 0);
        out.push_back(std::move(d));
    };

    gable(1, true);
    for (size_t i = 0; i < middles.size(); ++i) {
        const int n = static_cast<int>(i) + 2;
        ElementDraft d = Named("truss", fmt::format("Takstol_{}", n), fmt::format("Takstol {}", n),
                               fmt::format("Roof truss {}", n), "Takstoler", "WoodSoft2");
        d.Blocks = RoofTruss::Members(roof, middles[i] - w / 2);
        d.Spec = spec(d.Blocks, "Fink 30°, spenn 8000", TrussCcMm);
        out.push_back(std::move(d));
    }
    gable(count, false);
}

void LinbakkenHouse::AddRoofSurfaces(std::vector<ElementDraft>& out) {
    const RoofShape roof = Roof();
    // North comes before south, which settles the last two ids of the house.
    for (bool north : {true, false}) {
        ElementDraft d =
            Named("roof", north ? "Tak_Nord" : "Tak_Sør", north ? "Takflate nord" : "Takflate sør",
                  north ? "Roof surface, north" : "Roof surface, south", "Tak", "Takstein");
        d.Blocks = RoofSurface::Blocks(roof, north);
        SpecDraft s;
        s.Family = "Tak";
        s.Type = "Betongtakstein på lekter, 30°";
        s.Length = RoofSurface::LengthMm(roof);
        s.Height = std::round(RoofSurface::SlopeLengthMm(roof));  // along the slope, eaves to ridge
        s.Thickness = RoofSurface::ThicknessMm;
        d.Spec = s;
        out.push_back(std::move(d));
    }
}

}  // namespace tommerly::house_gen
