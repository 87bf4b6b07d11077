/*
 * Checks the text table and the placeholder formatter beneath it. A lookup goes from the language
 * in use to Norwegian and at last to the key itself, so it always yields some text unless the key
 * is empty. Tables and current language are static state shared by all callers, which is why the
 * fixture resets them around each test. The formatter reports a bad format as no value, and in
 * that case the lookup returns the text with its placeholders still in it.
 */
#include "core/strings/strings.h"

#include <gtest/gtest.h>

#include "core/common/device_culture.h"
#include "core/strings/composite_format.h"

namespace tommerly::core {
namespace {

class StringsTest : public ::testing::Test {
  protected:
    void SetUp() override { Strings::Reset(); }
    // Resetting afterwards as well keeps loaded languages from reaching tests that don't use this
    // fixture.
    void TearDown() override { Strings::Reset(); }
};

TEST_F(StringsTest, HoldsTheNorwegianTableInOrder) {
    const auto keys = Strings::Keys();
    ASSERT_EQ(keys.size(), 29u);
    EXPECT_EQ(keys.front(), "place.scan");
    EXPECT_EQ(keys[6], "place.confidence");
    EXPECT_EQ(keys[16], "check.tolerance");
    EXPECT_EQ(keys.back(), "sales.not_binding");
    EXPECT_EQ(Strings::Current(), "nb");
    EXPECT_EQ(Strings::Get("place.two_points"), "Marker to punkter \u2014 helst i hver sin ende av bygget");
    EXPECT_EQ(Strings::Get("check.tolerance"), "Toleranse \u00B1{0} mm \u00B7 {1}");
    EXPECT_EQ(Strings::Get("sales.not_binding"), "Uforpliktende estimat \u2014 ikke et bindende tilbud");
    EXPECT_EQ(Strings::Languages(), (std::vector<std::string>{"nb"}));
}

TEST_F(StringsTest, FallsBackToNorwegianThenToTheKey) {
    // A language can be chosen before any text is loaded for it; lookups then fall through to
    // "nb".
    Strings::Use("EN");
    EXPECT_EQ(Strings::Current(), "en");
    EXPECT_EQ(Strings::Get("check.avvik"), "Avvik");
    EXPECT_EQ(Strings::Get("no.such.key"), "no.such.key");
    EXPECT_EQ(Strings::Get(""), "");
    // The code is lower-cased on loading too, so these texts land in the "en" already in use.
    Strings::Load("En", {{"check.avvik", "Deviation"}});
    EXPECT_EQ(Strings::Get("check.avvik"), "Deviation");
    EXPECT_EQ(Strings::Get("check.godkjent"), "Godkjent");
    // A blank code, like a null one, goes back to "nb" and is not stored as a language.
    Strings::Use("  ");
    EXPECT_EQ(Strings::Current(), "nb");
    EXPECT_EQ(Strings::Get("check.avvik"), "Avvik");
    Strings::Use(std::nullopt);
    EXPECT_EQ(Strings::Current(), "nb");
    // Language codes compare exactly once lower-cased.
    Strings::Use("ÆN");
    EXPECT_EQ(Strings::Current(), "æn");
}

TEST_F(StringsTest, FormatsPlaceholdersOrGivesTheTextUnformatted) {
    EXPECT_EQ(Strings::Get("sync.pending", {3}), "Ikke sendt: 3");
    EXPECT_EQ(Strings::Get("place.advanced", {"surplus"}), "Avansert");
    EXPECT_EQ(Strings::Get("check.tolerance", {5, "Laser"}), "Toleranse \u00B15 mm \u00B7 Laser");
    // One argument for two placeholders: the whole text stays unformatted, so {0} is not filled in
    // alone.
    EXPECT_EQ(Strings::Get("check.tolerance", {5}), "Toleranse \u00B1{0} mm \u00B7 {1}");
    EXPECT_EQ(Strings::Get("sync.pending", {}), "Ikke sendt: {0}");
    // Sets a decimal comma and the minus sign U+2212, so 12.5 is written as 12,5.
    DeviceCulture::Set(",", "\u2212");
    EXPECT_EQ(Strings::Get("place.confidence", {12.5}), "Usikkerhet ca. \u00B112,5 mm");
    // The fixture resets only Strings, so the culture must be put back here.
    DeviceCulture::Reset();
}

TEST_F(StringsTest, LanguagesKeysAndMissingAreCopiesInTableOrder) {
    Strings::Load("En", {{"check.avvik", "Deviation"}});
    Strings::Load("de", {{"check.avvik", "Abweichung"}, {"check.godkjent", "Genehmigt"}});
    // A second load of a language adds to its table and leaves its place in the list unchanged.
    // English now has two of the 29 keys, which leaves 27 missing.
    Strings::Load("EN", {{"check.godkjent", "Approved"}});
    Strings::Load("", {{"check.avvik", "ignored"}});
    Strings::Load(" ", {{"check.avvik", "ignored"}});
    EXPECT_EQ(Strings::Languages(), (std::vector<std::string>{"nb", "en", "de"}));
    const auto missing = Strings::Missing("en");
    ASSERT_EQ(missing.size(), 27u);
    EXPECT_EQ(missing.front(), "place.scan");
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "check.avvik"), 0);
    EXPECT_EQ(Strings::Missing("En").size(), 27u);
    // An unknown language lacks every key, and so does a null one.
    EXPECT_EQ(Strings::Missing("fr"), Strings::Keys());
    EXPECT_EQ(Strings::Missing(std::nullopt).size(), 29u);
    EXPECT_TRUE(Strings::Missing("nb").empty());
    // A key new to "nb" joins its key order at the end.
    Strings::Load("nb", {{"check.extra", "Ekstra"}});
    EXPECT_EQ(Strings::Keys().back(), "check.extra");
    auto keys = Strings::Keys();
    // Emptying the returned list must not touch the table, which holds 29 + 1 keys by now.
    keys.clear();
    EXPECT_EQ(Strings::Keys().size(), 30u);
}

TEST_F(StringsTest, AfterLoadingOneEnglishTextTheOther28AreMissing) {
    Strings::Load("En", {{"place.scan", "Scan the sole plate"}});
    EXPECT_EQ(Strings::Languages(), (std::vector<std::string>{"nb", "en"}));
    const auto missing = Strings::Missing("en");
    ASSERT_EQ(missing.size(), 28u);
    EXPECT_EQ(missing.front(), "place.two_points");
    EXPECT_EQ(Strings::Missing("xx").size(), 29u);
}

TEST(CompositeFormat, HandlesBracesAlignmentAndBadFormats) {
    const FormatArg args[] = {"ab", 42};
    struct Case {
        const char* format;
        std::optional<std::string> out;
    };
    // A positive width pads on the left and a negative one on the right. A space is accepted after
    // the index but not before it, and an index without an argument makes the whole format fail.
    const Case cases[] = {
        {"{0}-{1}", "ab-42"},   {"{{0}} {0}", "{0} ab"}, {"[{0,4}]", "[  ab]"}, {"[{0,-4}]", "[ab  ]"},
        {"[{1:0.#}]", "[42]"},  {"{ 0}", std::nullopt},  {"{0 }", "ab"},        {"{2}", std::nullopt},
        {"{0", std::nullopt},   {"0}", std::nullopt},    {"{}", std::nullopt},  {"{-1}", std::nullopt},
        {"{0,}", std::nullopt}, {"plain", "plain"},      {"ø {1}", "ø 42"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompositeFormat::Apply(c.format, args), c.out) << c.format;
    // "ø" is two bytes in UTF-8 but one UTF-16 unit, so two spaces are added; counting bytes would
    // add one.
    EXPECT_EQ(CompositeFormat::Apply("[{0,3}]", std::vector<FormatArg>{"ø"}),
              "[  ø]");  // width in UTF-16 units
}

}  // namespace
}  // namespace tommerly::core
