/*
 * Checks how a stored outbox entry is classified when it arrives, and the Norwegian text that
 * explains the outcome. Merge::Classify first compares the entry's creation time with the newest
 * other edit, and looks at the model versions only if that edit is not later. ExplainNo then turns
 * the outcome into a sentence for the user.
 */
#include "core/checking/merge.h"

#include <gtest/gtest.h>

namespace tommerly::core {
namespace {

TEST(Merge, ClassifiesAgainstLocalEditsThenVersion) {
    const auto created = DateTimeOffset::FromParts(2026, 5, 4, 9, 0, 0, TimeSpan::Zero());
    using D = std::optional<DateTimeOffset>;
    using V = std::optional<std::string>;
    struct Case {
        const char* name;
        V entryVersion;
        const char* current;
        D newer;
        MergeOutcome outcome;
    };
    const Case cases[] = {
        {"same version", "v2", "v2", std::nullopt, MergeOutcome::Accepted},
        {"older version", "v1", "v2", std::nullopt, MergeOutcome::NeedsMigration},
        {"no version on entry", std::nullopt, "v2", std::nullopt, MergeOutcome::NeedsMigration},
        {"version case differs", "V2", "v2", std::nullopt, MergeOutcome::NeedsMigration},
        {"no current version", "v1", "", std::nullopt, MergeOutcome::Accepted},
        {"edit at the same instant", "v1", "v2", created, MergeOutcome::NeedsMigration},
        {"same instant, other offset", "v2", "v2", created.ToOffset(TimeSpan::FromHours(2)),
         MergeOutcome::Accepted},
        {"later edit wins over version", "v1", "v2", created + TimeSpan(1), MergeOutcome::Superseded},
        // 10:30+02:00 is 08:30 UTC: before the entry.
        {"earlier edit in local time", "v2", "v2",
         DateTimeOffset::FromParts(2026, 5, 4, 10, 30, 0, TimeSpan::FromHours(2)), MergeOutcome::Accepted},
    };
    for (const Case& c : cases) {
        OutboxEntry e;
        e.Id = "x";
        e.CreatedAt = created;
        e.ModelVersion = c.entryVersion;
        // Times compare as instants and the edit must be strictly later to win: 11:00+02:00 equals
        // the entry's 09:00 UTC, so the version decides. Versions compare exactly, case included,
        // and an empty current version accepts the entry.
        EXPECT_EQ(Merge::Classify(&e, c.current, c.newer), c.outcome) << c.name;
    }
    // A null entry is accepted even though the edit time given here would supersede a real one.
    EXPECT_EQ(Merge::Classify(nullptr, "v2", created + TimeSpan(1)), MergeOutcome::Accepted);
}

TEST(Merge, ExplainsEveryOutcome) {
    EXPECT_EQ(Merge::ExplainNo(MergeOutcome::NeedsMigration),
              "Lagret mot en eldre modellversjon — tas med i migreringsrapporten.");
    EXPECT_EQ(Merge::ExplainNo(MergeOutcome::Superseded), "Lagret, men en nyere registrering gjelder.");
    EXPECT_EQ(Merge::ExplainNo(MergeOutcome::Accepted), "Lagret.");
}

}  // namespace
}  // namespace tommerly::core
