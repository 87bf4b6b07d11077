/*
 * Follows one deviation through assigning, fixing and closing, and checks that its status, owner
 * and due date come from the recorded history. Each accepted step adds an entry; a refused one
 * must leave the history as it was. Closing reports a refusal through its outcome value, while
 * assigning without an owner throws. The moment of each step is passed in, so no test depends on
 * the real clock.
 */
#include "core/deviations/avvik.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "core/common/guid.h"

namespace tommerly::core {
namespace {

// The offset can be chosen so that the same clock time can stand for different instants.
DateTimeOffset At(int day, int hour, int offsetHours = 2) {
    return DateTimeOffset::FromParts(2026, 5, day, hour, 0, 0, TimeSpan::FromHours(offsetHours));
}

Avvik Raised(std::string by = "Kari") {
    Avvik a;
    a.Id = "A001";
    a.RaisedBy = std::move(by);
    a.RaisedAt = At(1, 8);
    a.TextNo = "Karm skjev";
    return a;
}

TEST(Avvik, NewIsOpenOrphanedAndNeverOverdue) {
    const Avvik a = Raised();
    EXPECT_EQ(a.Status(), AvvikStatus::Apent);
    EXPECT_TRUE(a.IsOpen());
    EXPECT_TRUE(a.Orphaned());
    EXPECT_FALSE(a.AssignedTo());
    EXPECT_FALSE(a.Due());
    // Without a due date even the latest possible time is not past it.
    EXPECT_FALSE(a.Overdue(DateTimeOffset::MaxValue()));
}

TEST(Avvik, StateFollowsTheHistory) {
    Avvik a = Raised();
    a.Assign("Ola", At(4, 16), "Per", At(2, 9));
    EXPECT_EQ(a.Status(), AvvikStatus::Tildelt);
    EXPECT_FALSE(a.Orphaned());
    EXPECT_EQ(a.AssignedTo(), "Ola");
    EXPECT_FALSE(a.Overdue(At(4, 16)));  // at the very due instant it is not yet overdue
    EXPECT_TRUE(a.Overdue(At(5, 9)));
    // The same instant written at another offset: 15:00+00:00 is after 16:00+02:00.
    EXPECT_TRUE(a.Overdue(At(4, 15, 0)));
    // 13:00+00:00 is 15:00+02:00, one hour before the deadline, although comparing the clock times
    // alone would not show by how much.
    EXPECT_FALSE(a.Overdue(At(4, 13, 0)));

    a.MarkFixed("Ola", At(3, 10), "Rettet opp karmen");
    EXPECT_EQ(a.Status(), AvvikStatus::Utbedret);
    EXPECT_TRUE(a.IsOpen());
    // Fixing does not stop the deadline; the work still has to be verified or accepted.
    EXPECT_TRUE(a.Overdue(At(5, 9)));
    EXPECT_EQ(a.AssignedTo(), "Ola");  // a fix does not change the owner

    // A reassignment moves owner and due date.
    a.Assign("Nils", At(9, 16), "Per", At(3, 11));
    EXPECT_EQ(a.AssignedTo(), "Nils");
    EXPECT_EQ(a.Due(), At(9, 16));
    EXPECT_FALSE(a.Overdue(At(5, 9)));

    // Assign, fix, assign again: three entries. ASSERT is used because the lines below index into
    // the list.
    ASSERT_EQ(a.History().size(), 3u);
    std::set<std::string> ids;
    for (const auto& e : a.History()) {
        EXPECT_TRUE(Guid::TryParse(e.Id)) << e.Id;
        // Parsing and writing the id back must give the same text, so ids are stored in the
        // canonical form that Guid writes.
        EXPECT_EQ(Guid::TryParse(e.Id)->Text(), e.Id);
        ids.insert(e.Id);
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(a.History()[1].Note, "Rettet opp karmen");
    // A fix entry carries no owner. The owner seen after the fix therefore had to come from the
    // earlier assignment and not simply from the newest entry.
    EXPECT_FALSE(a.History()[1].AssignedTo);
}

TEST(Avvik, AssignNeedsAnOwner) {
    Avvik a = Raised();
    // The last value is a no-break space and an em space, so the check for blank names has to know
    // Unicode white space as well as ASCII.
    for (const char* blank : {"", "   ", "\t\n", "\u00A0\u2003"}) {
        try {
            a.Assign(blank, At(4, 16), "Per", At(2, 9));
            // Reached when Assign did not throw. The try block is written out so that the message
            // of the exception can be checked too.
            ADD_FAILURE() << "no error for '" << blank << "'";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "an avvik needs an owner");
        }
    }
    EXPECT_TRUE(a.History().empty());
}

TEST(Avvik, VerifyingNeedsASecondPerson) {
    struct Case {
        const char* by;
        Avvik::CloseOutcome outcome;
    };
    // Kari raised it, Øyvind fixed it and Per assigned it. Per may verify, so having assigned the
    // work does not bar anyone. The first name differs in the letter Ø as well, which an
    // ASCII-only comparison would miss.
    const Case cases[] = {
        {"ØYVIND", Avvik::CloseOutcome::NeedsSecondPerson},  // the fixer, other letter case
        {"kari", Avvik::CloseOutcome::NeedsSecondPerson},    // the raiser
        {"Per", Avvik::CloseOutcome::Ok},
    };
    for (const Case& c : cases) {
        Avvik a = Raised("Kari");
        a.Assign("Øyvind", At(4, 16), "Per", At(2, 9));
        a.MarkFixed("Øyvind", At(3, 10), std::nullopt);
        const auto outcome =
            a.Close(AvvikStatus::Verifisert, CloseReason::Utbedret, c.by, At(3, 12), std::nullopt);
        EXPECT_EQ(outcome, c.outcome) << c.by;
        if (outcome == Avvik::CloseOutcome::Ok) {
            EXPECT_FALSE(a.IsOpen());
            EXPECT_EQ(a.Status(), AvvikStatus::Verifisert);
            EXPECT_EQ(a.History().back().Reason, CloseReason::Utbedret);
            // The due day was the 4th, but a closed deviation is no longer overdue on the 30th.
            EXPECT_FALSE(a.Overdue(At(30, 0)));
        } else {
            // Just the assignment and the fix remain; the refused close left no entry and no
            // change of status.
            EXPECT_EQ(a.History().size(), 2u) << c.by;
            EXPECT_EQ(a.Status(), AvvikStatus::Utbedret);
        }
    }
}

TEST(Avvik, OnlyTheLatestFixerIsBarredAndVerifyingNeedsNoFix) {
    Avvik a = Raised("Kari");
    // Ola's fix is superseded by Nils's, so Nils is refused and Ola may then verify. The second
    // attempt can succeed on the same object because the refusal left it open.
    a.MarkFixed("Ola", At(2, 10), std::nullopt);
    a.MarkFixed("Nils", At(3, 10), std::nullopt);
    EXPECT_EQ(a.Close(AvvikStatus::Verifisert, std::nullopt, "Nils", At(3, 12), std::nullopt),
              Avvik::CloseOutcome::NeedsSecondPerson);
    EXPECT_EQ(a.Close(AvvikStatus::Verifisert, std::nullopt, "Ola", At(3, 12), std::nullopt),
              Avvik::CloseOutcome::Ok);

    Avvik unfixed = Raised("Kari");
    EXPECT_EQ(unfixed.Close(AvvikStatus::Verifisert, std::nullopt, "Per", At(3, 12), std::nullopt),
              Avvik::CloseOutcome::Ok);
}

TEST(Avvik, AcceptingNeedsAWrittenReason) {
    Avvik a = Raised();
    EXPECT_EQ(a.Close(AvvikStatus::Akseptert, CloseReason::Omprosjektert, "Per", At(2, 9), std::nullopt),
              Avvik::CloseOutcome::NeedsReason);
    // A note of spaces counts as no note, and giving a close reason does not make up for it.
    EXPECT_EQ(a.Close(AvvikStatus::Akseptert, CloseReason::Omprosjektert, "Per", At(2, 9), "   "),
              Avvik::CloseOutcome::NeedsReason);
    EXPECT_TRUE(a.History().empty());
    // The raiser may accept: the second-person rule is for verifying only.
    EXPECT_EQ(a.Close(AvvikStatus::Akseptert, CloseReason::Omprosjektert, "Kari", At(2, 9), "Tegning endret"),
              Avvik::CloseOutcome::Ok);
    EXPECT_EQ(a.Status(), AvvikStatus::Akseptert);
    EXPECT_EQ(a.History().back().Reason, CloseReason::Omprosjektert);
    EXPECT_EQ(a.History().back().Note, "Tegning endret");
    // It never had an owner, but being orphaned applies to open deviations.
    EXPECT_FALSE(a.Orphaned());

    // Assigning a closed deviation reopens it.
    a.Assign("Ola", At(8, 16), "Per", At(3, 9));
    EXPECT_EQ(a.Status(), AvvikStatus::Tildelt);
    EXPECT_TRUE(a.IsOpen());
}

TEST(Avvik, ExplainsEveryOutcome) {
    EXPECT_EQ(Avvik::ExplainNo(Avvik::CloseOutcome::NeedsReason),
              "Et avvik kan ikke aksepteres uten at det står hvorfor.");
    EXPECT_EQ(Avvik::ExplainNo(Avvik::CloseOutcome::NeedsSecondPerson),
              "Den som utbedret kan ikke verifisere sitt eget arbeid. Be en annen se på det.");
    EXPECT_EQ(Avvik::ExplainNo(Avvik::CloseOutcome::Ok), "Lukket.");
}

}  // namespace
}  // namespace tommerly::core
