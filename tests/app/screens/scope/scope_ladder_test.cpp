/*
 * Checks the functions that place a building element in its surroundings and put that into words:
 * wall number, size text, storey and the ladder of rungs from the element up to its storey.
 * Elements are made by hand with Make and, where a height matters, put in an ElementIndex whose
 * lowest and highest centres set the scale. Results are compared with literal texts and ids, so no
 * scene or window is needed.
 */
#include "app/screens/scope/scope_ladder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/model/element_index.h"

namespace tommerly::app {
namespace {

// Shared by the tests of this file, so an Id depends on which tests ran before; no expectation may
// name one.
int nextId = 1;

core::ElementPtr Make(std::string name, std::string kind = "wall", std::vector<double> centre = {0, 0, 0},
                      std::optional<std::vector<double>> dims = std::nullopt, std::string node = "") {
    auto e = std::make_shared<core::Element>();
    e->Id = nextId++;
    e->Name = std::move(name);
    e->Node = std::move(node);
    e->Kind = std::move(kind);
    e->CentreMm = std::move(centre);
    e->DimsMm = std::move(dims);
    return e;
}

TEST(ScopeLadder, WallNumberFromTheName) {
    struct Case {
        const char* name;
        std::optional<std::string> wall;
    } cases[] = {
        {"Vegg_12_stender_3", "12"},
        {"Yttervegg 7 stender", "7"},  // the word is inside a piece: the scan starts at the first piece
        {"Vegg A", std::nullopt},
        {"VEGG__007", "7"},  // an empty piece counts; the number is written back plainly
        {"vegg_-3", "-3"},
        {"Stender 12", std::nullopt},  // no "vegg" at all
        {"", std::nullopt},
        {"Vegg 99999999999", std::nullopt},  // past a whole 32-bit number
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScopeLadder::WallOf(c.name), c.wall) << c.name;
}

TEST(ScopeLadder, DimensionsAndTexts) {
    // Halves go to the even number: 2400.5 becomes 2400 and 197.5 becomes 198. The zero third size
    // is left out.
    EXPECT_EQ(ScopeLadder::DimsOf(*Make("x", "wall", {0, 0}, std::vector<double>{2400.5, 197.5, 0})),
              "2400 × 198 mm");
    // Sizes are present but none is above zero, which gives "flate"; an element without sizes
    // gives an empty text instead.
    EXPECT_EQ(ScopeLadder::DimsOf(*Make("x", "wall", {0, 0}, std::vector<double>{0, -3})), "flate");
    EXPECT_EQ(ScopeLadder::DimsOf(*Make("x")), "");
    EXPECT_EQ(ScopeLadder::Pretty("  Vegg_12_stender_3 "), "Vegg 12 stender 3");
    EXPECT_EQ(ScopeLadder::RungLabel("apning"), "ÅPNING");
    EXPECT_EQ(ScopeLadder::RungLabel("etasje"), "ETASJE");
    EXPECT_EQ(ScopeLadder::ItemId("vegg", 3), "Vindsperre klemt i alle skjøter");
    // Index 4 is one past the last wall question. Both that and an unknown kind give an empty
    // text, not a failure.
    EXPECT_EQ(ScopeLadder::ItemId("vegg", 4), "");
    EXPECT_EQ(ScopeLadder::ItemId("nothing", 0), "");
    EXPECT_EQ(ScopeLadder::Questions("apning").size(), 4u);
    EXPECT_EQ(*ScopeLadder::Questions("rom")[1].Req, "± 0,5°");
}

// Elements whose vertical centres span 0–5000 mm: 2249 is the first storey, 2250 the second.
TEST(ScopeLadder, StoreyFromHeight) {
    // "flat" has a centre of one number and so no height; it must leave the span of 0 to 5000 as
    // it is.
    core::ElementIndex index(
        {Make("low", "wall", {0, 0, 0}), Make("high", "wall", {0, 5000, 0}), Make("flat", "wall", {1})});
    EXPECT_EQ(ScopeLadder::StoreyOf(*Make("a", "wall", {0, 2249, 0}), &index), 1);
    EXPECT_EQ(ScopeLadder::StoreyOf(*Make("b", "wall", {0, 2250, 0}), &index), 2);
    // Without a height of its own, or without an index to compare with, an element counts as first
    // storey.
    EXPECT_EQ(ScopeLadder::StoreyOf(*Make("c", "wall", {0}), &index), 1);
    EXPECT_EQ(ScopeLadder::StoreyOf(*Make("d", "wall", {0, 4000, 0}), nullptr), 1);
}

TEST(ScopeLadder, AWindowInAWallClimbsToItsStorey) {
    auto window = std::make_shared<core::Element>(
        *Make("Vegg_12_vindu_2", "opening", {0, 4000, 0}, std::vector<double>{1190, 1190, 198}));
    window->Spec = core::Spec{};
    window->Spec->Family = "Vindu";
    // The floor at 0 and the window itself at 4000 make the span, so the window is at its top and
    // lands in storey 2.
    core::ElementIndex index({Make("floor", "other", {0, 0, 0}), window});
    const auto ladder = ScopeLadder::LadderFor(window, &index);
    ASSERT_EQ(ladder.size(), 5u);
    EXPECT_EQ(ladder[0].Kind, "element");
    EXPECT_EQ(ladder[0].Label, "Vegg 12 vindu 2");
    EXPECT_EQ(ladder[0].Note, "1190 × 1190 × 198 mm");
    EXPECT_EQ(ladder[1].Kind, "apning");
    EXPECT_EQ(ladder[1].Note, "Vindu");
    EXPECT_EQ(ladder[2].Label, "Veggelement 12");
    EXPECT_EQ(ladder[2].Id, "12");
    EXPECT_FALSE(ladder[2].Dead);
    // The room rung's id is the storey number with "et" before it; the storey rung has the bare
    // number.
    EXPECT_EQ(ladder[3].Id, "et2");
    EXPECT_EQ(ladder[4].Label, "2. etasje");
    EXPECT_EQ(ladder[4].Id, "2");

    // No name: the node name; with neither the title is empty and the wall rung is dead.
    const auto byNode =
        ScopeLadder::LadderFor(Make("", "truss", {0, 0, 0}, std::nullopt, "Takstol_3"), nullptr);
    EXPECT_EQ(byNode[0].Label, "Takstol 3");
    const auto nameless = ScopeLadder::LadderFor(Make("", "truss"), nullptr);
    ASSERT_EQ(nameless.size(), 4u);
    EXPECT_EQ(nameless[0].Label, "");
    EXPECT_TRUE(nameless[1].Dead);
    EXPECT_EQ(nameless[1].Label, "Ikke del av et veggelement");
    EXPECT_EQ(nameless[1].Note, "takstol");
    // A dead rung carries no id, so there is nothing to keep an answer under.
    EXPECT_FALSE(nameless[1].Id);
    EXPECT_TRUE(ScopeLadder::LadderFor(nullptr, nullptr).empty());
}

}  // namespace
}  // namespace tommerly::app
