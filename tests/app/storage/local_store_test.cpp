#include "app/storage/local_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/storage/ndjson.h"
#include "engine/platform/platform.h"
#include "support/temp_dir.h"

namespace tommerly::app {
namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

// The offset is not zero, so a round trip that turned the time into UTC would fail the
// SameClockAndOffset check further down.
const core::DateTimeOffset At =
    core::DateTimeOffset::FromParts(2025, 3, 14, 9, 26, 53, core::TimeSpan::FromHours(1), 5897932);

// The note holds letters outside ASCII, quotes and a line break. The break must be escaped when
// written, or one observation would spread over two lines of a file that is read line by line.
core::Observation Obs(int32_t id, core::Verdict v = core::Verdict::Godkjent) {
    core::Observation o;
    o.ElementId = id;
    o.Verdict = v;
    o.MeasuredMm = 1190.5;
    o.Who = "Demo Bas";
    o.Note = "øst — \"hjørne\"\nlinje 2";
    o.At = At;
    return o;
}

// Gives each entry the same creation time, so nothing compared here depends on when the test runs.
core::Outbox::Clock FixedClock() {
    return [] { return At.ToUniversalTime(); };
}

// A platform whose data folder is a fresh temporary folder, with its log lines collected.
struct StoreEnv {
    testing::TempDir dir;
    engine::Platform platform;
    std::vector<std::pair<std::string, LogLevel>> log;
    // Declared last and so destroyed first, while the platform and the list its callback fills
    // still exist. The callback holds this, so the object must stay where it was built.
    engine::Subscription listening;

    StoreEnv() {
        platform.Log.SetPrinting(false);
        platform.DataFolder = dir.Path();
        listening = platform.Log.Listen(
            [this](const std::string& m, const std::string&, LogLevel l) { log.emplace_back(m, l); });
    }
    // Takes the folder name as it stands on disk, already escaped, while Project below takes the
    // raw id. For "Hus 15/2" the caller passes "Hus%2015%2F2" here.
    std::string LogFile(const std::string& id) const { return "vezaraz/prosjekt/" + id + "/log.ndjson"; }
    core::Project Project(const std::string& id) const {
        core::Project p;
        p.Id = id;
        return p;
    }
};

// Inheriting the environment lets test bodies use dir, platform and log directly, with a fresh set
// for each test.
struct Store : ::testing::Test, StoreEnv {};

// Ids made only of letters, digits, "-" and "_" (judged per UTF-16 code unit) are their own folder names,
// as they always were; every other id is spelt with "%" and the hexadecimal UTF-8 bytes of what is not kept,
// and a name too long for the file system ends in "%%" and a hash of the whole id.
TEST_F(Store, SafeKeepsSafeIdsAndEscapesTheRest) {
    struct Case {
        std::optional<std::string> Id;
        std::string Safe;
    };
    // In "Hus 15/2" the space is byte 20 and the slash 2F, hence "Hus%2015%2F2". A percent sign in
    // an id is itself escaped as %25, so "a%20b" cannot meet the escape of "a b", and a bare "%"
    // is free to stand for the empty id. A missing id is a different case and becomes "ukjent".
    // The 255 letters are the longest name kept as it is.
    const std::vector<Case> cases = {
        {"øst-1_a", "øst-1_a"},
        {"361580", "361580"},
        {"Ærfugl٣", "Ærfugl٣"},  // letters and digits of any script stay
        {"Hus_15_2", "Hus_15_2"},
        {std::string(255, 'a'), std::string(255, 'a')},
        {std::nullopt, "ukjent"},
        {"Hus 15/2", "Hus%2015%2F2"},
        {"../..", "%2E%2E%2F%2E%2E"},
        {"a%20b", "a%2520b"},
        {"x\U0001F3E0y", "x%F0%9F%8F%A0y"},  // outside the BMP, even a letter, is escaped
        {"𝐀", "%F0%9D%90%80"},
        {"a\xFF"
         "b",
         "a%FFb"},  // an ill-formed byte is kept apart from every other byte
        {"", "%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalStore::Safe(c.Id), c.Safe) << (c.Id ? *c.Id : "(null)");
}

// Every project keeps its own folder and file, whatever its id, and nothing planted in the data folder makes
// the store write outside it.
TEST(StoreFolders, EveryProjectReadsOnlyItsOwnObservations) {
    struct Case {
        const char* What;
        std::vector<std::string> Ids;
        std::function<void(StoreEnv&, const std::string& outside)> Plant;
        int ErrorLines;  // what the planted thing costs, in error lines
    };
    const auto nothing = [](StoreEnv&, const std::string&) {};
    // The two differ only in byte 300, past the 255 a name may have, so cutting them short would
    // give one name for both. Only the hash of the whole id keeps them apart.
    const std::string longA(300, 'x'), longB = std::string(299, 'x') + "y";
    const std::vector<Case> cases = {
        {"two unsafe ids that once both became ___x", {"\u2025\u2025/x", "\xFF\xFF\xFFx"}, nothing, 0},
        {"an unsafe id and the safe id it once became", {"Hus 15/2", "Hus_15_2"}, nothing, 0},
        {"two different ill-formed bytes", {"\xFE", "\xFF"}, nothing, 0},
        {"an escaped id and an id spelt like its escape", {"a b", "a%20b"}, nothing, 0},
        {"two letters beyond the first plane", {"𝐀", "𝐁"}, nothing, 0},
        {"two long ids that share their first 299 bytes", {longA, longB}, nothing, 0},
        {"a long unsafe id", {std::string(200, '/') + std::string(100, 'a')}, nothing, 0},
        {"a link planted at the project's log file",
         {"361580"},
         [](StoreEnv& s, const std::string& outside) {
             // The folder must exist before a link can be put in it, so the store meets a ready
             // project folder with a link where the log should be.
             fs::create_directories(s.dir.File("vezaraz/prosjekt/361580"));
             fs::create_symlink(outside, s.dir.File(s.LogFile("361580")));
         },
         2},  // the append and the read each refuse the link
        {"a link planted at the outbox's temporary file",
         {"361580"},
         [](StoreEnv& s, const std::string& outside) {
             fs::create_directories(s.dir.File("vezaraz"));
             fs::create_symlink(outside, s.dir.File("vezaraz/outbox.ndjson.tmp"));
         },
         0},  // a stale temporary file is replaced, not written through
        {"a link planted at the outbox file",
         {"361580"},
         [](StoreEnv& s, const std::string& outside) {
             fs::create_directories(s.dir.File("vezaraz"));
             fs::create_symlink(outside, s.dir.File("vezaraz/outbox.ndjson"));
         },
         0},  // the save replaces the link by the file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // A new environment and a new outside folder for each case, so the error count and the
        // untouched file speak for this case alone.
        StoreEnv s;
        testing::TempDir elsewhere;
        const std::string outside = elsewhere.File("andres.txt");
        elsewhere.Write("andres.txt", "ikke rør");
        // Must come before the first append or save, so that the store finds the link already in
        // place.
        c.Plant(s, outside);

        std::vector<std::string> names;
        core::Outbox box(FixedClock());
        for (size_t i = 0; i < c.Ids.size(); ++i) {
            // Each name is checked against the earlier ones of the same case, so a clash shows up
            // here and not only as mixed logs later.
            const std::string name = LocalStore::Safe(c.Ids[i]);
            EXPECT_LE(name.size(), 255u) << name;
            EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
            names.push_back(name);
            // The element id is the project's place in the list plus one, so an observation read
            // back tells which project it was written for.
            const core::Observation o = Obs(static_cast<int32_t>(i + 1));
            LocalStore::Append(s.platform, c.Ids[i], &o);
            box.Enqueue("e" + std::to_string(i), "observation", core::Ndjson::Line(o), c.Ids[i],
                        std::nullopt);
        }
        LocalStore::SaveOutbox(s.platform, &box);
        for (size_t i = 0; i < c.Ids.size(); ++i) {
            core::Project p = s.Project(c.Ids[i]);
            LocalStore::LoadLog(s.platform, &p);
            // This loop checks nothing when the log is empty. The size check after it covers that,
            // but only for cases without error lines, because the linked log file is refused and
            // leaves its project with no entries.
            for (const auto& o : p.Log().Entries())
                EXPECT_EQ(o->ElementId, static_cast<int32_t>(i + 1)) << "another project's observation";
            if (c.ErrorLines == 0) {
                EXPECT_EQ(p.Log().Entries().size(), 1u);
            }
        }
        // The outbox must come back whole in each case, also where its own file or its temporary
        // file began as a link.
        core::Outbox back(FixedClock());
        LocalStore::LoadOutbox(s.platform, &back);
        EXPECT_EQ(back.Entries().size(), c.Ids.size());

        EXPECT_EQ(elsewhere.Read("andres.txt"), "ikke rør") << "the store wrote through a link";
        int errors = 0;
        for (const auto& [line, level] : s.log)
            if (level == LogLevel::Error) ++errors;
        EXPECT_EQ(errors, c.ErrorLines);
        EXPECT_FALSE(fs::exists(s.dir.File("vezaraz/outbox.ndjson.tmp")));
        EXPECT_FALSE(fs::is_symlink(s.dir.File("vezaraz/outbox.ndjson")));
    }
}

TEST_F(Store, PathsLieUnderTheDataFolder) {
    EXPECT_EQ(LocalStore::Root(platform), dir.Path() + "/vezaraz");
    // The slash is escaped, so the id stays one folder deep and does not open a folder "15" inside
    // another.
    EXPECT_EQ(LocalStore::LogPath(platform, std::string("Hus 15/2")),
              dir.Path() + "/vezaraz/prosjekt/Hus%2015%2F2/log.ndjson");
    EXPECT_EQ(LocalStore::LogPath(platform, std::nullopt),
              dir.Path() + "/vezaraz/prosjekt/ukjent/log.ndjson");
    EXPECT_EQ(LocalStore::OutboxPath(platform), dir.Path() + "/vezaraz/outbox.ndjson");
}

TEST_F(Store, LoadLogReadsGoodLinesAndCountsBrokenOnes) {
    core::Project p = Project("361580");
    // A missing file and a null project both give zero counts without a log line; only a file that
    // was there is reported.
    EXPECT_EQ(LocalStore::LoadLog(platform, &p), (core::Ndjson::LoadCount{0, 0}));
    EXPECT_EQ(LocalStore::LoadLog(platform, nullptr), (core::Ndjson::LoadCount{0, 0}));
    EXPECT_TRUE(log.empty()) << "no file, no line";

    // Three good lines with every kind of line end, a blank line and a line cut off half-way.
    const std::string a = core::Ndjson::Line(Obs(1)), b = core::Ndjson::Line(Obs(2)),
                      c = core::Ndjson::Line(Obs(3, core::Verdict::Avvik));
    // Ends lines with CR LF, LF and a lone CR, and the last half line with nothing. The lone CR
    // must count as a line end: otherwise the third line and its own half would run together as
    // one broken line, giving 2 read instead of 3. The line of spaces counts as neither read nor
    // broken.
    dir.Write(LogFile("361580"), a + "\r\n" + b + "\r\n   \n" + c + "\r" + c.substr(0, c.size() / 2));
    EXPECT_EQ(LocalStore::LoadLog(platform, &p), (core::Ndjson::LoadCount{3, 1}));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0],
              std::make_pair(std::string("[Tommerly] logg 361580: 3 lest, 1 ødelagte linjer hoppet over"),
                             LogLevel::Info));
    ASSERT_EQ(p.Log().Entries().size(), 3u);
    EXPECT_EQ(p.Log().Entries()[0]->ElementId, 1);
    EXPECT_EQ(p.Log().Entries()[2]->Verdict, core::Verdict::Avvik);
    EXPECT_EQ(p.Log().Entries()[1]->Note, Obs(2).Note);
    // Stricter than ==, which would also accept the same instant written with another offset.
    EXPECT_TRUE(p.Log().Entries()[1]->At.SameClockAndOffset(At));

    // Without broken lines the suffix is left out; an empty file still says what it read.
    core::Project q = Project("Hus 15/2");
    // The file lies under the escaped name while the project carries the raw id. The log line
    // below shows the raw id.
    dir.Write(LogFile("Hus%2015%2F2"), a + "\n");
    EXPECT_EQ(LocalStore::LoadLog(platform, &q), (core::Ndjson::LoadCount{1, 0}));
    EXPECT_EQ(log.back().first, "[Tommerly] logg Hus 15/2: 1 lest");
    core::Project e = Project("tom");
    dir.Write(LogFile("tom"), "");
    EXPECT_EQ(LocalStore::LoadLog(platform, &e), (core::Ndjson::LoadCount{0, 0}));
    EXPECT_EQ(log.back().first, "[Tommerly] logg tom: 0 lest");
}

TEST_F(Store, AppendWritesOneLinePerObservationAndReadsBack) {
    const core::Observation o = Obs(7);
    // An empty id, a missing id and a null observation are each dropped before any folder is made.
    // LogPath gives a missing id the folder "ukjent", but Append does not write there. The empty
    // log checked further down shows that these calls also raise no error.
    LocalStore::Append(platform, std::string(""), &o);
    LocalStore::Append(platform, std::nullopt, &o);
    LocalStore::Append(platform, std::string("361580"), nullptr);
    EXPECT_FALSE(fs::exists(LocalStore::Root(platform))) << "nothing written";

    LocalStore::Append(platform, std::string("nytt prosjekt"), &o);
    // The same observation twice gives two lines and two entries: neither writing nor loading
    // removes duplicates.
    LocalStore::Append(platform, std::string("nytt prosjekt"), &o);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(dir.Read(LogFile("nytt%20prosjekt")),
              core::Ndjson::Line(o) + "\n" + core::Ndjson::Line(o) + "\n");
    core::Project p = Project("nytt prosjekt");
    EXPECT_EQ(LocalStore::LoadLog(platform, &p), (core::Ndjson::LoadCount{2, 0}));
}

TEST_F(Store, AppendAfterATornWriteKeepsTheNewLineWhole) {
    const std::string good = core::Ndjson::Line(Obs(1));
    // The first 40 bytes stop inside the JSON object and carry no line end, as after a write that
    // was cut short.
    const std::string torn = core::Ndjson::Line(Obs(2)).substr(0, 40);
    dir.Write(LogFile("361580"), good + "\n" + torn);
    const core::Observation o = Obs(3);
    LocalStore::Append(platform, std::string("361580"), &o);
    // Append puts a line end after the torn piece first. Without it the piece and the new
    // observation would form one broken line, and element 3 would be lost. With it the load reads
    // 2 and counts 1 broken.
    EXPECT_EQ(dir.Read(LogFile("361580")), good + "\n" + torn + "\n" + core::Ndjson::Line(o) + "\n");
    core::Project p = Project("361580");
    EXPECT_EQ(LocalStore::LoadLog(platform, &p), (core::Ndjson::LoadCount{2, 1}));
    EXPECT_EQ(p.Log().Entries().back()->ElementId, 3);
}

// A pulled line carries its entry id; at start a pulled observation written twice (a pull cut off
// between the line and its record) counts once, and older lines without ids, this device's own and other
// readers' extra keys are read as before.
TEST_F(Store, APulledLineCarriesItsIdAndALineWrittenTwiceCountsOnce) {
    const core::Observation mine = Obs(1), theirs = Obs(2, core::Verdict::Avvik), other = Obs(3);
    ASSERT_TRUE(LocalStore::AppendPulled(platform, "361580", theirs, "0123abcd"));
    const std::string pulled = dir.Read(LogFile("361580"));
    EXPECT_EQ(pulled, core::Ndjson::Line(theirs).substr(0, core::Ndjson::Line(theirs).size() - 1) +
                          ",\"entryId\":\"0123abcd\"}\n");
    // The line is an observation line to any reader: the id is one key more.
    const auto read = core::Ndjson::ParseObservation(pulled.substr(0, pulled.size() - 1));
    ASSERT_TRUE(read);
    EXPECT_EQ(core::Ndjson::Line(*read), core::Ndjson::Line(theirs));

    const std::string own = core::Ndjson::Line(mine);
    const std::string theirsLine = pulled.substr(0, pulled.size() - 1);
    const std::string otherLine = core::Ndjson::Line(other).substr(0, core::Ndjson::Line(other).size() - 1) +
                                  ", \"entryId\" : \"ffff\"}";
    struct Case {
        const char* Name;
        std::vector<std::string> Lines;
        int Loaded;
        std::vector<int32_t> Elements;
        std::vector<std::string> Ids;
        const char* Said;
    };
    const Case cases[] = {
        {"an old file without ids", {own, core::Ndjson::Line(theirs)}, 2, {1, 2}, {}, "2 lest"},
        {"a pulled line twice",
         {own, theirsLine, theirsLine},
         2,
         {1, 2},
         {"0123abcd", "0123abcd"},
         "2 lest, 1 doble linjer hoppet over"},
        {"doubled between others, written with spaces",
         {theirsLine, own, otherLine, theirsLine, otherLine},
         3,
         {2, 1, 3},
         {"0123abcd", "ffff", "0123abcd", "ffff"},
         "3 lest, 2 doble linjer hoppet over"},
        {"this device's own verdict twice stays twice", {own, own}, 2, {1, 1}, {}, "2 lest"},
    };
    for (const Case& c : cases) {
        std::string text;
        for (const std::string& l : c.Lines)
            text += l + "\n";
        dir.Write(LogFile("361580"), text);
        core::Project p = Project("361580");
        EXPECT_EQ(LocalStore::LoadLog(platform, &p).Loaded, c.Loaded) << c.Name;
        std::vector<int32_t> elements;
        for (const auto& o : p.Log().Entries())
            elements.push_back(o->ElementId);
        EXPECT_EQ(elements, c.Elements) << c.Name;
        EXPECT_EQ(LocalStore::PulledIds(platform, "361580"), c.Ids) << c.Name;
        EXPECT_EQ(log.back().first, std::string("[Tommerly] logg 361580: ") + c.Said) << c.Name;
    }
}

TEST_F(Store, OutboxRoundTripsThroughItsFile) {
    core::Outbox box(FixedClock());
    // Saving an empty outbox still makes its file, empty, and leaves no temporary file behind.
    LocalStore::SaveOutbox(platform, &box);
    EXPECT_EQ(dir.Read("vezaraz/outbox.ndjson"), "");
    EXPECT_TRUE(fs::exists(dir.File("vezaraz/outbox.ndjson")));
    EXPECT_FALSE(fs::exists(dir.File("vezaraz/outbox.ndjson.tmp")));

    box.Enqueue("e1", "observation", core::Ndjson::Line(Obs(1)), std::string("361580"), std::nullopt);
    box.Enqueue("e2", "observation", core::Ndjson::Line(Obs(2)), std::string("361580"), std::string("v2"));
    box.Enqueue("e3", "observation", core::Ndjson::Line(Obs(3)), std::nullopt, std::nullopt);
    // Leaves the three entries in three states: e1 waiting, e2 sent, e3 failed once.
    box.MarkSent("e2");
    box.MarkFailed("e3", "tidsavbrudd");
    // Leftovers from a broken-off save must be replaced, not added to; the exact comparison below
    // would show any trace of them.
    dir.Write("vezaraz/outbox.ndjson.tmp", "rester fra en avbrutt lagring");
    LocalStore::SaveOutbox(platform, &box);
    EXPECT_FALSE(fs::exists(dir.File("vezaraz/outbox.ndjson.tmp")));
    std::string expected;
    // One line per entry in queue order. The sent e2 is included, so saving does not prune what
    // has been sent.
    for (const auto& e : box.Entries())
        expected += core::Ndjson::Line(e) + "\n";
    EXPECT_EQ(dir.Read("vezaraz/outbox.ndjson"), expected);
    EXPECT_TRUE(log.empty());

    core::Outbox back(FixedClock());
    // Shares its id with a stored entry but has another payload. Loading merges by id: e1 in
    // memory wins, e2 and e3 are added, which makes 3 entries and not 4.
    back.Enqueue("e1", "observation", "allerede her", std::nullopt, std::nullopt);
    LocalStore::LoadOutbox(platform, &back);
    ASSERT_EQ(back.Entries().size(), 3u);
    EXPECT_EQ(back.Entries()[0].Payload, "allerede her") << "an entry already queued is kept";
    EXPECT_EQ(back.Entries()[1].State, core::SendState::Sent);
    EXPECT_EQ(back.Entries()[1].ModelVersion, "v2");
    EXPECT_EQ(back.Entries()[2].LastError, "tidsavbrudd");
    EXPECT_EQ(back.Entries()[2].Attempts, 1);
    ASSERT_EQ(log.size(), 1u);
    // The 2 unsent are e1 and e3: a failed entry still counts as not sent.
    EXPECT_EQ(log[0], std::make_pair(std::string("[Tommerly] utboks: 3 lest, 2 ikke sendt"), LogLevel::Info));

    // Blank and broken lines are skipped without a word.
    log.clear();
    // An empty line, a line of spaces, an entry whose id is empty and a line cut off. The third is
    // valid JSON but is skipped too, as an entry needs an id.
    dir.Write("vezaraz/outbox.ndjson",
              "\n  \n{\"id\":\"\",\"createdAt\":\"2025-03-14T08:26:53.0000000+00:00\"}\n{\"id\n");
    core::Outbox empty(FixedClock());
    LocalStore::LoadOutbox(platform, &empty);
    EXPECT_TRUE(empty.Entries().empty());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first, "[Tommerly] utboks: 0 lest, 0 ikke sendt");

    // No file, or no outbox: nothing at all.
    log.clear();
    // Unlike a file with nothing usable in it, a missing file gives no log line at all. Saving a
    // null outbox must not create the file either.
    fs::remove(dir.File("vezaraz/outbox.ndjson"));
    LocalStore::LoadOutbox(platform, &empty);
    LocalStore::LoadOutbox(platform, nullptr);
    LocalStore::SaveOutbox(platform, nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(fs::exists(dir.File("vezaraz/outbox.ndjson")));
}

TEST_F(Store, AFailedSaveLeavesTheOldOutboxWhole) {
    core::Outbox box(FixedClock());
    box.Enqueue("e1", "observation", "{}", std::nullopt, std::nullopt);
    LocalStore::SaveOutbox(platform, &box);
    const std::string before = dir.Read("vezaraz/outbox.ndjson");

    // The temporary file cannot be made.
    fs::create_directories(dir.File("vezaraz/outbox.ndjson.tmp/blokkert"));
    box.Enqueue("e2", "observation", "{}", std::nullopt, std::nullopt);
    LocalStore::SaveOutbox(platform, &box);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].second, LogLevel::Error);
    EXPECT_TRUE(log[0].first.starts_with("[Tommerly] kunne ikke lagre utboksen: ")) << log[0].first;
    // The message names the temporary file, which shows that the save stopped there, before the
    // real file was touched.
    EXPECT_NE(log[0].first.find("outbox.ndjson.tmp"), std::string::npos) << log[0].first;
    EXPECT_EQ(dir.Read("vezaraz/outbox.ndjson"), before);
    EXPECT_EQ(box.Entries().size(), 2u) << "the outbox in memory is unchanged";
}

// Places the data folder cannot be used, and what each operation says about them: exactly one error line
// each, and the caller goes on.
TEST(StoreFailures, UnusableFoldersGiveOneErrorLineEach) {
    struct Case {
        const char* What;
        std::function<void(StoreEnv&)> Arrange;
        bool RootOnlyBypasses;  // permission bits do not stop the super-user
    };
    const std::vector<Case> cases = {
        {"the data folder's place is taken by a file",
         [](StoreEnv& s) {
             // The data folder would lie beneath a plain file, so it can neither be found nor
             // created.
             s.dir.Write("fil", "x");
             s.platform.DataFolder = s.dir.File("fil/data");
         },
         false},
        {"the log and outbox files are folders",
         [](StoreEnv& s) {
             // The paths exist but are folders, so a check for existence passes and only opening
             // or replacing them as files fails.
             fs::create_directories(s.dir.File(s.LogFile("361580")));
             fs::create_directories(s.dir.File("vezaraz/outbox.ndjson"));
         },
         false},
        {"the data folder is read-only",
         [](StoreEnv& s) {
             s.dir.Write(s.LogFile("361580"), "");
             s.dir.Write("vezaraz/outbox.ndjson", "");
             // Works from the data folder inwards, after the files are written. Read and execute
             // rights stay on the folders, so the deeper paths can still be reached, while nothing
             // can be created or renamed in them. The two files then lose all rights, so that
             // reading fails as well as writing.
             for (const char* f : {"", "/vezaraz", "/vezaraz/prosjekt", "/vezaraz/prosjekt/361580"})
                 fs::permissions(s.dir.Path() + f, fs::perms::owner_read | fs::perms::owner_exec);
             fs::permissions(s.dir.File(s.LogFile("361580")), fs::perms::none);
             fs::permissions(s.dir.File("vezaraz/outbox.ndjson"), fs::perms::none);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.RootOnlyBypasses && ::geteuid() == 0) {
            std::cout << "[  NOTE    ] skipped as the super-user: " << c.What << "\n";
            continue;
        }
        StoreEnv s;
        c.Arrange(s);

        core::Project p = s.Project("361580");
        EXPECT_EQ(LocalStore::LoadLog(s.platform, &p), (core::Ndjson::LoadCount{0, 0}));
        const core::Observation o = Obs(1);
        LocalStore::Append(s.platform, p.Id, &o);
        core::Outbox box(FixedClock());
        box.Enqueue("e1", "observation", "{}", std::nullopt, std::nullopt);
        LocalStore::SaveOutbox(s.platform, &box);
        LocalStore::LoadOutbox(s.platform, &box);

        // In the order of the four calls above, since line i of the log is matched with prefix i;
        // moving a call means moving its prefix.
        const std::vector<std::string> prefixes = {
            "[Tommerly] kunne ikke lese loggen for 361580: ", "[Tommerly] kunne ikke lagre registreringen: ",
            "[Tommerly] kunne ikke lagre utboksen: ", "[Tommerly] kunne ikke lese utboksen: "};
        // Must stop the test on a mismatch, because the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(s.log.size(), prefixes.size());
        for (size_t i = 0; i < prefixes.size(); ++i) {
            EXPECT_EQ(s.log[i].second, LogLevel::Error) << s.log[i].first;
            EXPECT_TRUE(s.log[i].first.starts_with(prefixes[i])) << s.log[i].first;
            EXPECT_GT(s.log[i].first.size(), prefixes[i].size() + 3) << "with the reason";
        }
        // A failure on disk changes nothing in memory: the project gained no entry, and the failed
        // load kept the queued e1.
        EXPECT_TRUE(p.Log().Entries().empty());
        EXPECT_EQ(box.Entries().size(), 1u);

        // Open everything up again so the folder can be removed; each entry before it is entered.
        fs::permissions(s.dir.Path(), fs::perms::owner_all, fs::perm_options::add);
        // The iterator enters a folder only when it is advanced, after the body has restored that
        // folder's rights. The top folder is opened up before the loop because the iterator opens
        // it at once.
        for (auto it = fs::recursive_directory_iterator(s.dir.Path());
             it != fs::recursive_directory_iterator(); ++it)
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add);
    }
}

}  // namespace
}  // namespace tommerly::app
