/*
 * Tests how recorded verdicts are carried from one model version to the next. Migration::Plan
 * walks the current observations in a log, looks up each element in the old and the new index, and
 * gives a row with an outcome and a Norwegian reason. DatumCheck compares the two indexes as a
 * whole, to catch a shifted origin before single elements are judged by how far they moved.
 * Summary condenses the rows to one line, and Distance is the measure behind the movement limits.
 */
#include "core/checking/migration.h"

#include <gtest/gtest.h>

#include <limits>

namespace tommerly::core {
namespace {

// By default an element has the same dimensions and no name or node, so a test that passes only an
// id and a centre varies nothing but position.
ElementPtr El(int32_t id, std::vector<double> centre,
              std::optional<std::vector<double>> dims = {{600, 2100, 150}}, std::string name = "",
              std::string node = "") {
    auto e = std::make_shared<Element>();
    e->Id = id;
    e->CentreMm = std::move(centre);
    e->DimsMm = std::move(dims);
    e->Name = std::move(name);
    e->Node = std::move(node);
    return e;
}

// Each record gets the same instant, so the order of the calls is the only order the log has to go
// by.
void Record(ObservationLog& log, int32_t id, Verdict v) {
    auto o = std::make_shared<Observation>();
    o->ElementId = id;
    o->Verdict = v;
    o->At = DateTimeOffset::FromParts(2026, 5, 4, 9, 0, 0, TimeSpan::Zero());
    log.Add(o);
}

struct Moved {
    const char* name;
    Verdict was;
    std::vector<double> newCentre;
    std::optional<std::vector<double>> newDims;
    Carry outcome;
    const char* reason;
};

// For an approval, a move up to 1 mm is carried, up to 5 mm tagged, up to 30 mm sent to new
// control, and anything longer is outdated. Each limit belongs to the milder outcome. A deviation
// survives any move, with the distance mentioned at 100 mm but not at 5. Halves round up in the
// text: with ties to even, 30.5 would print as 30 and contradict the outcome beside it.
TEST(Migration, DecidesEachVerdictByMoveAndSize) {
    const Moved cases[] = {
        {"approved, unmoved", Verdict::Godkjent, {0, 0, 0}, {{600, 2100, 150}}, Carry::Carried, "Uendret."},
        {"approved, 1 mm", Verdict::Godkjent, {1, 0, 0}, {{600, 2100, 150}}, Carry::Carried, "Uendret."},
        {"approved, 1.5 mm",
         Verdict::Godkjent,
         {0, 1.5, 0},
         {{600, 2100, 150}},
         Carry::CarriedTagged,
         "Flyttet 2 mm — beholdt, men merket."},
        {"approved, 2.5 mm",  // the half goes up, as a reader of a measurement expects
         Verdict::Godkjent,
         {0, 0, 2.5},
         {{600, 2100, 150}},
         Carry::CarriedTagged,
         "Flyttet 3 mm — beholdt, men merket."},
        {"approved, 5 mm",
         Verdict::Godkjent,
         {3, 4, 0},
         {{600, 2100, 150}},
         Carry::CarriedTagged,
         "Flyttet 5 mm — beholdt, men merket."},
        {"approved, 5.5 mm",
         Verdict::Godkjent,
         {5.5, 0, 0},
         {{600, 2100, 150}},
         Carry::Avventer,
         "Flyttet 6 mm — må kontrolleres på nytt."},
        {"approved, 30 mm",
         Verdict::Godkjent,
         {0, 30, 0},
         {{600, 2100, 150}},
         Carry::Avventer,
         "Flyttet 30 mm — må kontrolleres på nytt."},
        {"approved, 30.5 mm",  // past the 30 mm limit, and the text says so
         Verdict::Godkjent,
         {0, 0, 30.5},
         {{600, 2100, 150}},
         Carry::Foreldet,
         "Flyttet 31 mm — godkjenningen er foreldet."},
        {"approved, resized",
         Verdict::Godkjent,
         {0, 0, 0},
         {{602, 2100, 150}},
         Carry::Foreldet,
         "Målene er endret."},
        {"approved, resized 1 mm",
         Verdict::Godkjent,
         {0, 0, 0},
         {{601, 2099, 151}},
         Carry::Carried,
         "Uendret."},
        {"approved, no dims",
         Verdict::Godkjent,
         {0, 0, 0},
         std::nullopt,
         Carry::Foreldet,
         "Målene er endret."},
        {"approved, no centre",
         Verdict::Godkjent,
         {},
         {{600, 2100, 150}},
         Carry::Foreldet,
         "Posisjonen mangler — godkjenningen er foreldet."},
        {"deviation, 100 mm",
         Verdict::Avvik,
         {100, 0, 0},
         {{600, 2100, 150}},
         Carry::Carried,
         "Avvik beholdt; elementet er flyttet 100 mm."},
        {"deviation, 5 mm", Verdict::Avvik, {0, 0, 5}, {{600, 2100, 150}}, Carry::Carried, "Avvik beholdt."},
        {"deviation, resized",
         Verdict::Avvik,
         {100, 0, 0},
         {{598, 2100, 150}},
         Carry::Avventer,
         "Målene er endret."},
        {"deviation, no centre",
         Verdict::Avvik,
         {},
         {{600, 2100, 150}},
         Carry::Carried,
         "Avvik beholdt; elementet mangler posisjon."},
    };
    for (const Moved& c : cases) {
        // The old element has a node but an empty name, and the new one has neither. The row must
        // therefore fall back to the node, and take it from the old model.
        const ElementIndex before({El(1, {0, 0, 0}, {{600, 2100, 150}}, "", "Vindu_3")});
        const ElementIndex after({El(1, c.newCentre, c.newDims)});
        ObservationLog log;
        Record(log, 1, c.was);
        const auto rows = Migration::Plan(log, before, after);
        ASSERT_EQ(rows.size(), 1u) << c.name;
        const MigrationRow& r = rows[0];
        EXPECT_EQ(r.Outcome, c.outcome) << c.name;
        EXPECT_EQ(r.ReasonNo, c.reason) << c.name;
        EXPECT_EQ(r.Was, c.was) << c.name;
        EXPECT_EQ(r.ElementName, "Vindu_3") << c.name;
        EXPECT_EQ(r.DecidedBy, "regel") << c.name;
        // In this table a size change is always the reason given, even when the element also moved
        // 100 mm, so the reason text can stand in for an expected flag. A difference of 1 mm in
        // each dimension is not yet a resize, but 2 mm in one of them is.
        EXPECT_EQ(r.Resized, std::string(c.reason) == "Målene er endret.") << c.name;
        // A missing centre is reported as the largest double, not as 0, so it cannot pass for an
        // element that stayed in place.
        if (!c.newCentre.empty())
            EXPECT_DOUBLE_EQ(r.MovedMm, Migration::Distance({0, 0, 0}, c.newCentre)) << c.name;
        else
            EXPECT_EQ(r.MovedMm, std::numeric_limits<double>::max()) << c.name;
    }
}

TEST(Migration, PlanSkipsNoneAndForeignElementsAndNamesGoneOnes) {
    const ElementIndex before({El(1, {0, 0, 0}, {{1}}, "Vegg_12"), El(2, {0, 0, 0}), El(3, {0, 0, 0})});
    const ElementIndex after({El(2, {0, 0, 0}), El(3, {0, 0, 0}), El(9, {0, 0, 0})});
    ObservationLog log;
    Record(log, 9, Verdict::Godkjent);  // not in the published model
    Record(log, 2, Verdict::None);
    Record(log, 3, Verdict::Avvik);
    Record(log, 1, Verdict::Godkjent);
    const auto rows = Migration::Plan(log, before, after);
    ASSERT_EQ(rows.size(), 2u);
    // Rows follow the order in which elements were first observed, not their ids. Element 9 drops
    // out because the old model lacks it, and element 2 because its verdict is None.
    EXPECT_EQ(rows[0].ElementId, 3);
    EXPECT_EQ(rows[1].ElementId, 1);
    EXPECT_EQ(rows[1].ElementName, "Vegg_12");
    EXPECT_EQ(rows[1].Outcome, Carry::Borte);
    EXPECT_EQ(rows[1].ReasonNo, "Elementet finnes ikke i den nye modellen.");
    // A gone element reports no movement at all, unlike one that is present without a position.
    // The outcome, not the distance, tells the two apart.
    EXPECT_EQ(rows[1].MovedMm, 0);
    EXPECT_FALSE(rows[1].Resized);
}

// With an even number of shifts the higher of the two middle ones counts: sorted 0, 0, 800, 800
// gives 800. Half the model moving is thus enough to fail, while 0, 0, 800 has median 0 and
// passes. A median of 500 mm is still sound.
TEST(Migration, DatumCheckUsesTheUpperMedianShift) {
    struct Case {
        std::vector<double> shifts;
        bool sound;
        double median;
    };
    const Case cases[] = {
        {{0, 0, 800, 800}, false, 800}, {{0, 800, 800}, false, 800}, {{0, 0, 800}, true, 0},
        {{500, 500}, true, 500},        {{800, 0, 0, 3}, true, 3},  // order of the elements does not matter
    };
    for (const Case& c : cases) {
        std::vector<ElementPtr> before, after;
        for (size_t i = 0; i < c.shifts.size(); ++i) {
            before.push_back(El(static_cast<int32_t>(i), {0, 0, 0}));
            after.push_back(El(static_cast<int32_t>(i), {0, c.shifts[i], 0}));
        }
        // An element only in the new model, and one without a position, take no part.
        after.push_back(El(99, {5000, 0, 0}));
        before.push_back(El(98, {0, 0, 0}));
        // If the missing position were counted at its largest-double distance, the shifts 0, 0,
        // 800 would become four, the upper median would be 800 and a sound case would fail.
        after.push_back(El(98, {}));
        const auto check = Migration::DatumCheck(ElementIndex(before), ElementIndex(after));
        EXPECT_EQ(check.Sound, c.sound) << c.median;
        EXPECT_EQ(check.ShiftMm, c.median) << c.median;
        if (c.sound)
            EXPECT_FALSE(check.Message) << c.median;
        else
            EXPECT_EQ(check.Message,
                      "Hele modellen ser ut til å ha flyttet seg 800 mm. Det er nesten alltid et "
                      "nullpunktsskifte, ikke at bygget er flyttet. Rett opp nullpunktet før versjonen "
                      "publiseres.");
    }
    const auto apart =
        Migration::DatumCheck(ElementIndex({El(1, {0, 0, 0})}), ElementIndex({El(2, {0, 0, 0})}));
    // With no common elements the shift is 0 but the check still fails, so a caller must read
    // Sound and not judge by ShiftMm alone.
    EXPECT_FALSE(apart.Sound);
    EXPECT_EQ(apart.ShiftMm, 0);
    EXPECT_EQ(apart.Message, "Ingen felles elementer — modellene hører ikke sammen.");
}

// Outcomes with a count of zero are left out, and the rest appear in a fixed order whatever the
// order of the rows. The helper sets the outcome alone, since the summary depends on nothing else.
TEST(Migration, SummaryCountsInFixedOrder) {
    auto rows = [](std::initializer_list<Carry> outcomes) {
        std::vector<MigrationRow> out;
        for (Carry c : outcomes) {
            MigrationRow r;
            r.Outcome = c;
            out.push_back(r);
        }
        return out;
    };
    EXPECT_EQ(Migration::Summary({}), "Ingen registreringer å flytte over.");
    EXPECT_EQ(Migration::Summary(rows({Carry::Borte, Carry::Borte})), "2 borte i ny versjon.");
    EXPECT_EQ(Migration::Summary(rows(
                  {Carry::Avventer, Carry::Carried, Carry::CarriedTagged, Carry::Avventer, Carry::Carried})),
              "2 beholdt, 1 beholdt og merket, 2 til ny kontroll.");
    EXPECT_EQ(Migration::Summary(rows({Carry::Foreldet, Carry::Borte, Carry::Carried})),
              "1 beholdt, 1 foreldet, 1 borte i ny versjon.");
}

// Only the first three coordinates count: 3, 4 and 12 give the square root of 169, which is 13,
// and the 99 against -99 in fourth place adds nothing. If either side has fewer than three, the
// result is the largest double, which exceeds any movement limit.
TEST(Migration, DistanceNeedsThreeCoordinates) {
    EXPECT_EQ(Migration::Distance({0, 0, 0}, {3, 4, 12}), 13);
    EXPECT_EQ(Migration::Distance({1, 2, 3, 99}, {1, 2, 3, -99}), 0);
    EXPECT_EQ(Migration::Distance({}, {1, 2, 3}), std::numeric_limits<double>::max());
    EXPECT_EQ(Migration::Distance({1, 2, 3}, {1, 2}), std::numeric_limits<double>::max());
}

}  // namespace
}  // namespace tommerly::core
