/*
 * Checks lookup of building elements by id and kind, the sizes read from their specifications, and
 * the comparison of stated with measured sizes. Small factory functions build elements with just
 * the parts a case needs. The index is filled once through its constructor, which refuses bad
 * lists, so the queries can rely on unique ids. Missing optional data is normal and leads to no
 * value, zero or a skipped element, while a measurement with too few numbers is an error.
 */
#include "core/model/element_index.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tommerly::core {
namespace {

ElementPtr Make(int id, std::string kind, std::optional<std::vector<double>> dims = std::nullopt,
                std::optional<Spec> spec = std::nullopt) {
    auto e = std::make_shared<Element>();
    e->Id = id;
    e->Kind = std::move(kind);
    e->DimsMm = std::move(dims);
    e->Spec = std::move(spec);
    return e;
}

// A missing size array and an empty one are different inputs, which is why size is optional here
// and the tests use both.
Spec Sized(std::optional<std::vector<double>> size, std::optional<double> length = std::nullopt,
           std::optional<double> height = std::nullopt) {
    Spec s;
    s.Size = std::move(size);
    s.Length = length;
    s.Height = height;
    return s;
}

TEST(ElementIndex, LooksUpByIdAndKind) {
    ElementIndex index({Make(3, "wall"), Make(1, "opening"), Make(7, "wall")});
    ASSERT_EQ(index.All().size(), 3u);
    // All() keeps the order given and does not sort by id; otherwise 1 would come first.
    EXPECT_EQ(index.All()[0]->Id, 3);
    EXPECT_EQ(index.ById(1)->Kind, "opening");
    // An unknown id gives null, so callers must check before using the result.
    EXPECT_EQ(index.ById(2), nullptr);

    std::vector<int> walls;
    for (const auto& e : index.OfKind("wall"))
        walls.push_back(e->Id);
    EXPECT_EQ(walls, (std::vector<int>{3, 7}));
    EXPECT_EQ(index.OfKind("").Count(), 3u);
    EXPECT_EQ(index.OfKind().Count(), 3u);
    EXPECT_EQ(index.OfKind("Wall").Count(), 0u);
    // Kinds are sorted and each is named once, though two walls were added and a wall came first.
    EXPECT_EQ(index.Kinds(), (std::vector<std::string>{"opening", "wall"}));
}

TEST(ElementIndex, RefusesDuplicateIdsAndMissingElements) {
    EXPECT_THROW(ElementIndex({Make(1, "wall"), Make(1, "roof")}), std::invalid_argument);
    EXPECT_THROW(ElementIndex({Make(1, "wall"), nullptr}), std::invalid_argument);
    EXPECT_NO_THROW(ElementIndex({}));
}

TEST(ElementIndex, SpecifiedSizesFallBackToLengthAndHeight) {
    struct Case {
        const char* what;
        std::optional<Spec> spec;
        std::optional<double> width, height;
    };
    // A size array with one number gives the width and leaves the height to Height. An empty array
    // gives neither, so the width comes from Length. With two numbers, both Length and Height are
    // ignored.
    const Case cases[] = {
        {"no spec", std::nullopt, std::nullopt, std::nullopt},
        {"size [900] height 2100", Sized(std::vector<double>{900}, std::nullopt, 2100), 900, 2100},
        {"size [] length 1200", Sized(std::vector<double>{}, 1200), 1200, std::nullopt},
        {"no size, length and height", Sized(std::nullopt, 4000, 2400), 4000, 2400},
        {"size wins over length", Sized(std::vector<double>{1190, 1190}, 5000, 2400), 1190, 1190},
    };
    for (const auto& c : cases) {
        // Kept in a variable so that the raw pointers passed below stay valid for both calls.
        const auto e = Make(1, "opening", std::nullopt, c.spec);
        EXPECT_EQ(ElementIndex::SpecifiedWidthMm(e.get()), c.width) << c.what;
        EXPECT_EQ(ElementIndex::SpecifiedHeightMm(e.get()), c.height) << c.what;
    }
    EXPECT_EQ(ElementIndex::SpecifiedWidthMm(nullptr), std::nullopt);
}

TEST(ElementIndex, MeasuredLongest) {
    EXPECT_EQ(ElementIndex::MeasuredLongestMm(Make(1, "x").get()), 0);
    EXPECT_EQ(ElementIndex::MeasuredLongestMm(Make(1, "x", std::vector<double>{}).get()), 0);
    // The longest of all the numbers is wanted, wherever it stands; here it is in the middle.
    EXPECT_EQ(ElementIndex::MeasuredLongestMm(Make(1, "x", std::vector<double>{48, 2400, 198}).get()), 2400);
    EXPECT_EQ(ElementIndex::MeasuredLongestMm(nullptr), 0);
}

TEST(ElementIndex, SelfCheckIgnoresOrientationAndCountsWithinTolerance) {
    const std::vector<double> size{600, 2100};
    // Sizes are compared smaller with smaller and larger with larger. For element 1 that is 600.2
    // with 600 and 2100.4 with 2100, both within 1 mm. Comparing by position would be off by about
    // 1500 mm.
    ElementIndex index({
        Make(1, "opening", std::vector<double>{2100.4, 600.2, 150}, Sized(size)),  // agrees, turned
        Make(2, "opening", std::vector<double>{601.0, 2100, 90}, Sized(size)),     // exactly 1.0 mm: agrees
        Make(3, "opening", std::vector<double>{601.5, 2100, 90}, Sized(size)),     // 1.5 mm: does not
        Make(4, "opening", std::vector<double>{5, 5},
             Sized(std::nullopt, 600, 2100)),           // no size array: skipped
        Make(5, "opening", std::nullopt, Sized(size)),  // no dims: skipped
        Make(6, "wall", std::vector<double>{1, 2}),     // no spec: skipped
    });
    const auto r = index.SelfCheck(1);
    // Elements 1 to 3 have both a size array and measurements. The rest are left out of the count
    // and do not count as disagreeing.
    EXPECT_EQ(r.Stated, 3);
    EXPECT_EQ(r.Agreeing, 2);
    // Worst covers the element outside the tolerance too: 601.5 against 600. A small margin allows
    // for floating-point rounding.
    EXPECT_NEAR(r.Worst, 1.5, 1e-9);

    EXPECT_EQ(ElementIndex({}).SelfCheck(1).Stated, 0);
    // One measurement cannot be set against two stated numbers. Having too few throws, whereas
    // having none, as in element 5, is skipped.
    ElementIndex tooFew({Make(1, "opening", std::vector<double>{600}, Sized(size))});
    EXPECT_THROW(tooFew.SelfCheck(1), std::invalid_argument);
}

}  // namespace
}  // namespace tommerly::core
