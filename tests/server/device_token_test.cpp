/*
 * Checks the device tokens from their text form to their storage, along with entry ids and the
 * database's version check. A token is a selector, which finds the device, and a secret, of which
 * the store keeps a hash. The first tests work on strings alone; the later ones run the sync
 * program on a temporary directory and open its database to see what was written.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/access/device_token.h"
#include "server/api/entry_id.h"
#include "server/storage/sqlite_store.h"
#include "support/child_process.h"
#include "support/sync_service.h"
#include "support/temp_dir.h"

namespace tommerly::testing {
namespace {

using server::DeviceToken;

TEST(DeviceToken, AnIssuedTokenSplitsIntoItsSelectorAndASecretThatOnlyItsHashMatches) {
    // A source of constant bytes makes the token predictable: the selector is "ab" 16 times, 32
    // digits, and the secret "ab" 32 times, 64 digits.
    const auto t = DeviceToken::Issue([](size_t n) { return std::vector<uint8_t>(n, 0xab); });
    ASSERT_TRUE(t);
    std::string ab16, ab32;
    for (int i = 0; i < 16; ++i)
        ab16 += "ab";
    ab32 = ab16 + ab16;
    EXPECT_EQ(t->Text, ab16 + "." + ab32);
    const auto parts = DeviceToken::Split(t->Text);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->Selector, t->Selector);
    EXPECT_EQ(parts->Secret.size(), 64u);
    EXPECT_EQ(t->SecretHash.size(), 64u);
    EXPECT_EQ(t->SecretHash.find(parts->Secret), std::string::npos);
    EXPECT_TRUE(DeviceToken::Matches(parts->Secret, t->SecretHash));
    std::string other = parts->Secret;
    // Changes the last digit to another valid one, so that the mismatch comes from the value and
    // not from the form.
    other[63] = other[63] == 'b' ? 'c' : 'b';
    EXPECT_FALSE(DeviceToken::Matches(other, t->SecretHash));
    // A stored hash that is one digit short must not match, even with the right secret.
    EXPECT_FALSE(DeviceToken::Matches(parts->Secret, t->SecretHash.substr(1)));
    // A source that gives too little makes no token.
    EXPECT_FALSE(DeviceToken::Issue([](size_t n) { return std::vector<uint8_t>(n / 2); }));
}

TEST(DeviceToken, OnlyTheIssuedFormIsRead) {
    const std::string sel(32, 'a'), sec(64, 'b');
    const struct {
        std::string Text;
        bool Ok;
    } cases[] = {
        {sel + "." + sec, true},
        {sel + sec, false},
        {sel + "." + sec.substr(1), false},
        {std::string(32, 'A') + "." + sec, false},
        {sel + "." + sec + ".", false},
        {"." + sec, false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceToken::Split(c.Text).has_value(), c.Ok) << c.Text;
    // FromBearer takes off the scheme and does not check the token's form: "abc" passes here,
    // though Split would refuse it.
    EXPECT_EQ(DeviceToken::FromBearer("Bearer abc").value_or(""), "abc");
    EXPECT_FALSE(DeviceToken::FromBearer("Basic abc"));
    EXPECT_FALSE(DeviceToken::FromBearer("Bearer "));
}

TEST(EntryId, OnlyThirtyTwoLowercaseHexDigitsAreTheAppsForm) {
    EXPECT_TRUE(server::IsEntryId("0123456789abcdef0123456789abcdef"));
    EXPECT_FALSE(server::IsEntryId("0123456789ABCDEF0123456789abcdef"));
    EXPECT_FALSE(server::IsEntryId("0123456789abcdef0123456789abcde"));
    EXPECT_FALSE(server::IsEntryId("0123456789abcdef0123456789abcdeg"));
    EXPECT_FALSE(server::IsEntryId(""));
}

// The token command: a token for a known account, printed once and kept only as a hash.
TEST(TokenCommand, MakesATokenForAnAccountAndKeepsOnlyItsHash) {
    TempDir data;
    SyncService service(TOMMERLY_SYNC_PROGRAM, data.Path());
    const std::string token = service.Token("bas");
    const auto parts = DeviceToken::Split(token);
    ASSERT_TRUE(parts) << token;
    // A second call for the same account makes a new token. The first one is looked up below,
    // after this call, so issuing another must not displace it.
    EXPECT_NE(service.Token("bas"), token);

    // Opens the same database the program wrote. With SQLite's write-ahead log, recent commits can
    // still be in the -wal file, which is why that file is searched for the secret too.
    server::SqliteStore store(data.File("sync.sqlite"));
    const auto device = store.FindDevice(parts->Selector);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->AccountId, "bas");
    EXPECT_EQ(device->SecretHash, DeviceToken::Hash(parts->Secret));
    // The secret is nowhere in the database's files.
    for (const char* file : {"sync.sqlite", "sync.sqlite-wal"})
        EXPECT_EQ(data.Read(file).find(parts->Secret), std::string::npos) << file;

    std::string out;
    EXPECT_EQ(ChildProcess::Run(TOMMERLY_SYNC_PROGRAM, {"token", "nobody", "--data-dir", data.Path()}, out),
              1);
    EXPECT_NE(out.find("no account"), std::string::npos) << out;
}

TEST(Schema, AStoreReopensItsDataAndRefusesADatabaseFromANewerProgram) {
    TempDir data;
    const std::string file = data.File("sync.sqlite");
    {
        server::SqliteStore store(file);
        store.AddDevice({"sel", "hash", "bas", "2025-03-14T08:30:00.0000000+00:00"});
    }
    {
        // The first store was closed at the end of its block, so the device found here has been
        // read from the file.
        server::SqliteStore again(file);
        EXPECT_TRUE(again.FindDevice("sel"));
    }
    std::string out;
    // The version is changed from outside the store. If this step failed, the refusal below would
    // prove nothing, so the test stops here.
    ASSERT_EQ(ChildProcess::Run("/usr/bin/sqlite3", {file, "UPDATE schema_version SET version = 99"}, out), 0)
        << out;
    // The braces matter: with parentheses the statement would declare a variable called file
    // instead of opening the store.
    EXPECT_THROW(server::SqliteStore{file}, server::StoreError);
}

}  // namespace
}  // namespace tommerly::testing
