/*
 * Tests the rules for what the app may decide by itself in a checklist, what it may say about a
 * deviation, and what a point needs before it closes. ChecklistRules works on single items and
 * answers, and Checklist::Progress adds the results up per phase. The starter list supplies real
 * items for the rules and has its own contents pinned at the end. Tolerance rows link the two,
 * since an item names its row by key.
 */
#include "core/checklists/checklist_rules.h"

#include <gtest/gtest.h>

#include "core/checking/check.h"
#include "core/checking/tolerances.h"
#include "core/checklists/starter_checklist.h"

namespace tommerly::core {
namespace {

// The id is the same for each item because the rules tested here look at method, tolerance, photo
// and instrument.
ChecklistItem Item(Method m, std::optional<std::string> tol, bool photo = false,
                   std::optional<std::string> instrument = "Målebånd") {
    ChecklistItem i;
    i.Id = "x";
    i.Method = m;
    i.ToleranceKey = std::move(tol);
    i.PhotoRequired = photo;
    i.InstrumentNo = std::move(instrument);
    return i;
}

ChecklistAnswer Ans(Answer a, std::optional<double> value = std::nullopt, bool photo = false) {
    ChecklistAnswer x;
    x.ItemId = "x";
    x.Answer = a;
    x.ValueMm = value;
    x.HasPhoto = photo;
    return x;
}

// Flagging takes the AR method and no tolerance row that denies the app the decision. A missing
// key, or one that matches no row, denies nothing, so it still flags. The same opening key gives
// no flag with the Maal method. Passing is refused in each case, even where flagging is allowed.
TEST(ChecklistRules, TheAppFlagsOnlyArPointsItMayDecideAndPassesNone) {
    const Checklist starter = StarterChecklist::Build();
    struct Case {
        ChecklistItem item;
        bool flag, pass;
    };
    const Case cases[] = {
        {Item(Method::Maal, std::nullopt), false, false},
        {Item(Method::Maal, "opening"), false, false},
        {Item(Method::Foto, std::nullopt), false, false},
        {Item(Method::Ar, std::nullopt), true, false},
        {Item(Method::Ar, "no-such-row"), true, false},
        {Item(Method::Ar, "lodd"), false, false},            // the app may not decide plumb
        {*starter.Item("apninger.storrelse"), true, false},  // ±5 mm is below the AR floor
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChecklistRules::MayAutoFlag(&c.item), c.flag)
            << c.item.Id << " " << c.item.ToleranceKey.value_or("-");
        EXPECT_EQ(ChecklistRules::MayAutoPass(&c.item), c.pass) << c.item.Id;
    }
    EXPECT_FALSE(ChecklistRules::MayAutoFlag(nullptr));
    EXPECT_FALSE(ChecklistRules::MayAutoPass(nullptr));
    int flaggable = 0;
    for (const ChecklistItem* i : starter.AllItems())
        flaggable += ChecklistRules::MayAutoFlag(i) ? 1 : 0;
    // Of the whole starter list a single point can be flagged, the opening size. A new AR point in
    // the list would change this count.
    EXPECT_EQ(flaggable, 1);
}

// The limit of 30 mm is inclusive and applies to the size of the deviation, so -30 is worth
// flagging and -29.99 is not.
TEST(ChecklistRules, WorthFlaggingFromThirtyMillimetresEitherWay) {
    EXPECT_TRUE(ChecklistRules::WorthFlagging(-30));
    EXPECT_TRUE(ChecklistRules::WorthFlagging(30));
    EXPECT_TRUE(ChecklistRules::WorthFlagging(45.5));
    EXPECT_FALSE(ChecklistRules::WorthFlagging(29.9));
    EXPECT_FALSE(ChecklistRules::WorthFlagging(-29.99));
}

// The second argument switches from a cautious hint, which recommends a control measurement, to a
// plain statement of deviation. It makes no difference when the value is within tolerance or has
// no grade.
TEST(ChecklistRules, WordingDependsOnGradeAndStage) {
    const Tol* opening = Tolerances::Get("opening");
    const Delta ok = Check::Evaluate(1000, 1003, opening, std::nullopt);
    const Delta warn = Check::Evaluate(1000, 1012, opening, std::nullopt);
    const Delta bad = Check::Evaluate(1000, 980, opening, std::nullopt);
    // Without a tolerance row the grade is Unknown, and the text then leaves out the 12 mm
    // although the deviation is known.
    const Delta unknown = Check::Evaluate(1000, 1012, nullptr, std::nullopt);
    EXPECT_EQ(ChecklistRules::Wording(ok, false), "Innenfor forventet mål.");
    EXPECT_EQ(ChecklistRules::Wording(ok, true), "Innenfor forventet mål.");
    EXPECT_EQ(ChecklistRules::Wording(warn, false), "+12 mm. Mulig avvik — kontrollmåling anbefalt.");
    EXPECT_EQ(ChecklistRules::Wording(warn, true), "Avvik +12 mm mot prosjektert mål.");
    EXPECT_EQ(ChecklistRules::Wording(bad, true), "Avvik \u221220 mm mot prosjektert mål.");
    EXPECT_EQ(ChecklistRules::Wording(unknown, false), "Ingen prosjektert verdi å sammenligne mot.");
    EXPECT_EQ(ChecklistRules::Wording(unknown, true), "Ingen prosjektert verdi å sammenligne mot.");
}

// A deviation needs the same evidence as an approval, whereas a point marked not relevant closes
// without any. A value alone does not help: an entry of 600 with the answer still Ubesvart counts
// as unanswered. The missing-value text names the instrument if the item has one.
TEST(ChecklistRules, ClosingNeedsAnAnswerThePhotoAndTheValue) {
    const ChecklistItem maal = Item(Method::Maal, "cc");
    const ChecklistItem foto = Item(Method::Foto, std::nullopt, true, std::nullopt);
    const ChecklistItem maalNoInstrument = Item(Method::Maal, std::nullopt, false, std::nullopt);
    struct Case {
        const ChecklistItem* item;
        std::optional<ChecklistAnswer> answer;
        bool closes;
        std::optional<std::string> reason;
    };
    const Case cases[] = {
        {&maal, std::nullopt, false, "Ikke besvart."},
        {&maal, Ans(Answer::Ubesvart, 600), false, "Ikke besvart."},
        {&maal, Ans(Answer::Ok), false, "Mangler måleverdi. Målebånd."},
        {&maal, Ans(Answer::Ok, 598), true, std::nullopt},
        {&maal, Ans(Answer::Avvik, 640), true, std::nullopt},
        {&maal, Ans(Answer::IkkeRelevant), true, std::nullopt},
        {&foto, Ans(Answer::Avvik), false, "Mangler foto. Skjult arbeid må dokumenteres før det lukkes."},
        {&foto, Ans(Answer::Avvik, std::nullopt, true), true, std::nullopt},
        {&foto, Ans(Answer::IkkeRelevant), true, std::nullopt},
        {&maalNoInstrument, Ans(Answer::Ok), false, "Mangler måleverdi."},
    };
    for (const auto& c : cases) {
        // The pointer refers into the case itself, which outlives both calls, and a null pointer
        // stands for a point nobody has answered.
        const ChecklistAnswer* a = c.answer ? &*c.answer : nullptr;
        const int answer = c.answer ? static_cast<int>(c.answer->Answer) : -1;
        EXPECT_EQ(ChecklistRules::CanClose(c.item, a), c.closes) << answer;
        // The two functions must agree: a reason is present exactly when the point cannot close.
        EXPECT_EQ(ChecklistRules::BlockedReason(c.item, a), c.reason) << answer;
    }
    const ChecklistAnswer ok = Ans(Answer::Ok, 1);
    EXPECT_FALSE(ChecklistRules::CanClose(nullptr, &ok));
}

// The three numbers are the points in the phase, those that can close and those answered but
// blocked. In bindingsverk the cc point has its value and closes, hoyde lacks one and is blocked,
// and the other two are unanswered, which gives 4, 1, 1.
TEST(Checklist, ProgressCountsClosableAndBlockedPoints) {
    const Checklist c = StarterChecklist::Build();
    ChecklistAnswers answers;
    // Answers are matched by map key. The item id inside each answer is the helper's "x" and plays
    // no part.
    answers["bindingsverk.cc"] = Ans(Answer::Ok, 598);
    answers["bindingsverk.hoyde"] = Ans(Answer::Ok);  // no value yet
    answers["bunnsvill.fukt"] = Ans(Answer::Ok, 14);  // another phase
    EXPECT_EQ(c.Progress("bindingsverk", answers), (ChecklistProgress{4, 1, 1}));
    EXPECT_EQ(c.Progress("bunnsvill", answers), (ChecklistProgress{3, 1, 0}));
    EXPECT_EQ(c.Progress("tak", answers), (ChecklistProgress{0, 0, 0}));
    // Phase ids are case-sensitive, and an unknown phase gives zeros, not an error.
    EXPECT_EQ(c.Progress("Bindingsverk", answers), (ChecklistProgress{0, 0, 0}));
}

TEST(StarterChecklist, HoldsThreePhasesWithTheirPointsInOrder) {
    const Checklist c = StarterChecklist::Build();
    // The size check has to stop the test, since the phases are read by index below.
    ASSERT_EQ(c.Phases.size(), 3u);
    EXPECT_EQ(c.Phases[0].TitleNo, "Bunnsvill");
    EXPECT_EQ(c.Phases[1].TitleNo, "Bindingsverk");
    EXPECT_EQ(c.Phases[2].Id, "apninger");
    EXPECT_EQ(c.Phases[2].TitleNo, "Vinduer og dører");
    std::vector<std::string> ids;
    for (const ChecklistItem* i : c.AllItems())
        ids.push_back(i->Id);
    // The flat list runs phase by phase and keeps the order inside each, so moving a point in the
    // starter list shows up here.
    EXPECT_EQ(ids,
              (std::vector<std::string>{"bunnsvill.membran", "bunnsvill.fukt", "bunnsvill.vater",
                                        "bindingsverk.lodd", "bindingsverk.cc", "bindingsverk.hoyde",
                                        "bindingsverk.stender_under_takstol", "apninger.storrelse",
                                        "apninger.fugebredde", "apninger.diagonal", "apninger.tetting"}));
    EXPECT_EQ(c.NeedingTradeReview().size(), 6u);
    // Every tolerance key names a real row.
    for (const ChecklistItem* i : c.AllItems()) {
        if (i->ToleranceKey) {
            // A mistyped key would otherwise go unnoticed, because the flagging rule treats an
            // unknown row like no row at all.
            EXPECT_NE(Tolerances::Get(*i->ToleranceKey), nullptr) << i->Id;
        }
    }

    const ChecklistItem* fuge = c.Item("apninger.fugebredde");
    ASSERT_NE(fuge, nullptr);
    EXPECT_EQ(fuge->TextNo, "Fugebredde 10\u201315 mm hele veien rundt");
    EXPECT_EQ(c.Item("bunnsvill.membran")->SourceNote,
              "Komponert fra praksis \u2014 må gjennomgås av tømrer");
    EXPECT_EQ(c.Item("bunnsvill.membran")->DependsOn, (std::vector<std::string>{"wall.base"}));
    EXPECT_TRUE(c.Item("bunnsvill.fukt")->DependsOn.empty());
    EXPECT_FALSE(c.Item("bunnsvill.fukt")->ToleranceKey.has_value());
    EXPECT_EQ(c.Item("bindingsverk.lodd")->InstrumentNo, "2 m rettholt med libelle, eller krysslaser");
    // An absent note becomes an empty text, so it fails the ending check below with a readable
    // message.
    const auto truss = c.Item("bindingsverk.stender_under_takstol")->SourceNote.value_or("");
    EXPECT_TRUE(truss.ends_with(".no \u2014 monteringsveiledning")) << truss;
    EXPECT_NE(c.Item("bindingsverk.cc"), nullptr);
    EXPECT_EQ(c.Item("Bindingsverk.cc"), nullptr);
    // A fresh object each call.
    Checklist other = StarterChecklist::Build();
    // Emptying one list must not reach the next. If Build handed out shared data, the following
    // call would find no phases.
    other.Phases.clear();
    EXPECT_EQ(StarterChecklist::Build().Phases.size(), 3u);
}

}  // namespace
}  // namespace tommerly::core
