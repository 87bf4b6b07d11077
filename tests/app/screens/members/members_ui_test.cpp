#include "app/screens/members/members_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/screens/kit/kit.h"
#include "app/shell/app_root.h"
#include "app/support/sheet_screens.h"
#include "core/org/konto.h"
#include "core/org/project.h"
#include "engine/scene/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {
namespace {

using testing::SheetScreens;

// These must match the seed accounts letter for letter, since a name missing here would be
// silently left out of the lists the tests compare.
const std::vector<std::string> kPeople = {"Demo Leder", "Demo Bas",      "Demo Arbeider", "Demo Ledig",
                                          "Demo Annen", "Vensa Bygg AS", "Demo Privat"};

// The visible texts that are names of seed accounts, in drawing order (top to bottom on the sheet).
std::vector<std::string> NamesShown(const SheetScreens& s) {
    std::vector<std::string> out;
    for (const auto& t : s.Texts())
        if (std::ranges::find(kPeople, t.Content) != kPeople.end()) out.push_back(t.Content);
    return out;
}

// Counts whole texts only. "Avslutt" therefore does not count the question "Trykk igjen for å
// avslutte Demo Bas.", while Expect and Shows are also used here with just a part of a text.
int CountShown(const SheetScreens& s, const std::string& text) {
    const auto texts = s.Texts();
    return int(std::ranges::count_if(texts, [&](const auto& t) { return t.Content == text; }));
}

// The object of a person's row on the sheet (the card named after the person).
engine::GameObject* Row(const SheetScreens& s, const std::string& navn) {
    // Walks from the sheet's root without checking the steps between, so the sheet must be open.
    // Only a missing person gives null. Callers look the row up again after a tap instead of
    // keeping the pointer, as a redraw may replace the rows.
    engine::GameObject* content = s.Members->Root()->FindChild("Scroll")->FindChild("Content");
    return content->FindChild(navn);
}

core::KontoPtr Account(SheetScreens& s, const std::string& navn) {
    // Reads the app's own account data and not the screen, so an ended account is still found
    // after its row has left the sheet. Most callers use the result unchecked, so the name has to
    // be one that exists.
    for (const auto& k : s.App->Dev().Kontoer)
        if (k->Navn == navn) return k;
    return nullptr;
}

TEST(MembersFirmView, TheFirmSeesItsFourSubAccountsEachWithEndAndBothInvitations) {
    SheetScreens s;
    s.SignIn("Firma");
    s.Members->ShowFirm(nullptr);
    ASSERT_TRUE(s.Expect("Underkontoer"));
    EXPECT_TRUE(s.Expect(
        "Vensa Bygg AS er hovedkontoen. Den betaler, og gir innlogging til prosjektledere og arbeidere."));
    EXPECT_TRUE(s.Expect(Kit::Spaced("Underkontoer (4)")));
    // The project leader first, then the workers in Norwegian alphabet order.
    EXPECT_EQ(NamesShown(s),
              (std::vector<std::string>{"Demo Leder", "Demo Arbeider", "Demo Bas", "Demo Ledig"}));
    EXPECT_EQ(CountShown(s, "Avslutt"), 4);
    for (const char* navn : {"Demo Leder", "Demo Arbeider", "Demo Bas", "Demo Ledig"}) {
        ASSERT_NE(Row(s, navn), nullptr) << navn;
        EXPECT_NE(Row(s, navn)->FindChild("Button Avslutt"), nullptr) << navn;
        EXPECT_EQ(Row(s, navn)->FindChild("Bas"), nullptr) << "no foreman badge in the firm view: " << navn;
    }
    EXPECT_EQ(CountShown(s, "prosjektleder"), 1);
    EXPECT_EQ(CountShown(s, "arbeider"), 3);
    // Both invitations, the project leader's first.
    const auto texts = s.Texts();
    const auto leader =
        std::ranges::find_if(texts, [](const auto& t) { return t.Content == "Inviter prosjektleder"; });
    const auto worker =
        std::ranges::find_if(texts, [](const auto& t) { return t.Content == "Inviter arbeider"; });
    ASSERT_NE(leader, texts.end());
    ASSERT_NE(worker, texts.end());
    EXPECT_LT(leader - texts.begin(), worker - texts.begin());
    EXPECT_GT(leader->Px.Min.y, worker->Px.Min.y)
        << "the project leader's invitation sits above (y up in pixels)";

    ASSERT_TRUE(s.Tap("Inviter arbeider"));
    EXPECT_TRUE(s.Expect(MembersUi::InviteNoteNo));
    EXPECT_EQ(s.ColourOf(MembersUi::InviteNoteNo), palette::Timber);
    EXPECT_EQ(s.App->Dev().Kontoer.size(), 7u) << "no invitation is made";
}

TEST(MembersFirmView, WhoSeesWhichButtons) {
    // One row per persona: how many end buttons, which invitations and which names the firm view
    // should show.
    struct Case {
        const char* persona;
        int ends;
        bool inviteLeader, inviteWorker;
        std::vector<std::string> names;
    };
    const std::vector<std::string> firm = {"Demo Leder", "Demo Arbeider", "Demo Bas", "Demo Ledig"};
    const Case cases[] = {
        {"Firma", 4, true, true, firm},
        // A project leader sees the same people but may end nobody and invite only workers.
        {"Prosjektleder", 0, false, true, firm},
        {"Bas", 0, false, false, firm},
        {"Arbeider", 0, false, false, firm},
        // Another firm's leader sees his own firm's people: only himself.
        {"Annet firma", 0, false, true, {"Demo Annen"}},
        // Customers and guests belong to no firm.
        {"Privat", 0, false, false, {}},
        {"Gjest", 0, false, false, {}},
    };
    // One app serves all personas, so this also covers signing in as someone else after the sheet
    // has been used and closed.
    SheetScreens s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.persona);
        s.SignIn(c.persona);
        s.Members->ShowFirm(nullptr);
        // Two frames are stepped instead of waiting for a text, because a customer or guest sees
        // no names and there is no common text to wait for.
        s.Step(2);
        EXPECT_EQ(NamesShown(s), c.names);
        EXPECT_EQ(CountShown(s, "Avslutt"), c.ends);
        EXPECT_EQ(s.Shows("Inviter prosjektleder"), c.inviteLeader);
        EXPECT_EQ(s.Shows("Inviter arbeider"), c.inviteWorker);
        s.Members->Close();
    }
}

TEST(MembersFirmView, EndingTakesTwoTapsOnTheSameRow) {
    SheetScreens s;
    s.SignIn("Firma");
    s.Members->ShowFirm(nullptr);
    ASSERT_TRUE(s.TapPath("Demo Bas/Button Avslutt"));
    EXPECT_TRUE(s.Expect("Trykk igjen for å avslutte Demo Bas. Alt Demo Bas har registrert står."));
    ASSERT_NE(Row(s, "Demo Bas")->FindChild("Button Trykk igjen"), nullptr);
    EXPECT_EQ(s.ColourOf("Trykk igjen"), palette::OnTimber);
    EXPECT_EQ(CountShown(s, "Avslutt"), 3);
    EXPECT_FALSE(Account(s, "Demo Bas")->Til) << "one tap ends nothing";

    // A tap on another row's button moves the question there.
    ASSERT_TRUE(s.TapPath("Demo Ledig/Button Avslutt"));
    EXPECT_TRUE(s.Expect("Trykk igjen for å avslutte Demo Ledig."));
    EXPECT_NE(Row(s, "Demo Bas")->FindChild("Button Avslutt"), nullptr);
    EXPECT_NE(Row(s, "Demo Ledig")->FindChild("Button Trykk igjen"), nullptr);
    EXPECT_FALSE(Account(s, "Demo Bas")->Til);
    EXPECT_FALSE(Account(s, "Demo Ledig")->Til);

    // The second tap on the same row ends the account; its memberships stay as they were.
    const size_t memberships = s.App->Dev().Linbakken->Members.size();
    ASSERT_TRUE(s.Tap("Trykk igjen"));
    EXPECT_TRUE(s.Expect("Demo Ledig er avsluttet. Registreringene står."));
    EXPECT_TRUE(s.Expect(Kit::Spaced("Underkontoer (3)")));
    EXPECT_EQ(NamesShown(s), (std::vector<std::string>{"Demo Leder", "Demo Arbeider", "Demo Bas"}));
    ASSERT_TRUE(Account(s, "Demo Ledig")->Til);
    EXPECT_EQ(*Account(s, "Demo Ledig")->Til, SheetScreens::Now);
    EXPECT_FALSE(Account(s, "Demo Ledig")->ActiveAt(s.Platform.Clock.Now()));
    EXPECT_EQ(s.App->Dev().Linbakken->Members.size(), memberships);
    EXPECT_EQ(CountShown(s, "Avslutt"), 3);
}

TEST(MembersFirmView, ATapElsewhereCancelsTheEnding) {
    // Where else a finger may land: on the row's card, on another person's initial, on the intro (the empty
    // sheet behind it), on the top bar beside the back button, on an invitation.
    const char* elsewhere[] = {"Demo Bas/bg", "Demo Leder/Initial", "Folk/Scroll/Content/Text", "Folk/Top",
                               "Button Inviter arbeider"};
    for (const char* where : elsewhere) {
        SCOPED_TRACE(where);
        // A fresh app for each place, so a question left over from one pass cannot affect the
        // next.
        SheetScreens s;
        s.SignIn("Firma");
        s.Members->ShowFirm(nullptr);
        ASSERT_TRUE(s.TapPath("Demo Bas/Button Avslutt"));
        ASSERT_TRUE(s.Expect("Trykk igjen for å avslutte Demo Bas."));
        ASSERT_TRUE(s.TapPath(where));
        EXPECT_TRUE(s.ExpectNot("Trykk igjen"));
        // Back to four: the question is withdrawn and nobody has been ended.
        EXPECT_EQ(CountShown(s, "Avslutt"), 4);
        // The next tap on the row asks again instead of ending.
        ASSERT_TRUE(s.TapPath("Demo Bas/Button Avslutt"));
        EXPECT_TRUE(s.Expect("Trykk igjen for å avslutte Demo Bas."));
        EXPECT_FALSE(Account(s, "Demo Bas")->Til);
    }
}

TEST(MembersFirmView, OpeningAgainClearsTheNoteAndTheQuestion) {
    SheetScreens s;
    s.SignIn("Firma");
    int backs = 0;
    s.Members->ShowFirm([&] { ++backs; });
    ASSERT_TRUE(s.TapPath("Demo Bas/Button Avslutt"));
    ASSERT_TRUE(s.Expect("Trykk igjen"));
    // Leaves while the question is still standing, which is the state the second opening must not
    // inherit.
    ASSERT_TRUE(s.Tap("\u2039 Tilbake"));
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(s.Members->IsOpen());
    s.Members->ShowFirm(nullptr);
    EXPECT_TRUE(s.Expect("Underkontoer"));
    EXPECT_FALSE(s.Shows("Trykk igjen"));
    EXPECT_FALSE(s.Members->Note());
    ASSERT_TRUE(s.TapPath("Demo Bas/Button Avslutt"));
    // Had the question survived closing, this tap would have been the second one and would have
    // ended the account.
    EXPECT_FALSE(Account(s, "Demo Bas")->Til) << "the question of the earlier opening is gone";
}

TEST(MembersSheet, StaysOverEverythingWhenLoadingEndsBehindIt) {
    SheetScreens s;
    s.SignIn("Firma");
    s.Members->ShowFirm(nullptr);
    s.Step();
    // Taken while the app is still loading behind the sheet; the comparison below means something
    // only if loading ends after this point.
    const auto before = s.Texts();
    ASSERT_TRUE(s.RunUntil([&] { return s.App->Stage() == "klar"; }));
    // Some more frames give the screens behind time to put their parts on the canvas.
    s.Step(5);
    std::vector<std::string> was, is;
    for (const auto& t : before)
        was.push_back(t.Content);
    for (const auto& t : s.Texts())
        is.push_back(t.Content);
    // The lists are compared in drawing order, so a text that is added, lost or moved in front
    // fails the test, not only a changed one.
    EXPECT_EQ(is, was) << "the check screen's and the tabs' parts coming on stay under the sheet";
}

TEST(MembersProjectView, TheLeaderMakesTheOtherWorkerForemanAndTheBadgeMoves) {
    SheetScreens s;
    s.SignIn("Prosjektleder");
    s.Members->ShowProject(s.App->Dev().Linbakken, nullptr);
    ASSERT_TRUE(s.Expect("Linbakken 15"));
    EXPECT_TRUE(s.Expect(Kit::Spaced("På prosjektet")));
    EXPECT_TRUE(s.Expect(MembersUi::BasExplainNo));
    // Leader, foreman, then the other worker; the candidates below them.
    EXPECT_EQ(NamesShown(s),
              (std::vector<std::string>{"Demo Leder", "Demo Bas", "Demo Arbeider", "Demo Ledig"}));
    EXPECT_NE(Row(s, "Demo Bas")->FindChild("Bas"), nullptr);
    EXPECT_EQ(Row(s, "Demo Bas")->FindChild("Button Gjør til bas"), nullptr);
    EXPECT_EQ(Row(s, "Demo Leder")->FindChild("Button Gjør til bas"), nullptr) << "a leader is never bas";
    ASSERT_NE(Row(s, "Demo Arbeider")->FindChild("Button Gjør til bas"), nullptr);

    ASSERT_TRUE(s.Tap("Gjør til bas"));
    EXPECT_TRUE(s.Expect("Demo Arbeider er bas på Linbakken 15."));
    EXPECT_EQ(s.ColourOf("Demo Arbeider er bas på"), palette::Timber);
    EXPECT_NE(Row(s, "Demo Arbeider")->FindChild("Bas"), nullptr);
    EXPECT_EQ(Row(s, "Demo Bas")->FindChild("Bas"), nullptr);
    EXPECT_NE(Row(s, "Demo Bas")->FindChild("Button Gjør til bas"), nullptr);
    EXPECT_EQ(NamesShown(s),
              (std::vector<std::string>{"Demo Leder", "Demo Arbeider", "Demo Bas", "Demo Ledig"}));
    const auto bas = s.App->Dev().Linbakken->Bas(s.Platform.Clock.Now());
    ASSERT_TRUE(bas);
    EXPECT_EQ(bas->Navn, "Demo Arbeider");
}

TEST(MembersProjectView, TheBadgeFollowsTheNameWhateverItsLetters) {
    SheetScreens s;
    s.SignIn("Prosjektleder");
    // Names of wide and of narrow letters, and one too long for the row.
    for (const std::string navn : {"Demo Bas", "Demo Arbeider", "Mmmm Wwww", "Ilse Lill", "Åse", ""}) {
        SCOPED_TRACE(navn);
        s.App->Dev().Linbakken->Bas(SheetScreens::Now)->Navn = navn;
        for (const auto& k : s.App->Dev().Kontoer)
            if (k->Id == s.App->Dev().Linbakken->Bas(SheetScreens::Now)->KontoId) k->Navn = navn;
        s.Members->ShowProject(s.App->Dev().Linbakken, nullptr);
        s.Step();
        engine::GameObject* row = Row(s, navn.empty() ? "Card" : navn);
        ASSERT_NE(row, nullptr);
        engine::GameObject* badgeObject = row->FindChild("Bas");
        ASSERT_NE(badgeObject, nullptr);
        const auto* badge = badgeObject->GetComponent<engine::RectTransform>();
        const engine::Text* name = nullptr;
        for (const auto& child : row->Children())
            if (auto* t = child->GetComponent<engine::Text>(); t && t->Content == navn && !name) name = t;
        ASSERT_NE(name, nullptr);
        const float end = 62 + name->MeasureWidth(navn, 2);
        EXPECT_NEAR(badge->AnchoredPosition.x, std::min(240.0f, end + MembersUi::BadgeGap), 0.01f);
        EXPECT_GE(badge->AnchoredPosition.x, 62 + MembersUi::BadgeGap);
        auto* label = badgeObject->FindChild("Text")->GetComponent<engine::Text>();
        EXPECT_EQ(label->Content, "bas");
        EXPECT_EQ(label->Color, palette::OnTimber);
        EXPECT_EQ(badgeObject->GetComponent<engine::Image>()->Color, palette::Timber);
        s.Members->Close();
    }
}

TEST(MembersProjectView, PuttingTheFreeWorkerOnTheProject) {
    SheetScreens s;
    s.SignIn("Prosjektleder");
    s.Members->ShowProject(s.App->Dev().Linbakken, nullptr);
    ASSERT_TRUE(s.Expect(Kit::Spaced("I firmaet, ikke på prosjektet")));
    ASSERT_TRUE(s.Tap("Sett på"));
    EXPECT_TRUE(s.Expect("Demo Ledig er satt på prosjektet."));
    // The heading goes together with its last candidate, so no empty section is left behind.
    EXPECT_FALSE(s.Shows(Kit::Spaced("I firmaet, ikke på prosjektet"))) << "nobody is left to put on";
    EXPECT_FALSE(s.Shows("Sett på"));
    // As a member who is not foreman, the newcomer is at once offered the foreman's place.
    EXPECT_NE(Row(s, "Demo Ledig")->FindChild("Button Gjør til bas"), nullptr);
    EXPECT_TRUE(s.App->Dev().Linbakken->ActiveMemberOf(Account(s, "Demo Ledig")->Id, s.Platform.Clock.Now()));
}

TEST(MembersProjectView, WhoMayActOnTheProject) {
    struct Case {
        const char* persona;
        bool buttons;  // "Gjør til bas" and the candidates with "Sett på"
    };
    const Case cases[] = {
        {"Firma", true},  // on no member list, yet the firm's account acts on every project of the firm
        {"Prosjektleder", true}, {"Bas", false},  // a foreman gives out work, not the foreman's place
        {"Arbeider", false},     {"Privat", false}, {"Gjest", false}, {"Annet firma", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.persona);
        SheetScreens s;
        s.SignIn(c.persona);
        s.Members->ShowProject(s.App->Dev().Linbakken, nullptr);
        ASSERT_TRUE(s.Expect(MembersUi::BasExplainNo));
        // The three members are visible to everyone; the fourth name is the candidate, listed only
        // for those who may put somebody on.
        EXPECT_EQ(NamesShown(s).size(), c.buttons ? 4u : 3u);
        EXPECT_EQ(s.Shows("Gjør til bas"), c.buttons);
        EXPECT_EQ(s.Shows("Sett på"), c.buttons);
        EXPECT_EQ(s.Shows(Kit::Spaced("I firmaet, ikke på prosjektet")), c.buttons);
        if (c.buttons) {
            // The button is also used, to show that those who see it are really allowed to act.
            ASSERT_TRUE(s.Tap("Sett på"));
            EXPECT_TRUE(s.Expect("Demo Ledig er satt på prosjektet."));
        }
    }
}

TEST(MembersProjectView, AnEndedAccountIsNoCandidateAndTheBackKeyClosesTheSheet) {
    SheetScreens s;
    s.SignIn("Firma");
    // Ended directly in the data before the sheet opens, so the list of candidates is made with
    // the account already inactive.
    Account(s, "Demo Ledig")->Til = s.Platform.Clock.Now();
    s.Members->ShowProject(s.App->Dev().Linbakken, nullptr);
    ASSERT_TRUE(s.Expect(MembersUi::BasExplainNo));
    EXPECT_FALSE(s.Shows("Demo Ledig"));
    EXPECT_FALSE(s.Shows(Kit::Spaced("I firmaet, ikke på prosjektet")));
    // No back callback was given, so the sheet has to close by itself on the key.
    ASSERT_TRUE(s.Back());
    s.Step();
    EXPECT_FALSE(s.Members->IsOpen());
    EXPECT_TRUE(s.ExpectNot(MembersUi::BasExplainNo));
}

}  // namespace
}  // namespace tommerly::app
