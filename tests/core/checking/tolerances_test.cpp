/*
 * Pins the tolerance table row by row, with its order, texts and numbers, and the lookup by key.
 * Rows without a reference length are flat tolerances, and the others hold over the length given.
 * Lookup matches the whole key exactly, with no trimming or case folding.
 */
#include "core/checking/tolerances.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tommerly::core {
namespace {

TEST(Tolerances, TableHoldsEveryRowInOrder) {
    struct Row {
        const char* key;
        const char* label;
        double plusMinus;
        std::optional<double> over;
        const char* how;
        bool app;
    };
    const std::vector<Row> expected{
        {"opening", "Vindus-/døråpning", 5, std::nullopt, "Mål lysåpning mot modulmål", true},
        {"lodd", "Vegg i lodd", 10, 3000, "Laser eller 2 m rettholt med libelle", false},
        {"vater", "Vegg i vater", 5, 3000, "Laser eller vater", false},
        {"planhet", "Planhet vegg", 5, 2000, "Rettholt", false},
        {"cc", "Stenderavstand c/c 600", 10, std::nullopt, "Målebånd", false},
        {"vinkel", "Hjørne 90°", 3, 1000, "3-4-5 eller diagonalmål", false},
        {"hoyde", "Høydeavvik bjelkelag", 8, 4000, "Laser eller snor", false},
    };
    const auto& table = Tolerances::U2();
    // A wrong size must stop the test here, because the loop indexes the table by the expected
    // rows.
    ASSERT_EQ(table.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Row& r = expected[i];
        const Tol& t = table[i];
        EXPECT_EQ(t.Key, r.key) << "row " << i;
        EXPECT_EQ(t.LabelNo, r.label) << r.key;
        EXPECT_EQ(t.PlusMinusMm, r.plusMinus) << r.key;
        EXPECT_EQ(t.OverMm, r.over) << r.key;
        EXPECT_EQ(t.HowNo, r.how) << r.key;
        EXPECT_EQ(t.AppCanAdjudicate, r.app) << r.key;
        // Get must return the address of the row inside the table, not of a copy, so the pointer
        // outlives the call.
        EXPECT_EQ(Tolerances::Get(r.key), &t) << r.key;
    }
}

TEST(Tolerances, LookupIsExact) {
    // A key that matches no row gives null, which Check::Evaluate accepts and grades as Unknown.
    for (const char* key : {"wall", "", "Lodd", "opening "})
        EXPECT_EQ(Tolerances::Get(key), nullptr) << "'" << key << "'";
}

}  // namespace
}  // namespace tommerly::core
