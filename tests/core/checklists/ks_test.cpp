/*
 * Builds a self-check report from a checklist and its answers, then checks both the report's
 * fields and its printed text. Ans makes one answer, a map keyed by item id holds them, Report
 * passes the map to Ks::Build with fixed project data, and Ks::ToText prints the result. The
 * KsText tests run with a comma and U+2212 set in DeviceCulture. The others run without that
 * setting, so what they expect must not depend on it.
 */
#include "core/checklists/ks.h"

#include <gtest/gtest.h>

#include "core/checklists/starter_checklist.h"
#include "core/common/device_culture.h"

namespace tommerly::core {
namespace {

// Year, month and offset are fixed, so Local(6, 16, 45) is 16:45 on 6 May 2026 at +02:00, which
// the report prints as 2026-05-06 16:45.
DateTimeOffset Local(int d, int h, int m) {
    return DateTimeOffset::FromParts(2026, 5, d, h, m, 0, TimeSpan::FromHours(2));
}

ChecklistAnswer Ans(std::string id, Answer a, std::optional<std::string> who, DateTimeOffset at,
                    std::optional<double> value = std::nullopt, bool photo = false) {
    ChecklistAnswer x;
    x.ItemId = id;
    x.Answer = a;
    x.Who = std::move(who);
    x.At = at;
    x.ValueMm = value;
    x.HasPhoto = photo;
    return x;
}

// `expected` may be null, which means that no target sizes are given; the checklist and answers
// come by reference and so are present.
KsReport Report(const Checklist& c, const ChecklistAnswers& answers, const ExpectedValues* expected) {
    return Ks::Build("361580", "Linbakken 15", "Linbakken 15, 7340 Oppdal", "Tømrer Hansen AS", "v3",
                     "Kari Prosjektleder", Local(6, 16, 45), &c, &answers, expected);
}

// A phone set to Norwegian.
class KsText : public ::testing::Test {
  protected:
    void SetUp() override { DeviceCulture::Set(",", "\u2212"); }
    // The culture is set through static calls and outlives a single test, so without this reset a
    // later test that counts on the default decimal point would see a comma.
    void TearDown() override { DeviceCulture::Reset(); }
};

TEST_F(KsText, StarterChecklistWithSomeAnswersReadsAsPrinted) {
    const Checklist c = StarterChecklist::Build();
    ChecklistAnswers answers;
    answers["bunnsvill.membran"] =
        Ans("bunnsvill.membran", Answer::Ok, "Ola Nordmann", Local(4, 13, 55), std::nullopt, true);
    answers["bunnsvill.fukt"] = Ans("bunnsvill.fukt", Answer::Ok, "Per", Local(4, 14, 0));
    // No expected value is given for this point, so its line prints 598 mm without a deviation,
    // even though its text names 600 mm.
    answers["bindingsverk.cc"] = Ans("bindingsverk.cc", Answer::Ok, "Ola Nordmann", Local(4, 14, 7), 598);
    answers["bindingsverk.cc"].InstrumentNo = "  ";  // blank: the point's own instrument stands
    // Measured against the expected 1194 below: 1196.5 - 1194 = 2.5, printed as +2,5 mm. Neither
    // the answer nor the point names an instrument, which makes this the one measurement in the
    // gap list.
    answers["apninger.storrelse"] = Ans("apninger.storrelse", Answer::Avvik, "Kari", Local(5, 8, 30), 1196.5);
    answers["apninger.storrelse"].Note = "Karm må justeres";
    // Not relevant still counts as answered, and the point still asks for its photo: this one and
    // the unanswered stud point under the trusses make up the two missing photos.
    answers["apninger.tetting"] = Ans("apninger.tetting", Answer::IkkeRelevant, "Kari", Local(5, 8, 35));
    const ExpectedValues expected{{"apninger.storrelse", 1194}};
    const KsReport r = Report(c, answers, &expected);

    // 11 points less 5 answered leaves the 6 open ones. An unanswered point prints its empty box
    // and text, a photo line only where a photo is required, and no name line.
    const std::string text =
        "KONTROLLDOKUMENTASJON\n"
        "============================================================\n"
        "Prosjekt      : Linbakken 15\n"
        "Adresse       : Linbakken 15, 7340 Oppdal\n"
        "Foretak       : Tømrer Hansen AS\n"
        "Modellversjon : v3\n"
        "Skrevet ut    : 2026-05-06 16:45 av Kari Prosjektleder\n"
        "\n"
        "IKKE KOMPLETT\n"
        "  - 6 punkt er ikke besvart.\n"
        "  - 2 punkt mangler foto av skjult arbeid.\n"
        "  - 6 punkt har tekst satt sammen fra praksis, ikke hentet fra en publisert kilde. De bør "
        "gjennomgås av "
        "tømrer.\n"
        "  - 1 måling mangler opplysning om måleutstyr.\n"
        "\n"
        "BUNNSVILL\n"
        "------------------------------------------------------------\n"
        "[OK ] Grunnmurspapp/svillemembran sammenhengende under hele svillen\n"
        "       foto: ja\n"
        "       Ola Nordmann, 2026-05-04 13:55\n"
        "[OK ] Trefuktighet målt før innbygging (under 18 %)\n"
        "       Per, 2026-05-04 14:00\n"
        "[   ] Bunnsvill i vater — nivellerkikkert eller rotasjonslaser, ikke vater\n"
        "\n"
        "BINDINGSVERK\n"
        "------------------------------------------------------------\n"
        "[   ] Stendere i lodd, begge retninger\n"
        "[OK ] Senteravstand c/c 600 mm  — målt 598 mm, Målebånd\n"
        "       Ola Nordmann, 2026-05-04 14:07\n"
        "[   ] Vegghøyde mot prosjektert mål\n"
        "[   ] Minst én stender under hver takstol, avmerket på svill\n"
        "       foto: MANGLER\n"
        "\n"
        "VINDUER OG DØRER\n"
        "------------------------------------------------------------\n"
        "[FEIL] Åpningsstørrelse mot leverandørens mål  — målt 1196,5 mm (avvik +2,5 mm)\n"
        "       merknad: Karm må justeres\n"
        "       Kari, 2026-05-05 08:30\n"
        "[   ] Fugebredde 10–15 mm hele veien rundt\n"
        "[   ] Karm i lodd og vater, like diagonalmål etter innfesting\n"
        "[IR ] Drevet og tettet: lufttett inne, diffusjonsåpen ute\n"
        "       foto: MANGLER\n"
        "       Kari, 2026-05-05 08:35\n"
        "\n"
        "============================================================\n"
        "Besvart 5 av 11 punkt. 1 avvik.\n"
        "Dokumentasjon av utført egenkontroll. Ikke en uavhengig kontroll og ikke en samsvarserklæring.\n";
    EXPECT_EQ(Ks::ToText(r), text);
    EXPECT_EQ(r.Answered().size(), 5u);
    EXPECT_EQ(r.Deviations().size(), 1u);
    EXPECT_FALSE(r.Complete());
}

TEST_F(KsText, EmptyChecklistIsIncompleteWithoutGaps) {
    const Checklist empty;
    const KsReport r = Report(empty, {}, nullptr);
    // With no points there is nothing unanswered to list, yet the report must not pass as
    // complete. An empty GapsNo therefore does not imply Complete.
    EXPECT_FALSE(r.Complete());
    EXPECT_TRUE(r.GapsNo.empty());
    const std::string text = Ks::ToText(r);
    EXPECT_NE(text.find("\n\nIKKE KOMPLETT\n\n====="), std::string::npos) << text;
    EXPECT_NE(text.find("Besvart 0 av 0 punkt. 0 avvik.\n"), std::string::npos);
    // A missing checklist is no checklist.
    EXPECT_TRUE(
        Ks::Build("p", "n", "a", "b", "v", "by", Local(6, 1, 0), nullptr, nullptr, nullptr).Lines.empty());
}

TEST_F(KsText, FullyAnsweredStarterIsCompleteYetNamesTheComposedPoints) {
    const Checklist c = StarterChecklist::Build();
    ChecklistAnswers answers;
    // Each point gets a name, a photo and a value, so the gaps that remain come from the checklist
    // itself: composed texts and points with no instrument.
    for (const ChecklistItem* i : c.AllItems())
        answers[i->Id] = Ans(i->Id, Answer::Ok, "Ola", Local(4, 9, 0), 10, true);
    const KsReport r = Report(c, answers, nullptr);
    // Complete holds although two gaps remain, the reverse of the empty checklist.
    EXPECT_TRUE(r.Complete());
    ASSERT_EQ(r.GapsNo.size(), 2u);
    EXPECT_EQ(
        r.GapsNo[0],
        "6 punkt har tekst satt sammen fra praksis, ikke hentet fra en publisert kilde. De bør gjennomgås av "
        "tømrer.");
    // The points without an instrument of their own.
    EXPECT_EQ(r.GapsNo[1], "4 måling mangler opplysning om måleutstyr.");
    const std::string text = Ks::ToText(r);
    EXPECT_EQ(text.find("IKKE KOMPLETT"), std::string::npos);
    EXPECT_EQ(text.find("(avvik"), std::string::npos);  // no expected values given
}

TEST(KsLine, DeviationTextCarriesTheSignAndADecimalComma) {
    struct Case {
        std::optional<double> value, expected;
        const char* text;
    };
    // The difference is value minus expected, shown with at most one decimal. The sign comes from
    // the unrounded difference: 600.04 - 600 is about 0.04 and prints as +0, while 600 - 600
    // prints a bare 0. If either side is missing the text is empty.
    const Case cases[] = {
        {1196.5, 1194, "+2,5 mm"},  {2400, 2412, "\u221212 mm"}, {600, 600, "0 mm"},
        {600.04, 600, "+0 mm"},     {std::nullopt, 600, ""},     {600, std::nullopt, ""},
        {1000.25, 1000, "+0,3 mm"},  // fifteen digits, then halves away from zero
    };
    for (const auto& c : cases) {
        KsLine l;
        l.ValueMm = c.value;
        l.ExpectedMm = c.expected;
        EXPECT_EQ(l.DeviationTextNo(), c.text) << c.value.value_or(-1) << " vs " << c.expected.value_or(-1);
    }
}

TEST(Ks, LinesTakeTheAnswerOrThePointsOwnInstrument) {
    const Checklist c = StarterChecklist::Build();
    ChecklistAnswers answers;
    answers["bindingsverk.hoyde"] = Ans("bindingsverk.hoyde", Answer::Ok, std::nullopt, Local(4, 9, 0), 2400);
    // An instrument named in the answer wins over the point's own; the cc answer below names none
    // and falls back to Målebånd.
    answers["bindingsverk.hoyde"].InstrumentNo = "Rotasjonslaser";
    answers["bindingsverk.cc"] = Ans("bindingsverk.cc", Answer::Ok, std::nullopt, Local(4, 9, 0), 601);
    const KsReport r = Report(c, answers, nullptr);
    // There is a line for every point, answered or not, in checklist order, so fixed indexes work:
    // the sill points take 0 to 2 and the framing points start at 3.
    ASSERT_EQ(r.Lines.size(), 11u);
    EXPECT_EQ(r.Lines[5].ItemId, "bindingsverk.hoyde");
    EXPECT_EQ(r.Lines[5].InstrumentNo, "Rotasjonslaser");
    EXPECT_EQ(r.Lines[4].InstrumentNo, "Målebånd");
    EXPECT_EQ(r.Lines[0].PhaseNo, "Bunnsvill");
    EXPECT_EQ(r.Lines[0].Answer, Answer::Ubesvart);
    EXPECT_FALSE(r.Lines[0].At.has_value());
    // Neither measurement lacks an instrument; no one answered, so no name lines are printed.
    for (const auto& gap : r.GapsNo)
        EXPECT_EQ(gap.find("måleutstyr"), std::string::npos) << gap;
    // Both answers have a time but no name. A name line printed regardless would show seven spaces
    // and then the comma before the date.
    EXPECT_EQ(Ks::ToText(r).find("       ,"), std::string::npos);
}

// The phase heading is the title in capitals letter for letter: "ß" has no one-letter capital and stays.
TEST(Ks, PhaseHeadingsKeepOneLetterForEachLetter) {
    Checklist c;
    ChecklistPhase phase;
    phase.Id = "gate";
    phase.TitleNo = "Straßeløp";
    ChecklistItem item;
    item.Id = "gate.a";
    item.TextNo = "Punkt";
    phase.Items.push_back(item);
    c.Phases.push_back(phase);
    const std::string text = Ks::ToText(Report(c, {}, nullptr));
    EXPECT_NE(text.find("\nSTRAßELØP\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace tommerly::core
