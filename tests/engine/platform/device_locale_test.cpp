/*
 * Checks the two halves of finding out how numbers are written: picking a locale name from
 * environment variables, and turning such a name into a tag, a decimal mark and a minus sign. Both
 * are table-driven. The first half returns the name as it was found, encoding suffix included, and
 * the second half accepts that raw form.
 */
#include "engine/platform/device_locale.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tommerly::engine {
namespace {

// The variables are asked in the order LC_ALL, LC_NUMERIC, LANG, and the first non-empty one
// decides. If that one is C or POSIX, with or without an encoding, or if none is set, the fallback
// passed in is returned.
TEST(DeviceLocale, TheEnvironmentNamesTheLocaleAsTheCLibraryReadsIt) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* locale;
    } cases[] = {
        {{}, "nb-NO"},
        {{{"LANG", "en_US.UTF-8"}}, "en_US.UTF-8"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_NUMERIC", "de_DE.UTF-8"}}, "de_DE.UTF-8"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_NUMERIC", "de_DE.UTF-8"}, {"LC_ALL", "sv_SE"}}, "sv_SE"},
        {{{"LC_ALL", ""}, {"LANG", "fr_FR"}}, "fr_FR"},  // an empty value is no value
        {{{"LANG", "C"}}, "nb-NO"},
        {{{"LANG", "POSIX"}}, "nb-NO"},
        {{{"LANG", "C.UTF-8"}}, "nb-NO"},
        // The first one set decides: a C locale there is not passed over for the next variable.
        {{{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, "nb-NO"},
        {{{"LC_NUMERIC", "POSIX"}, {"LANG", "de_DE"}}, "nb-NO"},
    };
    for (const Case& c : cases) {
        // The lookup is passed in, so the process environment is neither read nor changed. Null
        // stands for an unset variable, and a found value points into the case's own map, which
        // outlives the call.
        const std::string got = DeviceLocale::FromEnvironment("nb-NO", [&](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        });
        std::string env;
        for (const auto& [k, v] : c.env)
            env += k + "=" + v + " ";
        EXPECT_EQ(got, c.locale) << env;
    }
}

TEST(DeviceLocale, EachLocaleWritesNumbersItsOwnWay) {
    struct Case {
        const char* locale;
        // The expected tag has the encoding and modifier cut off and the underscore made a hyphen:
        // nn_NO.UTF-8@euro gives nn-NO. A language without a region stays as it is.
        const char* tag;
        const char* mark;
        // Norwegian and Swedish take the true minus sign, U+2212, and the others here the ASCII
        // hyphen. The mark can depend on the region as well: de_DE has a comma, de_CH a point.
        const char* minus;
    } cases[] = {
        {"nb-NO", "nb-NO", ",", "\u2212"},
        {"nb_NO.UTF-8", "nb-NO", ",", "\u2212"},
        {"nn_NO.UTF-8@euro", "nn-NO", ",", "\u2212"},
        {"no_NO", "no-NO", ",", "\u2212"},
        {"en_US.UTF-8", "en-US", ".", "-"},
        {"en", "en", ".", "-"},
        {"de_DE", "de-DE", ",", "-"},
        {"de_CH", "de-CH", ".", "-"},
        {"sv-SE", "sv-SE", ",", "\u2212"},
    };
    for (const Case& c : cases) {
        const auto got = DeviceLocale::Conventions(c.locale);
        ASSERT_TRUE(got) << c.locale;
        EXPECT_EQ(got->Locale, c.tag) << c.locale;
        EXPECT_EQ(got->DecimalMark, c.mark) << c.locale;
        EXPECT_EQ(got->NegativeSign, c.minus) << c.locale;
    }
    // Unknown names give an empty result rather than some default, so the caller has to choose
    // what to fall back on.
    for (const char* unknown : {"", "C", "POSIX", "xx_YY", "zz", "klingon"})
        EXPECT_FALSE(DeviceLocale::Conventions(unknown)) << unknown;
}

}  // namespace
}  // namespace tommerly::engine
