#include "core/checking/carried_verdicts.h"

#include <gtest/gtest.h>

#include "core/checking/published_migration_json.h"

namespace tommerly::core {
namespace {

ObservationPtr Obs(int32_t id, Verdict v, std::optional<std::string> version, int minute = 0) {
    auto o = std::make_shared<Observation>();
    o->ElementId = id;
    o->Verdict = v;
    o->ModelVersion = std::move(version);
    o->At = DateTimeOffset::FromParts(2026, 5, 4, 9, minute, 0, TimeSpan::Zero());
    return o;
}

MigrationRow Row(int32_t id, Verdict was, Carry c, std::string reason) {
    MigrationRow r;
    r.ElementId = id;
    r.Was = was;
    r.Outcome = c;
    r.ReasonNo = std::move(reason);
    r.DecidedBy = "regel";
    return r;
}

// Element 1 moved 3 mm, 2 moved 12 mm, 3 moved 60 mm, 4 is gone, 5 unchanged, 6 a deviation kept; all on
// version 1, the table made when 2 was published. Version 3 changed nothing but moved 5 again by 4 mm.
const std::vector<PublishedMigration> Tables = {
    {"1", std::nullopt, {}},
    {"2",
     "1",
     {Row(1, Verdict::Godkjent, Carry::CarriedTagged, "Flyttet 3 mm — beholdt, men merket."),
      Row(2, Verdict::Godkjent, Carry::Avventer, "Flyttet 12 mm — må kontrolleres på nytt."),
      Row(3, Verdict::Godkjent, Carry::Foreldet, "Flyttet 60 mm — godkjenningen er foreldet."),
      Row(4, Verdict::Godkjent, Carry::Borte, "Elementet finnes ikke i den nye modellen."),
      Row(5, Verdict::Godkjent, Carry::Carried, "Uendret."),
      Row(6, Verdict::Avvik, Carry::Carried, "Avvik beholdt; elementet er flyttet 12 mm.")}},
    {"3",
     "2",
     {Row(1, Verdict::Godkjent, Carry::Carried, "Uendret."),
      Row(5, Verdict::Godkjent, Carry::CarriedTagged, "Flyttet 4 mm — beholdt, men merket."),
      Row(6, Verdict::Avvik, Carry::Carried, "Avvik beholdt.")}},
};

struct Case {
    const char* name;
    ObservationPtr recorded;
    const char* openOn;
    std::vector<PublishedMigration> tables;
    Carry outcome;
    Verdict current;
    std::optional<std::string> reason;
};

TEST(CarriedVerdicts, AppliesEachTableFromTheVerdictsVersionToTheOneOpened) {
    const std::string notCompared12 = CarriedVerdicts::NotComparedNo("1", "2");
    const Case cases[] = {
        {"recorded on the version opened", Obs(2, Verdict::Godkjent, "2"), "2", Tables, Carry::Carried,
         Verdict::Godkjent, std::nullopt},
        {"recorded on 1, opened on 1", Obs(2, Verdict::Godkjent, "1"), "1", Tables, Carry::Carried,
         Verdict::Godkjent, std::nullopt},
        {"no version kept", Obs(2, Verdict::Godkjent, std::nullopt), "2", Tables, Carry::Carried,
         Verdict::Godkjent, std::nullopt},
        {"unchanged", Obs(5, Verdict::Godkjent, "1"), "2", Tables, Carry::Carried, Verdict::Godkjent,
         "Uendret."},
        {"moved a little", Obs(1, Verdict::Godkjent, "1"), "2", Tables, Carry::CarriedTagged,
         Verdict::Godkjent, "Flyttet 3 mm — beholdt, men merket."},
        {"moved: waits", Obs(2, Verdict::Godkjent, "1"), "2", Tables, Carry::Avventer, Verdict::None,
         "Flyttet 12 mm — må kontrolleres på nytt."},
        {"moved far: stale", Obs(3, Verdict::Godkjent, "1"), "2", Tables, Carry::Foreldet, Verdict::None,
         "Flyttet 60 mm — godkjenningen er foreldet."},
        {"gone", Obs(4, Verdict::Godkjent, "1"), "2", Tables, Carry::Borte, Verdict::None,
         "Elementet finnes ikke i den nye modellen."},
        {"a deviation kept", Obs(6, Verdict::Avvik, "1"), "2", Tables, Carry::Carried, Verdict::Avvik,
         "Avvik beholdt; elementet er flyttet 12 mm."},
        {"two tables: the tag stays through an unchanged step", Obs(1, Verdict::Godkjent, "1"), "3", Tables,
         Carry::CarriedTagged, Verdict::Godkjent, "Flyttet 3 mm — beholdt, men merket."},
        {"two tables: the second tags", Obs(5, Verdict::Godkjent, "1"), "3", Tables, Carry::CarriedTagged,
         Verdict::Godkjent, "Flyttet 4 mm — beholdt, men merket."},
        {"two tables: ended in the first stays ended", Obs(2, Verdict::Godkjent, "1"), "3", Tables,
         Carry::Avventer, Verdict::None, "Flyttet 12 mm — må kontrolleres på nytt."},
        {"recorded on 2, opened on 3: only the last table", Obs(2, Verdict::Godkjent, "2"), "3", Tables,
         Carry::Avventer, Verdict::None, CarriedVerdicts::NotComparedNo("2", "3")},
        {"the table's row was for another verdict", Obs(2, Verdict::Avvik, "1"), "2", Tables, Carry::Avventer,
         Verdict::None, notCompared12},
        {"the table of the version opened is not at hand",
         Obs(5, Verdict::Godkjent, "1"),
         "2",
         {Tables[0], Tables[2]},
         Carry::Avventer,
         Verdict::None,
         notCompared12},
        {"a gap in the chain",
         Obs(1, Verdict::Godkjent, "1"),
         "3",
         {Tables[0], Tables[2]},
         Carry::Avventer,
         Verdict::None,
         CarriedVerdicts::NotComparedNo("1", "3")},
        {"recorded on a version not in the chain", Obs(5, Verdict::Godkjent, "0"), "2", Tables,
         Carry::Avventer, Verdict::None, CarriedVerdicts::NotComparedNo("0", "2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObservationLog log;
        log.Add(c.recorded);
        const auto carried = CarriedVerdicts::On(log, c.openOn, c.tables);
        ASSERT_EQ(carried.size(), 1u);
        const CarriedVerdict& v = carried.at(c.recorded->ElementId);
        EXPECT_EQ(v.Observation, c.recorded);
        EXPECT_EQ(v.Outcome, c.outcome);
        EXPECT_EQ(v.Current(), c.current);
        EXPECT_EQ(v.Mark(), c.current == Verdict::None    ? Mark::Ukjent
                            : c.current == Verdict::Avvik ? Mark::Avvik
                                                          : Mark::Godkjent);
        EXPECT_EQ(v.ReasonNo, c.reason);
    }
}

TEST(CarriedVerdicts, ANewVerdictOnTheOpenedVersionSupersedesTheCarriedOne) {
    ObservationLog log;
    log.Add(Obs(2, Verdict::Godkjent, "1", 0));
    log.Add(Obs(3, Verdict::Godkjent, "1", 0));
    log.Add(Obs(2, Verdict::Godkjent, "2", 5));
    const auto carried = CarriedVerdicts::On(log, "2", Tables);
    EXPECT_EQ(carried.at(2).Current(), Verdict::Godkjent);
    EXPECT_EQ(carried.at(2).ReasonNo, std::nullopt);
    EXPECT_EQ(carried.at(3).Current(), Verdict::None);
    // The log itself is as it was.
    EXPECT_EQ(log.Entries().size(), 3u);
}

TEST(CarriedVerdicts, ATableLoopingBackOnItselfEndsTheWalk) {
    const std::vector<PublishedMigration> loop = {{"2", "3", {}}, {"3", "2", {}}};
    ObservationLog log;
    log.Add(Obs(1, Verdict::Godkjent, "1"));
    EXPECT_EQ(CarriedVerdicts::On(log, "3", loop).at(1).Outcome, Carry::Avventer);
}

TEST(PublishedMigrationJson, RoundTripsAndRefusesWhatItCannotRead) {
    PublishedMigration m = Tables[1];
    m.Rows[0].MovedMm = 2.75;
    m.Rows[0].Resized = true;
    m.Rows[0].ElementName = "Vindu «V1»";
    const auto back = PublishedMigrationJson::Parse(PublishedMigrationJson::Write(m));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Version, "2");
    EXPECT_EQ(back->From, "1");
    ASSERT_EQ(back->Rows.size(), m.Rows.size());
    for (size_t i = 0; i < m.Rows.size(); ++i) {
        EXPECT_EQ(back->Rows[i].ElementId, m.Rows[i].ElementId);
        EXPECT_EQ(back->Rows[i].ElementName, m.Rows[i].ElementName);
        EXPECT_EQ(back->Rows[i].Was, m.Rows[i].Was);
        EXPECT_EQ(back->Rows[i].Outcome, m.Rows[i].Outcome);
        EXPECT_EQ(back->Rows[i].MovedMm, m.Rows[i].MovedMm);
        EXPECT_EQ(back->Rows[i].Resized, m.Rows[i].Resized);
        EXPECT_EQ(back->Rows[i].ReasonNo, m.Rows[i].ReasonNo);
    }
    const auto first = PublishedMigrationJson::Parse(R"({"version":"1","from":null,"rows":[]})");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->From, std::nullopt);
    for (const char* bad :
         {"", "[]", R"({"version":"2","rows":{}})", R"({"version":"2","from":7,"rows":[]})",
          R"({"version":"2","rows":[{"elementId":1,"was":"Kanskje","carry":"Carried","reasonNo":""}]})",
          R"({"version":"2","rows":[{"elementId":1,"was":"Godkjent","carry":"9","reasonNo":""}]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(PublishedMigrationJson::Parse(bad));
    }
}

}  // namespace
}  // namespace tommerly::core
