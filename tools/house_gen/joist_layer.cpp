/*
 * Lays out the floor between the storeys from a plan rectangle and a bottom height. Joist centres
 * are worked out along x first, then each joist is built between the two rim joists, and the deck
 * sheets are laid over the whole rectangle on top. The elements are returned in that order without
 * ids, which the caller assigns.
 */
#include "tools/house_gen/joist_layer.h"

#include <algorithm>

#include <fmt/format.h>

namespace tommerly::house_gen {

namespace {
constexpr double kSheetLengthMm = 2400;
constexpr double kSheetWidthMm = 600;
constexpr double kShortestBayMm = 100;  // a c/c joist this close to the end joist gives way to it

// A rim joist stands alone along its wall and not in the repeated spacing, so its c/c is given as
// 0.
SpecDraft JoistSpec(double length, bool rim) {
    SpecDraft s;
    s.Family = "Bjelkelag";
    s.Type = "I-bjelke 47 × 300, steg av hardplate";
    s.Length = length;
    s.Height = JoistLayer::JoistHeightMm;
    s.Thickness = JoistLayer::FlangeWidthMm;
    s.Cc = rim ? 0 : JoistLayer::CcMm;
    return s;
}
}  // namespace

// Stacks three boxes that share faces: bottom flange, web, top flange. With the bottom at 2500
// they span 2500 to 2545, 2545 to 2755 and 2755 to 2800. The web is thinner but centred on the
// same line.
std::vector<Block> JoistLayer::IJoist(bool alongX, double cross, double from, double to, double bottomMm) {
    auto box = [&](double halfWidth, double y0, double y1) {
        if (alongX) return Block::Box({from, y0, cross - halfWidth}, {to, y1, cross + halfWidth});
        return Block::Box({cross - halfWidth, y0, from}, {cross + halfWidth, y1, to});
    };
    const double top = bottomMm + JoistHeightMm;
    return {box(FlangeWidthMm / 2, bottomMm, bottomMm + FlangeHeightMm),
            box(WebMm / 2, bottomMm + FlangeHeightMm, top - FlangeHeightMm),
            box(FlangeWidthMm / 2, top - FlangeHeightMm, top)};
}

std::vector<ElementDraft> JoistLayer::Elements(const Bounds& frame, double bottomMm) {
    std::vector<ElementDraft> out;
    auto joist = [&](std::string name, std::string labelNo, std::string labelEn, std::vector<Block> blocks,
                     SpecDraft spec) {
        ElementDraft d;
        d.Kind = "other";  // shown and hidden with "Annet" in the drawing's layers
        d.Layer = "Bjelkelag";
        d.Material = "Masonite";
        d.Name = std::move(name);
        d.LabelNo = std::move(labelNo);
        d.LabelEn = std::move(labelEn);
        d.Blocks = std::move(blocks);
        d.Spec = std::move(spec);
        out.push_back(std::move(d));
    };

    // Rim joists flush with the outer face of the framing; joists span between them.
    const double z0 = frame.Lo.z + FlangeWidthMm;
    const double z1 = frame.Hi.z - FlangeWidthMm;
    std::vector<double> centres;
    const double first = frame.Lo.x + FlangeWidthMm / 2;
    const double end = frame.Hi.x - FlangeWidthMm / 2;
    // Centres start half a flange in, so the outer joists end flush with the frame. The frame must
    // be wider than one flange (47 mm), or no centre is added and back() below has nothing to
    // read.
    for (double x = first; x < end; x += CcMm)
        centres.push_back(x);
    // For a frame from 0 to 2500 the last regular centre is 2423.5 and the end centre 2476.5; at
    // 53 mm apart they would nearly coincide, so the last one moves to the end. For 0 to 3000 the
    // gap from 2423.5 to 2976.5 is 553 mm, so an end joist is added.
    if (end - centres.back() < kShortestBayMm) {
        centres.back() = end;
    } else {
        centres.push_back(end);
    }
    for (size_t i = 0; i < centres.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        joist(fmt::format("Bjelke_{}", n), fmt::format("Bjelke {}, etasjeskille", n),
              fmt::format("Floor joist {}", n), IJoist(false, centres[i], z0, z1, bottomMm),
              JoistSpec(z1 - z0, false));
    }
    // The rims run the full length and the joists butt against them, which makes each joist 94 mm
    // shorter than the frame is deep.
    const double rimLength = frame.Hi.x - frame.Lo.x;
    joist("Randbjelke_Nord", "Randbjelke nord", "Rim joist, north",
          IJoist(true, frame.Lo.z + FlangeWidthMm / 2, frame.Lo.x, frame.Hi.x, bottomMm),
          JoistSpec(rimLength, true));
    joist("Randbjelke_Sør", "Randbjelke sør", "Rim joist, south",
          IJoist(true, frame.Hi.z - FlangeWidthMm / 2, frame.Lo.x, frame.Hi.x, bottomMm),
          JoistSpec(rimLength, true));

    // Tongue-and-groove chipboard, 600 × 2400, long side along x, joints staggered by half a sheet.
    ElementDraft deck;
    deck.Kind = "other";
    deck.Layer = "Bjelkelag";
    deck.Material = "Sponplate";
    deck.Name = "Gulv_2_etasje";
    deck.LabelNo = "Gulvplater 2. etasje";
    deck.LabelEn = "Floor deck, upper storey";
    // The deck rests on the top flanges. From a bottom of 2500 it fills 2800 to 2822, which uses
    // up the house's 322 mm floor zone exactly.
    const double y0 = bottomMm + JoistHeightMm;
    int row = 0;
    for (double z = frame.Lo.z; z < frame.Hi.z; z += kSheetWidthMm, ++row) {
        const double zEnd = std::min(z + kSheetWidthMm, frame.Hi.z);
        double x = frame.Lo.x;
        // Only the first sheet of a row differs. On a frame 5000 long, even rows break at 2400 and
        // 4800 and odd rows at 1200 and 3600. The last sheet of a row, and the last row, are cut
        // to the frame edge.
        double next = x + (row % 2 == 0 ? kSheetLengthMm : kSheetLengthMm / 2);
        while (x < frame.Hi.x) {
            const double xEnd = std::min(next, frame.Hi.x);
            deck.Blocks.push_back(Block::Box({x, y0, z}, {xEnd, y0 + DeckMm, zEnd}));
            x = xEnd;
            next = x + kSheetLengthMm;
        }
    }
    SpecDraft s;
    s.Family = "Gulv";
    s.Type = "Sponplate 22 mm, not og fjær";
    s.Length = frame.Hi.x - frame.Lo.x;
    s.Thickness = DeckMm;
    deck.Spec = s;
    out.push_back(std::move(deck));
    return out;
}

}  // namespace tommerly::house_gen
