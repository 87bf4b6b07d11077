#include "app/storage/price_store.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "support/forked_child.h"
#include "support/temp_dir.h"

namespace tommerly::app {
namespace {

namespace fs = std::filesystem;
using core::Decimal;
using engine::LogLevel;

// Only id, kind and amount tell two options apart; the label follows from the id, so "a" gives
// "Tilvalg a".
core::TilvalgOption Option(std::string id, core::PriceKind kind, Decimal amount) {
    core::TilvalgOption o;
    o.Id = id;
    o.GroupId = "g";
    o.LabelNo = "Tilvalg " + id;
    o.Kind = kind;
    o.Amount = amount;
    o.GuestVisible = true;
    return o;
}

// The id "pakke" is how the tests recognise that a load came from the package. The order of the
// options matters too: tests change and read back `Options[0]`, the fixed amount of 50'000.
core::PriceList Packaged() {
    core::PriceList l;
    l.Id = "pakke";
    l.BusinessId = "dev-firma";
    l.Version = "1";
    l.BasePriceExMva = Decimal(2'000'000);
    l.Options = {Option("a", core::PriceKind::Fast, Decimal(50'000)),
                 Option("b", core::PriceKind::Prosent, Decimal(6))};
    return l;
}

// The app package and the data folder of one run, with the log lines collected.
struct PriceEnv {
    testing::TempDir dir;
    engine::Platform platform;
    std::vector<std::pair<std::string, LogLevel>> log;
    // Declared last, so it is destroyed first, while the `log` its callback writes to still
    // exists.
    engine::Subscription listening;

    PriceEnv() {
        platform.Log.SetPrinting(false);
        platform.PackageFolder = dir.File("pakke");
        platform.DataFolder = dir.File("data");
        fs::create_directories(platform.PackageFolder);
        fs::create_directories(platform.DataFolder);
        // Only the package gets a file. The data folder stays empty, so there is no edited copy
        // until a test writes or saves one.
        dir.Write("pakke/tilvalg.json", PriceStore::ToJson(Packaged()));
        // The callback holds `this`, so a PriceEnv has to stay where it was built; a copy's lines
        // would still go to the first one.
        listening = platform.Log.Listen(
            [this](const std::string& m, const std::string&, LogLevel l) { log.emplace_back(m, l); });
    }
    // The raw text, unparsed, so that a broken file can be compared before and after as well.
    std::string Edited() const { return dir.Read("data/tilvalg.json"); }
};

// Gives each TEST_F a fresh PriceEnv as its own base, so `platform`, `dir` and `log` are used
// directly. The table tests below use plain TEST and build one PriceEnv per case instead.
struct Prices : ::testing::Test, PriceEnv {};

TEST_F(Prices, ASavedListIsPreferredAtTheNextStart) {
    std::optional<core::PriceList> list = PriceStore::LoadPrices(platform);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Id, "pakke");
    EXPECT_EQ(list->BasePriceExMva, Decimal(2'000'000));
    EXPECT_TRUE(log.empty()) << "the packaged list is used without a word: " << log[0].first;

    list->Options[0].Amount = *Decimal::Parse("12.5");
    const PriceSaveResult saved = PriceStore::SavePrices(platform, *list);
    EXPECT_TRUE(saved.Saved);
    EXPECT_EQ(saved.NoteNo, "Lagret. Satsene brukes nå overalt i appen.");
    EXPECT_EQ(saved.Path, dir.File("data/tilvalg.json"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], std::make_pair("[Tommerly] price list saved to " + saved.Path, LogLevel::Info));
    EXPECT_FALSE(fs::exists(saved.Path + ".tmp"));

    // The next start: a new platform over the same folders.
    PriceEnv next;
    next.platform.PackageFolder = platform.PackageFolder;
    next.platform.DataFolder = platform.DataFolder;
    const std::optional<core::PriceList> again = PriceStore::LoadPrices(next.platform);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Options[0].Amount, *Decimal::Parse("12.5"));
    EXPECT_EQ(again->BasePriceExMva, Decimal(2'000'000)) << "the base price survives a save";
    EXPECT_EQ(PriceStore::ToJson(*again), PriceStore::ToJson(*list));
    ASSERT_EQ(next.log.size(), 1u);
    EXPECT_EQ(next.log[0],
              std::make_pair(std::string("[Tommerly] using the edited price list"), LogLevel::Info));
}

TEST_F(Prices, TheBasePriceIsWrittenAfterTheVersionAndReadBack) {
    core::PriceList l = Packaged();
    l.BasePriceExMva = *Decimal::Parse("3400000.5");
    const std::string text = PriceStore::ToJson(l);
    // One search string across three lines fixes the key order, the two-space indent and that the
    // price is a bare number rather than quoted text.
    const size_t version = text.find("\"version\": \"1\",\n  \"basePriceExMva\": 3400000.5,\n  \"options\"");
    EXPECT_NE(version, std::string::npos) << text;
    std::string error;
    const std::optional<core::PriceList> back = PriceStore::Parse(text, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->BasePriceExMva, *Decimal::Parse("3400000.5"));

    // A file without the key, as every list before it had, reads with base price 0.
    const std::optional<core::PriceList> without = PriceStore::Parse(R"({"id": "x", "options": []})", error);
    ASSERT_TRUE(without) << error;
    EXPECT_EQ(without->BasePriceExMva, Decimal());
}

// Each case spoils only the edited copy, so the good packaged list must come back every time, with
// one warning whose text contains the case's `Reason`.
TEST(PricesBroken, ABrokenEditedCopyFallsBackToThePackagedListWithOneWarning) {
    struct Case {
        const char* What;
        std::function<void(PriceEnv&)> Arrange;
        std::string Reason;  // part of the warning
    };
    const std::vector<Case> cases = {
        {"cut off", [](PriceEnv& e) { e.dir.Write("data/tilvalg.json", R"({"id": "x", "opt)"); },
         "parse_error"},
        {"empty", [](PriceEnv& e) { e.dir.Write("data/tilvalg.json", ""); }, "parse_error"},
        {"not an object", [](PriceEnv& e) { e.dir.Write("data/tilvalg.json", "[1, 2]"); }, "JSON object"},
        {"options not a list", [](PriceEnv& e) { e.dir.Write("data/tilvalg.json", R"({"options": 5})"); },
         "\"options\" must be a list"},
        {"base price as text",
         [](PriceEnv& e) { e.dir.Write("data/tilvalg.json", R"({"basePriceExMva": "mye", "options": []})"); },
         "\"basePriceExMva\" must be a number"},
        {"a folder in its place",
         [](PriceEnv& e) { fs::create_directories(e.dir.File("data/tilvalg.json/x")); }, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        PriceEnv e;
        c.Arrange(e);
        // In the folder case the path exists but holds no text, so there is nothing to read before
        // the load or compare after it.
        const bool isFile = fs::is_regular_file(e.dir.File("data/tilvalg.json"));
        const std::string before = isFile ? e.Edited() : "";

        const std::optional<core::PriceList> list = PriceStore::LoadPrices(e.platform);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->Id, "pakke");
        // Exactly one line also means that the "using the edited price list" line is not logged
        // for a copy that was given up.
        ASSERT_EQ(e.log.size(), 1u);
        EXPECT_EQ(e.log[0].second, LogLevel::Warning);
        EXPECT_TRUE(e.log[0].first.starts_with("[Tommerly] tilvalg.json could not be read: "))
            << e.log[0].first;
        // Both copies have the same file name, so the full path is what tells the reader which one
        // is broken.
        EXPECT_NE(e.log[0].first.find(e.dir.File("data/tilvalg.json")), std::string::npos) << e.log[0].first;
        EXPECT_NE(e.log[0].first.find(c.Reason), std::string::npos) << e.log[0].first;
        if (isFile) {
            EXPECT_EQ(e.Edited(), before) << "the broken copy is left for the next save to replace";
        }
    }
}

TEST(PricesBroken, WithoutAUsableCopyThereIsNoList) {
    {
        SCOPED_TRACE("neither copy exists: no list, and nothing to say");
        PriceEnv e;
        fs::remove(e.dir.File("pakke/tilvalg.json"));
        EXPECT_FALSE(PriceStore::LoadPrices(e.platform));
        EXPECT_TRUE(e.log.empty());
    }
    {
        SCOPED_TRACE("the packaged copy is broken and there is no edited one");
        PriceEnv e;
        e.dir.Write("pakke/tilvalg.json", "{");
        EXPECT_FALSE(PriceStore::LoadPrices(e.platform));
        ASSERT_EQ(e.log.size(), 1u);
        EXPECT_EQ(e.log[0].second, LogLevel::Warning);
        // The path after the prefix must be the packaged one; a missing edited copy is no error
        // and gets no line of its own.
        EXPECT_TRUE(e.log[0].first.starts_with(
            "[Tommerly] tilvalg.json could not be read: " + e.dir.File("pakke/tilvalg.json") + ": "))
            << e.log[0].first;
    }
    {
        SCOPED_TRACE("both are broken: one warning each");
        PriceEnv e;
        e.dir.Write("pakke/tilvalg.json", "{");
        e.dir.Write("data/tilvalg.json", "}");
        EXPECT_FALSE(PriceStore::LoadPrices(e.platform));
        // The load tries the edited copy, warns, goes on to the packaged one and warns again
        // before giving up.
        EXPECT_EQ(e.log.size(), 2u);
    }
}

// The package is an input and may be made of links (the generated benchmark package links the app's own
// prices in); the edited copy is the app's own file, and a link in its place is refused, not followed.
TEST(PricesLinked, PackagedCopiesAreReadThroughLinksAndEditedOnesAreNot) {
    struct Case {
        const char* What;
        std::function<void(PriceEnv&)> Arrange;
        std::string ListId;   // of the list loaded
        size_t Warnings;      // lines logged as warnings
        std::string Refused;  // part of the warning, when one is expected
    };
    auto linkPackaged = [](PriceEnv& e, const std::string& target) {
        fs::rename(e.dir.File("pakke/tilvalg.json"), e.dir.File(target));
        fs::create_symlink(e.dir.File(target), e.dir.File("pakke/tilvalg.json"));
    };
    core::PriceList edited = Packaged();
    edited.Id = "redigert";
    const std::string editedJson = PriceStore::ToJson(edited);
    const std::vector<Case> cases = {
        {"the packaged copy is a link", [&](PriceEnv& e) { linkPackaged(e, "delt.json"); }, "pakke", 0, ""},
        {"the packaged copy is a link to a link",
         [&](PriceEnv& e) {
             linkPackaged(e, "delt.json");
             fs::rename(e.dir.File("pakke/tilvalg.json"), e.dir.File("mellom.json"));
             fs::create_symlink(e.dir.File("mellom.json"), e.dir.File("pakke/tilvalg.json"));
         },
         "pakke", 0, ""},
        {"the edited copy is a link: refused, the packaged list serves",
         [&](PriceEnv& e) {
             e.dir.Write("utenfor.json", editedJson);
             fs::create_symlink(e.dir.File("utenfor.json"), e.dir.File("data/tilvalg.json"));
         },
         "pakke", 1, "symbolic links"},
        {"the edited copy is a link and the packaged one too: only the edited one is refused",
         [&](PriceEnv& e) {
             linkPackaged(e, "delt.json");
             e.dir.Write("utenfor.json", editedJson);
             fs::create_symlink(e.dir.File("utenfor.json"), e.dir.File("data/tilvalg.json"));
         },
         "pakke", 1, "symbolic links"},
        {"the edited copy is a plain file: it wins over a linked packaged copy",
         [&](PriceEnv& e) {
             linkPackaged(e, "delt.json");
             e.dir.Write("data/tilvalg.json", editedJson);
         },
         "redigert", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        PriceEnv e;
        c.Arrange(e);
        const std::optional<core::PriceList> list = PriceStore::LoadPrices(e.platform);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->Id, c.ListId);
        size_t warnings = 0;
        for (const auto& [line, level] : e.log) {
            if (level != LogLevel::Warning) continue;
            ++warnings;
            EXPECT_NE(line.find(e.dir.File("data/tilvalg.json")), std::string::npos) << line;
            EXPECT_NE(line.find(c.Refused), std::string::npos) << line;
        }
        EXPECT_EQ(warnings, c.Warnings);
    }
}

// What one save returned, and its log lines.
struct SaveOutcome {
    PriceSaveResult Result;
    std::vector<std::pair<std::string, LogLevel>> Log;
};

// Sends a four-byte length, then the bytes: "1" goes out as the number 1 and one character, five
// bytes in all. The length is in the machine's own byte order, which is enough between a parent
// and its fork. A short write ends the child with status 3, so the parent does not take a partial
// report for a whole one.
void WriteField(int fd, const std::string& s) {
    const uint32_t n = static_cast<uint32_t>(s.size());
    if (::write(fd, &n, sizeof n) != sizeof n || ::write(fd, s.data(), n) != static_cast<ssize_t>(n))
        ::_exit(3);
}

// The counterpart of WriteField. False means that the stream ended or failed before a whole field
// arrived; SaveAs relies on this to find the end of the log lines, whose number is never sent.
bool ReadField(int fd, std::string& s) {
    uint32_t n = 0;
    if (::read(fd, &n, sizeof n) != sizeof n) return false;
    s.resize(n);
    size_t got = 0;
    // One read may return fewer bytes than asked for, so it goes on from `got` until all `n` are
    // in.
    while (got < n) {
        const ssize_t r = ::read(fd, s.data() + got, n - got);
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

// Saves as `user` in a child process (the super-user passes every permission check, so a read-only folder
// only shows as another user) and hands back what the save gave.
std::optional<SaveOutcome> SaveAs(const passwd& user, PriceEnv& env, const core::PriceList& list) {
    // The order matters: the groups are cleared and changed while the process still has the right
    // to do so, and the user id goes last because that right goes with it. Leftover supplementary
    // groups could otherwise still open the folder.
    testing::ForkedChild child([&](int fd) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(user.pw_gid) != 0 || ::setuid(user.pw_uid) != 0)
            ::_exit(2);
        // After the fork the child has its own copy of memory, so lines added to `env.log` there
        // never reach the parent. They are collected here and sent as fields.
        std::vector<std::pair<std::string, LogLevel>> lines;
        auto listening = env.platform.Log.Listen(
            [&](const std::string& m, const std::string&, LogLevel l) { lines.emplace_back(m, l); });
        const PriceSaveResult r = PriceStore::SavePrices(env.platform, list);
        WriteField(fd, r.Saved ? "1" : "0");
        WriteField(fd, r.NoteNo);
        WriteField(fd, r.Path);
        // Each line is two fields, the message and then its level as a number, after the three
        // fields of the result. The reader below depends on this order.
        for (const auto& [m, l] : lines) {
            WriteField(fd, m);
            WriteField(fd, std::to_string(static_cast<int>(l)));
        }
        ::_exit(0);
    });
    if (!child.Started()) return std::nullopt;
    const int from = child.ReadFd();
    SaveOutcome out;
    std::string saved, message, level;
    const bool ok =
        ReadField(from, saved) && ReadField(from, out.Result.NoteNo) && ReadField(from, out.Result.Path);
    // Runs until the child closes its end. Reading everything before Wait also keeps the child
    // from being stuck in a write that nobody empties.
    while (ok && ReadField(from, message) && ReadField(from, level))
        out.Log.emplace_back(message, static_cast<LogLevel>(std::stoi(level)));
    if (!ok || child.Wait() != 0) return std::nullopt;
    out.Result.Saved = saved == "1";
    return out;
}

// Places a save cannot write to: the old file stays whole, the note and one error line give the reason, and
// the edited amounts are still there for a save that can.
TEST(PricesUnwritable, AFailedSaveLeavesTheOldFileWholeAndSaysWhy) {
    struct Case {
        const char* What;
        std::function<void(PriceEnv&)> Arrange;
        bool ByPermission;  // stops only a process without the super-user's rights
    };
    // The first folder is given a child so that it is not empty and a plain remove cannot clear it
    // away. In the second case, `fil` is a regular file, so no folder can be made beneath it.
    const std::vector<Case> cases = {
        {"the temporary file's place is taken by a folder",
         [](PriceEnv& e) { fs::create_directories(e.dir.File("data/tilvalg.json.tmp/blokkert")); }, false},
        {"the data folder's place is taken by a file",
         [](PriceEnv& e) {
             e.dir.Write("fil", "x");
             e.platform.DataFolder = e.dir.File("fil/data");
         },
         false},
        {"the data folder is read-only", [](PriceEnv&) {}, true},
    };
    const passwd* nobody = ::getpwnam("nobody");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        PriceEnv e;
        const core::PriceList old = Packaged();
        ASSERT_TRUE(PriceStore::SavePrices(e.platform, old).Saved);
        // Drops the line from the successful first save, so that the single line expected below is
        // the failure's.
        e.log.clear();
        const std::string before = e.Edited();
        c.Arrange(e);

        core::PriceList edited = old;
        edited.Options[0].Amount = Decimal(61'000);
        std::optional<SaveOutcome> outcome;
        if (!c.ByPermission) {
            // Braced initialisers are evaluated from left to right, so the save has finished
            // logging before `e.log` is copied.
            outcome = SaveOutcome{PriceStore::SavePrices(e.platform, edited), e.log};
        } else {
            // The data folder belongs to whoever saves, and only its write bits are off.
            const bool root = ::geteuid() == 0;
            if (root && !nobody) {
                std::cout << "[  NOTE    ] skipped as the super-user without a user \"nobody\": " << c.What
                          << "\n";
                continue;
            }
            if (root) {
                // The other user must be able to pass through the parent folder; otherwise the
                // save would fail there and not on the read-only data folder.
                ASSERT_EQ(::chmod(e.dir.Path().c_str(), 0755), 0);
                ASSERT_EQ(::chown(e.platform.DataFolder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            }
            // Replaces all the permission bits with 0555. This comes after the first save, which
            // needed to write here.
            fs::permissions(e.platform.DataFolder, fs::perms::owner_read | fs::perms::owner_exec |
                                                       fs::perms::group_read | fs::perms::group_exec |
                                                       fs::perms::others_read | fs::perms::others_exec);
            if (root) {
                outcome = SaveAs(*nobody, e, edited);
            } else {
                outcome = SaveOutcome{PriceStore::SavePrices(e.platform, edited), e.log};
            }
            // Gives the owner write access again before any check can leave the test, so the later
            // save and the clean-up of the folder can work.
            fs::permissions(e.platform.DataFolder, fs::perms::owner_all, fs::perm_options::add);
        }
        ASSERT_TRUE(outcome) << "the save as another user did not report back";

        const PriceSaveResult& r = outcome->Result;
        EXPECT_FALSE(r.Saved);
        ASSERT_TRUE(r.NoteNo.starts_with("Kunne ikke lagre: ")) << r.NoteNo;
        // The note and the log line must carry the same reason, so it is cut from one and looked
        // for in the other.
        const std::string reason = r.NoteNo.substr(std::string("Kunne ikke lagre: ").size());
        EXPECT_GT(reason.size(), 3u) << "with the reason";
        ASSERT_EQ(outcome->Log.size(), 1u);
        EXPECT_EQ(outcome->Log[0], std::make_pair("[Tommerly] " + reason, LogLevel::Error));
        // False only for the case that moved DataFolder to `fil/data`. With a folder in the
        // temporary file's place the second check still holds, since a folder is not a regular
        // file.
        if (fs::is_directory(e.platform.DataFolder)) {
            EXPECT_EQ(e.Edited(), before) << "the old file is whole";
            EXPECT_FALSE(fs::is_regular_file(e.dir.File("data/tilvalg.json.tmp")))
                << "no temporary file left";
        }

        // Once the place is usable again, the same edited list saves, amounts and all.
        fs::remove_all(e.dir.File("data/tilvalg.json.tmp"));
        // Undoes the second case; for the others it sets the same path again.
        e.platform.DataFolder = e.dir.File("data");
        ASSERT_TRUE(PriceStore::SavePrices(e.platform, edited).Saved);
        const std::optional<core::PriceList> back = PriceStore::LoadPrices(e.platform);
        ASSERT_TRUE(back);
        // The list saved first had 50'000 here, so 61'000 can only come from the edited one.
        EXPECT_EQ(back->Options[0].Amount, Decimal(61'000));
    }
}

}  // namespace
}  // namespace tommerly::app
