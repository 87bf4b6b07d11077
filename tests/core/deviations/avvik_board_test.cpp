#include "core/deviations/avvik_board.h"

#include <gtest/gtest.h>

namespace tommerly::core {
namespace {

DateTimeOffset Day(int day) {
    return DateTimeOffset::FromParts(2026, 5, day, 12, 0, 0, TimeSpan::FromHours(2));
}

// Leaves the history empty, so the deviation starts open and without an owner; callers add the
// state they need.
AvvikPtr Raise(const char* id) {
    auto a = std::make_shared<Avvik>();
    a->Id = id;
    a->RaisedBy = "Kari";
    a->RaisedAt = Day(1);
    return a;
}

std::vector<std::string> Ids(const std::vector<AvvikPtr>& list) {
    std::vector<std::string> out;
    for (const auto& a : list)
        out.push_back(a->Id);
    return out;
}

class AvvikBoardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A1 open, nobody on it; A2 Ola's, overdue on day 6; A3 ola's, fixed, due day 10; A4 Ola's, closed.
        board.Add(Raise("A1"));
        auto a2 = Raise("A2");
        a2->Assign("Ola", Day(5), "Per", Day(2));
        board.Add(a2);
        auto a3 = Raise("A3");
        a3->Assign("ola", Day(10), "Per", Day(2));
        a3->MarkFixed("ola", Day(3), "ok");
        board.Add(a3);
        auto a4 = Raise("A4");
        a4->Assign("Ola", Day(3), "Per", Day(2));
        // A4 was due on day 3, so its absence from the overdue lists comes from being closed and
        // not from its date.
        a4->Close(AvvikStatus::Akseptert, std::nullopt, "Per", Day(2), "Innenfor krav");
        board.Add(a4);
        // A null is ignored, which is why All() is expected to hold four entries after five calls.
        board.Add(nullptr);
    }
    AvvikBoard board;
};

TEST_F(AvvikBoardTest, AnswersInBoardOrder) {
    EXPECT_EQ(board.All().size(), 4u);
    EXPECT_EQ(Ids(board.Open()), (std::vector<std::string>{"A1", "A2", "A3"}));
    EXPECT_EQ(Ids(board.Orphaned()), (std::vector<std::string>{"A1"}));
    EXPECT_EQ(Ids(board.Overdue(Day(6))), (std::vector<std::string>{"A2"}));
    // Due days 5 and 10 have both passed. A3 is fixed but not closed, so it still counts.
    EXPECT_EQ(Ids(board.Overdue(Day(11))), (std::vector<std::string>{"A2", "A3"}));
    EXPECT_EQ(Ids(board.For("OLA")), (std::vector<std::string>{"A2", "A3"}));
    EXPECT_TRUE(board.For("Nils").empty());
}

TEST_F(AvvikBoardTest, SummaryNamesOnlyWhatIsThere) {
    EXPECT_EQ(board.SummaryNo(Day(11)), "3 åpne avvik, 1 uten ansvarlig, 2 over frist.");
    EXPECT_EQ(board.SummaryNo(Day(4)), "3 åpne avvik, 1 uten ansvarlig.");

    AvvikBoard owned;
    for (const char* id : {"B1", "B2"}) {
        auto a = Raise(id);
        a->Assign("Ola", Day(20), "Per", Day(2));
        owned.Add(a);
    }
    EXPECT_EQ(owned.SummaryNo(Day(4)), "2 åpne avvik.");
    EXPECT_EQ(owned.SummaryNo(Day(21)), "2 åpne avvik, 2 over frist.");
    EXPECT_EQ(AvvikBoard().SummaryNo(Day(4)), "Ingen åpne avvik.");

    AvvikBoard one;
    one.Add(Raise("C1"));
    EXPECT_EQ(one.SummaryNo(Day(4)), "1 åpent avvik, 1 uten ansvarlig.");
}

TEST(AvvikBoardCount, TheWordTakesTheNumberOfTheCount) {
    const struct {
        size_t open;
        const char* text;
    } cases[] = {{0, "0 åpne avvik"}, {1, "1 åpent avvik"}, {2, "2 åpne avvik"}, {21, "21 åpne avvik"}};
    for (const auto& c : cases)
        EXPECT_EQ(AvvikBoard::OpenCountNo(c.open), c.text) << "open = " << c.open;
}

TEST_F(AvvikBoardTest, SeesChangesMadeAfterAdding) {
    board.All()[0]->Assign("Nils", Day(9), "Per", Day(4));
    EXPECT_TRUE(board.Orphaned().empty());
    EXPECT_EQ(Ids(board.For("nils")), (std::vector<std::string>{"A1"}));
}

// Ids count from A001 in three digits at least, and follow the board's length.
TEST(AvvikBoardIds, NumberedFromOneInThreeDigits) {
    EXPECT_EQ(AvvikBoard::IdFor(1), "A001");
    EXPECT_EQ(AvvikBoard::IdFor(10), "A010");
    EXPECT_EQ(AvvikBoard::IdFor(1000), "A1000");
    AvvikBoard board;
    EXPECT_EQ(board.NextId(), "A001");
    board.Add(std::make_shared<Avvik>());
    board.Add(std::make_shared<Avvik>());
    EXPECT_EQ(board.NextId(), "A003");
}

}  // namespace
}  // namespace tommerly::core
