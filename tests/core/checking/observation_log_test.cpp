/*
 * Tests the log of observations, which keeps what was added and works out which one is current.
 * Add takes an observation for either an element or a scoped question, and the two kinds are
 * looked up apart, by element id through Current and by scope key through CurrentAt. CurrentAll
 * and CurrentScoped list the winners, and the counts are taken from those, so replaced
 * observations do not count. InvalidatedBy sets the observed elements against two model versions,
 * using the same kind of tolerance as Moved and Resized.
 */
#include "core/checking/observation_log.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tommerly::core {
namespace {

// The hour is local to the offset, so At(12, 0, 2) and At(10) are the same instant written in two
// ways.
DateTimeOffset At(int hour, int minute = 0, int offsetHours = 0) {
    return DateTimeOffset::FromParts(2026, 5, 4, hour, minute, 0, TimeSpan::FromHours(offsetHours));
}

std::shared_ptr<Observation> On(int32_t element, Verdict v, DateTimeOffset at) {
    auto o = std::make_shared<Observation>();
    o->ElementId = element;
    o->Verdict = v;
    o->At = at;
    return o;
}

// The element id stays 0 here. It is the scope that makes this a question and not an observation
// of element 0.
std::shared_ptr<Observation> Asked(const char* scope, std::optional<std::string> scopeId,
                                   std::optional<std::string> itemId, Verdict v, DateTimeOffset at) {
    auto o = On(0, v, at);
    o->Scope = scope;
    o->ScopeId = std::move(scopeId);
    o->ItemId = std::move(itemId);
    return o;
}

TEST(ObservationLog, LatestInstantWinsAndTiesGoToTheLaterAdded) {
    struct Case {
        const char* name;
        DateTimeOffset first, second;
        bool secondWins;
    };
    const Case cases[] = {
        {"later first", At(10), At(9), false},
        {"later second", At(9), At(10), true},
        {"same instant", At(10), At(10), true},
        {"same instant, other offset", At(12, 0, 2), At(10), true},
        // 10:00+02:00 is 08:00 UTC, earlier than 09:30+00:00.
        {"offsets", At(10, 0, 2), At(9, 30), true},
        {"offsets reversed", At(9, 30), At(10, 0, 2), false},
    };
    for (const Case& c : cases) {
        ObservationLog log;
        auto a = On(7, Verdict::Godkjent, c.first);
        auto b = On(7, Verdict::Avvik, c.second);
        log.Add(a);
        log.Add(b);
        // This compares shared pointers, so the log must hand back the very object that was added,
        // not an equal copy.
        EXPECT_EQ(log.Current(7), c.secondWins ? b : a) << c.name;
        ASSERT_EQ(log.CurrentAll().size(), 1u) << c.name;
        EXPECT_EQ(log.CurrentAll()[0], log.Current(7)) << c.name;
    }
}

TEST(ObservationLog, AnObjectAddedTwiceKeepsItsFirstPlace) {
    ObservationLog log;
    auto a = On(7, Verdict::Godkjent, At(10));
    auto b = On(7, Verdict::Avvik, At(10));
    log.Add(a);
    log.Add(b);
    // All three additions carry the same instant, so the tie goes by place in the log. Adding the
    // first object again must not move it behind the second, or an old verdict would come back to
    // life.
    log.Add(a);
    EXPECT_EQ(log.Current(7), b);
    EXPECT_EQ(log.CurrentAll()[0], b);
    auto c = On(7, Verdict::None, At(10));
    log.Add(c);
    // The same rule with a newer object in between: the repeated one keeps its second place and
    // still loses to the third.
    log.Add(b);
    EXPECT_EQ(log.Current(7), c);
}

TEST(ObservationLog, CurrentAllKeepsFirstObservedOrderAndCounts) {
    ObservationLog log;
    log.Add(On(5, Verdict::Godkjent, At(8)));
    log.Add(On(3, Verdict::Godkjent, At(9)));
    log.Add(Asked("rom", "r1", "q1", Verdict::Avvik, At(9)));
    log.Add(On(5, Verdict::Avvik, At(10)));
    log.Add(On(9, Verdict::None, At(11)));
    log.Add(On(3, Verdict::None, At(12)));  // a None verdict hides the older approval

    std::vector<int32_t> ids;
    for (const auto& o : log.CurrentAll())
        ids.push_back(o->ElementId);
    // The place in the list is set by the first observation of an element, although the object
    // listed is its latest. Element 5 therefore stays first after its second entry at 10:00.
    EXPECT_EQ(ids, (std::vector<int32_t>{5, 3, 9}));
    EXPECT_EQ(log.CountWith(Verdict::Avvik), 1);
    EXPECT_EQ(log.CountWith(Verdict::Godkjent), 0);
    EXPECT_EQ(log.CountWith(Verdict::None), 2);
    // CountWith looks at elements, while AvvikCount adds scoped questions: element 5 and question
    // q1 make two.
    EXPECT_EQ(log.AvvikCount(), 2);
    EXPECT_EQ(log.Current(0), nullptr);  // the scoped observation has element id 0 but is no element's
}

TEST(ObservationLog, ScopedQuestionsAreApartFromElements) {
    ObservationLog log;
    log.Add(On(0, Verdict::Avvik, At(8)));
    auto q1 = Asked("rom", "r1", "q1", Verdict::Godkjent, At(9));
    auto q1later = Asked("rom", "r1", "q1", Verdict::Avvik, At(10));
    auto noItem = Asked("rom", "r1", std::nullopt, Verdict::Godkjent, At(9));
    auto otherCase = Asked("Rom", "r1", "q1", Verdict::Godkjent, At(11));
    // The later answer goes in first, so the earlier one, added after it, must lose on time and
    // not win on order. The key still takes its place in the list from this first addition.
    log.Add(q1later);
    log.Add(q1);
    log.Add(noItem);
    log.Add(otherCase);

    EXPECT_EQ(log.CurrentAt("rom", "r1", "q1"), q1later);
    // An absent item id and an empty one give the same key, so the question without an item is
    // found by passing an empty text.
    EXPECT_EQ(log.CurrentAt("rom", "r1", ""), noItem);
    EXPECT_EQ(log.CurrentAt("Rom", "r1", "q1"), otherCase);
    EXPECT_EQ(log.CurrentAt("rom", "r2", "q1"), nullptr);
    EXPECT_EQ(log.CurrentAt("", "", ""), nullptr);  // the element observation has no scope key
    EXPECT_EQ(log.CurrentScoped(), (std::vector<ObservationPtr>{q1later, noItem, otherCase}));
    EXPECT_EQ(log.AvvikCount(), 2);
}

// The two parts are joined with a bar that is not escaped, so both observations get the key
// vegg:v1|x|y and the later one answers for both.
TEST(ObservationLog, ScopeKeysCompareAsWholeText) {
    // Different parts, same key text: they are one question.
    ObservationLog log;
    auto a = Asked("vegg", "v1|x", "y", Verdict::Godkjent, At(9));
    auto b = Asked("vegg", "v1", "x|y", Verdict::Avvik, At(10));
    log.Add(a);
    log.Add(b);
    EXPECT_EQ(log.CurrentAt("vegg", "v1|x", "y"), b);
    EXPECT_EQ(log.CurrentScoped().size(), 1u);
}

TEST(ObservationLog, EmptyLogAndMissingObservation) {
    ObservationLog log;
    EXPECT_EQ(log.Current(1), nullptr);
    EXPECT_TRUE(log.CurrentAll().empty());
    EXPECT_TRUE(log.CurrentScoped().empty());
    EXPECT_EQ(log.AvvikCount(), 0);
    try {
        log.Add(nullptr);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "o: the observation is missing");
    }
    // The null is refused before anything is stored, so a failed Add leaves the log as it was.
    EXPECT_TRUE(log.Entries().empty());
}

ElementPtr Placed(int32_t id, std::vector<double> centre,
                  std::optional<std::vector<double>> dims = {{600, 2100}}) {
    auto e = std::make_shared<Element>();
    e->Id = id;
    e->CentreMm = std::move(centre);
    e->DimsMm = std::move(dims);
    return e;
}

// The limit applies to each axis by itself and must be exceeded. A move of 30, -30 and 30 mm is
// about 52 mm in a straight line, yet does not count as moved. Dimensions are compared as far as
// both lists reach, so an empty list differs from nothing, but a list that is absent on one side
// counts as resized.
TEST(ObservationLog, MovedAndResizedUseStrictTolerances) {
    struct Case {
        const char* name;
        std::vector<double> centreB;
        std::optional<std::vector<double>> dimsB;
        bool moved, resized;
    };
    const Case cases[] = {
        {"same", {0, 0, 0}, {{600, 2100}}, false, false},
        {"exactly at tolerance", {30, -30, 30}, {{630, 2070}}, false, false},
        {"just over", {0, 0, 30.5}, {{600, 2130.5}}, true, true},
        {"no centre", {}, {{600, 2100}}, true, false},
        {"short centre", {0, 0}, {{600, 2100}}, true, false},
        {"no dims", {0, 0, 0}, std::nullopt, false, true},
        {"extra dims ignored", {0, 0, 0}, {{600, 2100, 5000}}, false, false},
        {"empty dims", {0, 0, 0}, {{}}, false, false},
    };
    const ElementPtr a = Placed(1, {0, 0, 0});
    for (const Case& c : cases) {
        const ElementPtr b = Placed(1, c.centreB, c.dimsB);
        EXPECT_EQ(ObservationLog::Moved(*a, *b, 30), c.moved) << c.name;
        // Swapping the elements must give the same answer, also when only one of them lacks a
        // centre or dimensions.
        EXPECT_EQ(ObservationLog::Moved(*b, *a, 30), c.moved) << c.name;
        EXPECT_EQ(ObservationLog::Resized(*a, *b, 30), c.resized) << c.name;
        EXPECT_EQ(ObservationLog::Resized(*b, *a, 30), c.resized) << c.name;
    }
}

TEST(ObservationLog, InvalidatedByListsGoneMovedAndResizedOnce) {
    const ElementIndex before({Placed(1, {0, 0, 0}), Placed(2, {0, 0, 0}), Placed(3, {0, 0, 0}),
                               Placed(4, {0, 0, 0}), Placed(5, {0, 0, 0})});
    const ElementIndex after({Placed(1, {31, 0, 0}), Placed(2, {30, 0, 0}),
                              Placed(4, {0, 0, 0}, {{600, 2200}}), Placed(5, {0, 0, 0}),
                              Placed(6, {900, 0, 0})});
    ObservationLog log;
    // Elements 1 and 4 are logged twice but may be listed once. The result follows the order of
    // first observation, hence 4, 3, 1.
    for (int32_t id : {5, 4, 3, 2, 1, 6, 1, 4})
        log.Add(On(id, Verdict::Godkjent, At(9)));
    // 1 moved 31 mm, 2 moved exactly 30, 3 is gone, 4 changed size, 6 was never in the old model.
    EXPECT_EQ(log.InvalidatedBy(before, after, 30), (std::vector<int32_t>{4, 3, 1}));
}

}  // namespace
}  // namespace tommerly::core
