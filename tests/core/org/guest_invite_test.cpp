/*
 * Follows a guest invitation from random bytes to a visit. InviteCode turns 16 bytes into a
 * 26-symbol code and tidies what people type; GuestInvite issues that code for one firm's show
 * house and redeems it once, handing back a guest Principal that Access then judges. Redemption
 * changes the invite only when it succeeds, so the tests read RedeemedAt after refusals as well.
 * Byte sources and instants are fixed wherever an exact result is expected.
 */
#include "core/org/guest_invite.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "core/org/access.h"
#include "core/org/invite_code.h"

namespace tommerly::core {
namespace {

const DateTimeOffset Now = DateTimeOffset::FromParts(2026, 5, 4, 12, 0, 0, TimeSpan::FromHours(2));

// Ignores the number of bytes asked for and returns all it was given, which lets tests play a
// source that delivers too few or too many. The bytes are copied into the lambda, so it outlives
// the argument.
RandomBytes Fixed(std::vector<uint8_t> bytes) {
    return [bytes](size_t) { return bytes; };
}

// Each symbol carries 5 bits, so 128 bits need 26 symbols, which hold 130; the last two bits are
// zero. With all bits set, 25 symbols are 31, "Z", and the last is 11100, or 28, "W".
TEST(InviteCode, EncodesSixteenBytesMostSignificantBitFirst) {
    EXPECT_EQ(InviteCode::New(Fixed(std::vector<uint8_t>(16, 0x00))), std::string(26, '0'));
    EXPECT_EQ(InviteCode::New(Fixed(std::vector<uint8_t>(16, 0xFF))), std::string(25, 'Z') + "W");
    // 0x84 0x21 ... = 10000 10000 10000 ...: every symbol 16, "G"; the last holds 100 and two zero bits.
    std::vector<uint8_t> pattern;
    // Five bytes are 40 bits, exactly eight symbols, so repeating them every fifth byte keeps the
    // pattern aligned.
    for (int i = 0; i < 16; ++i)
        pattern.push_back(std::vector<uint8_t>{0x84, 0x21, 0x08, 0x42, 0x10}[i % 5]);
    EXPECT_EQ(InviteCode::New(Fixed(pattern)), std::string(25, 'G') + "G");
    std::vector<uint8_t> first(16, 0);
    first[0] = 0x08;  // 00001 000...
    EXPECT_EQ(InviteCode::New(Fixed(first)), "1" + std::string(25, '0'));
    // Extra bytes are not used.
    std::vector<uint8_t> longer(20, 0xFF);
    EXPECT_EQ(InviteCode::New(Fixed(longer)), std::string(25, 'Z') + "W");
}

TEST(InviteCode, RefusesAShortSource) {
    // 15 is the largest length that is still too short. ADD_FAILURE does not leave the test, so
    // both lengths are tried.
    for (size_t n : {0, 15}) {
        try {
            InviteCode::New(Fixed(std::vector<uint8_t>(n, 1)));
            ADD_FAILURE() << n;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "an invite code needs 16 random bytes");
        }
    }
    // A source that cannot be called at all must be reported in the same way as one that gives too
    // little.
    EXPECT_THROW(InviteCode::New(RandomBytes{}), std::invalid_argument);
}

TEST(InviteCode, SecureCodesAreFreshAndInTheAlphabet) {
    EXPECT_EQ(InviteCode::Secure(16).size(), 16u);
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string code = InviteCode::New();
        // Must stop the test on a wrong length, because code[25] is read below.
        ASSERT_EQ(code.size(), 26u);
        for (char c : code)
            ASSERT_NE(InviteCode::Alphabet.find(c), std::string_view::npos) << code;
        // The last symbol ends in the two zero bits past the 128th.
        EXPECT_EQ(InviteCode::Alphabet.find(code[25]) % 4, 0u) << code;
        seen.insert(code);
    }
    // A set drops duplicates, so a single repeated code would make it smaller than 100.
    EXPECT_EQ(seen.size(), 100u);
}

TEST(InviteCode, NormaliseAndGroup) {
    struct Case {
        const char* typed;
        const char* normal;
    };
    const Case cases[] = {
        {"", ""},       {"abcd-efgh_jk mn", "ABCDEFGHJKMN"}, {"oil0", "0110"}, {"  O-I-L  ", "011"},
        {"u!ø", "U!Ø"},  // kept, so it will not match
        {"\t1", "\t1"},  // only the space character is dropped
    };
    for (const Case& c : cases)
        EXPECT_EQ(InviteCode::Normalise(c.typed), c.normal) << c.typed;

    const std::string code = InviteCode::New(Fixed(std::vector<uint8_t>(16, 0xAB)));
    const std::string grouped = InviteCode::Grouped(code);
    // 26 symbols make six groups of four and one of two, with six hyphens between them: 26 + 6 =
    // 32. The last group therefore starts at position 30.
    EXPECT_EQ(grouped.size(), 32u);
    EXPECT_EQ(grouped.substr(0, 10), code.substr(0, 4) + "-" + code.substr(4, 4) + "-");
    EXPECT_EQ(grouped.substr(30), code.substr(24));
    // Grouping is for display only, and normalising must give back the stored code.
    EXPECT_EQ(InviteCode::Normalise(grouped), code);
    EXPECT_EQ(InviteCode::Grouped(""), "");
    EXPECT_EQ(InviteCode::Grouped("abcdefghj"), "ABCD-EFGH-J");
    // Each of these letters takes two bytes in UTF-8, so groups have to be counted in characters;
    // counting bytes would put a hyphen after two letters.
    EXPECT_EQ(InviteCode::Grouped("ææææææ"), "ÆÆÆÆ-ÆÆ");
}

KontoPtr Account(const char* id, Role role, std::optional<std::string> firma = "F") {
    auto k = std::make_shared<Konto>();
    k->Id = id;
    k->Rolle = role;
    k->FirmaId = std::move(firma);
    return k;
}

// The two other houses each differ from house in one part of its identity, the id or the firm, so
// a check that ignores either part is caught.
class Invites : public ::testing::Test {
  protected:
    Showcase house{"H1", "F", "Visningshus", "Storgata 1", false, "sha", std::nullopt};
    Showcase sameFirmOtherHouse{"H2", "F", "", "", false, "", std::nullopt};
    Showcase sameIdOtherFirm{"H1", "G", "", "", false, "", std::nullopt};
    PrincipalPtr leader = Principal::For(Account("pl", Role::Prosjektleder));
};

// Issuing takes a role that may invite guests and a house owned by the issuer's own firm.
// Otherwise IssueFor returns an empty result, and it does the same for a missing house or issuer.
TEST_F(Invites, OnlyInvitingStaffOfTheOwningFirmIssue) {
    const auto invite = GuestInvite::IssueFor(leader, &house, Now);
    ASSERT_TRUE(invite);
    EXPECT_EQ(invite->Token.size(), 26u);
    EXPECT_EQ(invite->BusinessId, "F");
    EXPECT_EQ(invite->ShowcaseId, "H1");
    EXPECT_EQ(invite->IssuedAt, Now);
    EXPECT_EQ(invite->ExpiresAt - invite->IssuedAt, TimeSpan::FromDays(7));
    EXPECT_FALSE(invite->RedeemedAt);
    EXPECT_NE(GuestInvite::IssueFor(leader, &house, Now)->Token, invite->Token);

    // Both the token and the lifetime can be given, replacing the random code and the seven days.
    const auto custom = GuestInvite::IssueFor(Principal::For(Account("f", Role::Business)), &house, Now,
                                              "ABCD", TimeSpan::FromHours(2));
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->Token, "ABCD");
    EXPECT_EQ(custom->ExpiresAt, Now + TimeSpan::FromHours(2));

    EXPECT_FALSE(GuestInvite::IssueFor(Principal::For(Account("w", Role::Arbeider)), &house, Now));
    EXPECT_FALSE(GuestInvite::IssueFor(Principal::For(Account("p", Role::Privat)), &house, Now));
    EXPECT_FALSE(GuestInvite::IssueFor(Principal::For(Account("pl", Role::Prosjektleder, "G")), &house, Now));
    EXPECT_FALSE(GuestInvite::IssueFor(leader, nullptr, Now));
    EXPECT_FALSE(GuestInvite::IssueFor(nullptr, &house, Now));
}

// Walks one invite through its refusals before redeeming it, so it also shows that failed attempts
// do not use it up.
TEST_F(Invites, TypedCodesRedeemOnceForTheirHouse) {
    // The first two bytes are 00001000 00000000, so the first symbols are 00001 and 00000: "1" and
    // "0".
    const std::string code = InviteCode::New(Fixed(
        {0x08, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
    // Both 0 and 1 occur, so the O-for-0 and L-for-1 spellings below are tested.
    ASSERT_EQ(code.substr(0, 2), "10");
    GuestInvite invite = GuestInvite::Issue(code, "F", "H1", Now);
    std::string sloppy;
    // Spells the code as a person might: lower case, letters for the digits 0 and 1, and spaces
    // for hyphens.
    for (char c : InviteCode::Grouped(code))
        sloppy += c == '0' ? 'o' : c == '1' ? 'l' : c == '-' ? ' ' : static_cast<char>(std::tolower(c));

    // A code that does not match is Unknown even at the right house; the house is judged only for
    // a matching code.
    EXPECT_EQ(invite.Redeem(code + "X", &house, Now).Result, GuestInvite::RedeemResult::Unknown);
    EXPECT_EQ(invite.Redeem(sloppy, &sameFirmOtherHouse, Now).Result, GuestInvite::RedeemResult::WrongHouse);
    EXPECT_EQ(invite.Redeem(sloppy, &sameIdOtherFirm, Now).Result, GuestInvite::RedeemResult::WrongHouse);
    EXPECT_EQ(invite.Redeem(sloppy, nullptr, Now).Result, GuestInvite::RedeemResult::WrongHouse);
    EXPECT_FALSE(invite.RedeemedAt);

    const auto at = Now + TimeSpan::FromHours(1);
    const auto ok = invite.Redeem(sloppy, &house, at);
    ASSERT_EQ(ok.Result, GuestInvite::RedeemResult::Ok);
    EXPECT_EQ(invite.RedeemedAt, at);
    ASSERT_TRUE(ok.Guest);
    // The guest's id is built from the stored code, not from the spelling that was typed.
    EXPECT_EQ(ok.Guest->UserId(), "guest:" + code);
    // The visit lasts eight hours from the moment of redemption, whatever time is left on the
    // invite.
    EXPECT_EQ(ok.Guest->ExpiresAt(), at + TimeSpan::FromHours(8));
    EXPECT_TRUE(Access::InShowcase(ok.Guest, &house, at));
    EXPECT_FALSE(Access::InShowcase(ok.Guest, &sameFirmOtherHouse, at));

    const auto again = invite.Redeem(code, &house, at);
    EXPECT_EQ(again.Result, GuestInvite::RedeemResult::AlreadyUsed);
    EXPECT_EQ(again.Guest, nullptr);
    // Used and expired: used is told first.
    EXPECT_EQ(invite.Redeem(code, &house, invite.ExpiresAt).Result, GuestInvite::RedeemResult::AlreadyUsed);
    // Later attempts must not move the time of the first redemption.
    EXPECT_EQ(invite.RedeemedAt, at);
}

// At ExpiresAt the invite is too late, and TimeSpan(1) earlier it still works. The expired
// attempts come first and leave it unused, which is why the last one can succeed.
TEST_F(Invites, ExpiryIsExclusive) {
    GuestInvite invite = GuestInvite::Issue("ABCD", "F", "H1", Now);
    EXPECT_EQ(invite.Redeem("abcd", &house, invite.ExpiresAt).Result, GuestInvite::RedeemResult::Expired);
    // The same instant at another offset is just as late.
    EXPECT_EQ(invite.Redeem("ABCD", invite.ExpiresAt.ToOffset(TimeSpan::FromHours(-5))).Result,
              GuestInvite::RedeemResult::Expired);
    EXPECT_FALSE(invite.RedeemedAt);
    EXPECT_EQ(invite.Redeem("abcd", &house, invite.ExpiresAt - TimeSpan(1)).Result,
              GuestInvite::RedeemResult::Ok);
}

// A redemption that cannot give the guest a visit uses nothing up: the invite stays as it was and can
// still be redeemed.
TEST_F(Invites, AFailedRedemptionLeavesTheInviteUnused) {
    // Four hours before the last representable instant, so adding the eight-hour visit overflows.
    const DateTimeOffset lastHours = DateTimeOffset::MaxValue() - TimeSpan::FromHours(4);
    // Issued a day before lastHours with a lifetime of 25 hours, the invite expires one hour after
    // it. It is thus still valid there, and only the visit's end fails.
    GuestInvite invite = GuestInvite::Issue("ABCD", "F", "H1", lastHours - TimeSpan::FromDays(1),
                                            TimeSpan::FromDays(1) + TimeSpan::FromHours(1));
    ASSERT_LT(lastHours, invite.ExpiresAt);
    // Eight hours past this instant lie beyond the calendar.
    EXPECT_THROW(invite.Redeem("abcd", &house, lastHours), std::out_of_range);
    EXPECT_FALSE(invite.RedeemedAt);
    // The overload without a house must keep the same promise: work out the visit before marking
    // the invite as used.
    EXPECT_THROW(invite.Redeem(std::string_view("ABCD"), lastHours), std::out_of_range);
    EXPECT_FALSE(invite.RedeemedAt);

    // Sixteen hours before the end of the calendar, so the eight hours fit, and still after the
    // invite was issued.
    const DateTimeOffset earlier = lastHours - TimeSpan::FromHours(12);
    const auto ok = invite.Redeem("abcd", &house, earlier);
    ASSERT_EQ(ok.Result, GuestInvite::RedeemResult::Ok);
    EXPECT_EQ(invite.RedeemedAt, earlier);
}

TEST_F(Invites, ExactTokenAndBlankCodes) {
    GuestInvite invite = GuestInvite::Issue("ABCD", "F", "H1", Now);
    // The overload without a house compares the token as it stands, so lower case is Unknown here
    // although the other overload accepts it.
    EXPECT_EQ(invite.Redeem(std::string_view("abcd"), Now).Result, GuestInvite::RedeemResult::Unknown);
    GuestInvite blank = GuestInvite::Issue("", "F", "H1", Now);
    EXPECT_EQ(blank.Redeem("", &house, Now).Result, GuestInvite::RedeemResult::Unknown);
    // Normalise drops both spaces and hyphens, so this input shrinks to the blank code of the
    // invite. It must still not redeem.
    EXPECT_EQ(blank.Redeem(" - ", &house, Now).Result, GuestInvite::RedeemResult::Unknown);
    EXPECT_EQ(invite.Redeem(std::string_view("ABCD"), Now).Result, GuestInvite::RedeemResult::Ok);
}

}  // namespace
}  // namespace tommerly::core
