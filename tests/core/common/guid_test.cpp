/*
 * Checks the text, parsing and creation of a Guid, with creation mostly fed from a fixed byte
 * source so that the result is known. Guid::New needs 16 bytes, overwrites the version and variant
 * bits, and throws std::invalid_argument when it gets fewer. The last test uses SecureRandomBytes
 * and the default source instead.
 */
#include "core/common/guid.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "core/common/secure_random.h"

namespace tommerly::core {
namespace {

RandomBytes Fixed(std::vector<uint8_t> bytes) {
    // Ignores the count asked for, which lets a test hand over too few bytes.
    return [bytes](size_t) { return bytes; };
}

TEST(Guid, TextIsThirtyTwoLowercaseHexDigitsInByteOrder) {
    const Guid g(Guid::Bytes{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xFE, 0xDC, 0xBA, 0x98, 0x76,
                             0x54, 0x32, 0x10});
    EXPECT_EQ(g.Text(), "0123456789abcdeffedcba9876543210");
    EXPECT_EQ(Guid::TryParse("0123456789ABCDEFfedcba9876543210"), g);
    for (const char* bad : {"", "0123456789abcdeffedcba987654321", "0123456789abcdeffedcba98765432100",
                            "0123456789abcdef-edcba9876543210", "0123456789abcdegfedcba9876543210"})
        EXPECT_FALSE(Guid::TryParse(bad)) << bad;
}

TEST(Guid, NewMarksVersionFourAndTheStandardVariant) {
    // The 13th digit is forced to 4 and the top two bits of the 17th to binary 10, so zeros there
    // give 8 and ones give b.
    EXPECT_EQ(Guid::New(Fixed(std::vector<uint8_t>(16, 0x00))).Text(), "00000000000040008000000000000000");
    EXPECT_EQ(Guid::New(Fixed(std::vector<uint8_t>(16, 0xFF))).Text(), "ffffffffffff4fffbfffffffffffffff");
}

TEST(Guid, NewRefusesAShortSource) {
    try {
        Guid::New(Fixed(std::vector<uint8_t>(15, 0x11)));
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "a GUID needs 16 random bytes");
    }
    EXPECT_THROW(Guid::New(RandomBytes{}), std::invalid_argument);
}

TEST(SecureRandomBytes, GivesWhatIsAskedAndDiffersBetweenCalls) {
    EXPECT_TRUE(SecureRandomBytes(0).empty());
    EXPECT_EQ(SecureRandomBytes(1000).size(), 1000u);
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i)
        seen.insert(Guid::New().Text());
    EXPECT_EQ(seen.size(), 50u);
}

}  // namespace
}  // namespace tommerly::core
