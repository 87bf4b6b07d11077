#include "app/account/package_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "app/account/sha256_hex.h"
#include "engine/platform/platform.h"
#include "support/temp_dir.h"

namespace tommerly::app {
namespace {

namespace fs = std::filesystem;
using Fault = DownloadCheck::Fault;

PublishedPackage ListFor(const std::string& version, const std::map<std::string, std::string>& files) {
    PublishedPackage p;
    p.Version = version;
    p.PublishedAt = "2027-01-02T10:00:00.0000000+00:00";
    for (const auto& [name, bytes] : files)
        p.Files.push_back({name, bytes.size(), Sha256Hex(bytes)});
    return p;
}

struct PackageCacheTest : ::testing::Test {
    testing::TempDir dir;
    engine::Platform platform;
    PackageCacheTest() {
        platform.Log.SetPrinting(false);
        platform.DataFolder = dir.Path();
    }
};

TEST(Sha256Hex, KnownDigests) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// A new version replaces the one that opens only when every listed file came whole; whatever was wrong
// with it, the old version still opens, its files untouched, and nothing of the new one is left.
TEST_F(PackageCacheTest, KeepsANewVersionOnlyWholeAndTheOldOneOtherwise) {
    const std::map<std::string, std::string> v1 = {{"model.glb", "glTF-v1"}, {"elements.json", "[1]"}};
    const std::map<std::string, std::string> v2 = {
        {"model.glb", "glTF-v2-bigger"}, {"elements.json", "[1,2]"}, {"tilvalg.json", "{}"}};
    struct Case {
        const char* what;
        std::map<std::string, std::string> arrived;
        Fault fault;
        const char* file;
    } cases[] = {
        {"good", v2, Fault::None, ""},
        {"wrong size",
         {{"model.glb", "glTF-v2-bigge"}, {"elements.json", "[1,2]"}, {"tilvalg.json", "{}"}},
         Fault::WrongSize,
         "model.glb"},
        {"wrong hash (same size)",
         {{"model.glb", "glTF-v2-bigger"}, {"elements.json", "[1,3]"}, {"tilvalg.json", "{}"}},
         Fault::WrongHash,
         "elements.json"},
        {"interrupted (a file never came)",
         {{"model.glb", "glTF-v2-bigger"}, {"elements.json", "[1,2]"}},
         Fault::Missing,
         "tilvalg.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir fresh;
        platform.DataFolder = fresh.Path();
        PackageCache cache(platform);
        ASSERT_TRUE(cache.Accept("361580", ListFor("1", v1), v1).Kept());

        const DownloadCheck check = cache.Accept("361580", ListFor("2", v2), c.arrived);
        EXPECT_EQ(check.Problem, c.fault);
        EXPECT_EQ(check.File, c.file);
        const auto current = cache.Current("361580");
        ASSERT_TRUE(current);
        if (c.fault == Fault::None) {
            EXPECT_EQ(current->Version, "2");
            EXPECT_FALSE(check.SentenceNo(true));
            for (const auto& [name, bytes] : v2) {
                std::ifstream in(fs::path(current->FolderPath) / name, std::ios::binary);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes) << name;
            }
        } else {
            EXPECT_EQ(current->Version, "1");
            std::ifstream in(fs::path(current->FolderPath) / "model.glb", std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "glTF-v1");
            EXPECT_FALSE(fs::exists(fs::path(cache.ProjectFolder("361580")) / "2"));
            EXPECT_FALSE(fs::exists(fs::path(cache.ProjectFolder("361580")) / "2.ny"));
            const auto sentence = check.SentenceNo(true);
            ASSERT_TRUE(sentence);
            EXPECT_NE(sentence->find(c.file), std::string::npos) << *sentence;
            EXPECT_NE(sentence->find("Den forrige åpnes fortsatt."), std::string::npos) << *sentence;
        }
    }
}

// A write cut off by a crash leaves a half-filled ".ny" folder and the old pointer: the old version opens,
// and the next good download of the same version is kept in spite of the leftovers.
TEST_F(PackageCacheTest, AHalfWrittenVersionIsNeverTheOneThatOpens) {
    const std::map<std::string, std::string> v1 = {{"model.glb", "one"}, {"elements.json", "[]"}};
    const std::map<std::string, std::string> v2 = {{"model.glb", "two"}, {"elements.json", "[2]"}};
    PackageCache cache(platform);
    ASSERT_TRUE(cache.Accept("p", ListFor("1", v1), v1).Kept());
    const fs::path staging = fs::path(cache.ProjectFolder("p")) / "2.ny";
    fs::create_directories(staging);
    std::ofstream(staging / "model.glb") << "tw";

    EXPECT_EQ(cache.Current("p")->Version, "1");
    ASSERT_TRUE(cache.Accept("p", ListFor("2", v2), v2).Kept());
    EXPECT_EQ(cache.Current("p")->Version, "2");
    EXPECT_FALSE(fs::exists(staging));
    // The old version stays readable beside the new one.
    EXPECT_TRUE(fs::exists(fs::path(cache.ProjectFolder("p")) / "1" / "model.glb"));
}

// A kept package whose file was cut short afterwards does not open (a model that cannot load would).
TEST_F(PackageCacheTest, AKeptPackageWithAShortFileIsNotOffered) {
    const std::map<std::string, std::string> v1 = {{"model.glb", "model bytes"}, {"elements.json", "[]"}};
    PackageCache cache(platform);
    ASSERT_TRUE(cache.Accept("p", ListFor("1", v1), v1).Kept());
    fs::resize_file(fs::path(cache.Current("p")->FolderPath) / "model.glb", 3);
    EXPECT_FALSE(cache.Current("p"));
}

}  // namespace
}  // namespace tommerly::app
