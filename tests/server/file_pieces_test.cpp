#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "server/support/service_under_test.h"

namespace tommerly::testing {
namespace {

class FilePieces : public ::testing::TestWithParam<Engine> {};

// A stored file read in pieces gives exactly the bytes of the whole, at its start, across the store's
// 1 MB pieces and at its end (where fewer or none are left); over HTTP the file comes whole from pieces.
TEST_P(FilePieces, APieceIsExactlyThoseBytesOfTheWholeFile) {
    ServiceUnderTest s(GetParam());
    TOMMERLY_NEED_SERVICE(s);
    // The bundled model, seeded as the demo's published v1, is a little over one piece.
    const auto whole = s.Org().ReadFile("361580", "v1", "model.glb");
    ASSERT_TRUE(whole);
    const uint64_t size = whole->size();
    const uint64_t piece = 1024 * 1024;
    ASSERT_GT(size, piece + 10);

    struct Case {
        uint64_t From;
        uint64_t Count;
    } cases[] = {{0, 1},         {0, size},       {0, UINT64_MAX}, {5, 7},         {piece - 3, 6},
                 {piece, piece}, {size - 3, 100}, {size, 10},      {size + 5, 10}, {piece - 1, size}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.From) + " + " + std::to_string(c.Count));
        const auto got = s.Org().ReadFilePiece("361580", "v1", "model.glb", c.From, c.Count);
        ASSERT_TRUE(got);
        const std::string expected = c.From >= size ? std::string() : whole->substr(c.From, c.Count);
        EXPECT_EQ(got->size(), expected.size());
        EXPECT_TRUE(*got == expected);
    }
    EXPECT_FALSE(s.Org().ReadFilePiece("361580", "v1", "tegning.pdf", 0, 10));
    EXPECT_FALSE(s.Org().ReadFilePiece("361580", "v9", "model.glb", 0, 10));

    const auto served =
        s.Call("GET", "/v1/projects/361580/versions/v1/files/model.glb", "", s.Token("leder"));
    ASSERT_EQ(served.Status, 200);
    EXPECT_EQ(served.Body.size(), size);
    EXPECT_TRUE(served.Body == *whole);
}

INSTANTIATE_TEST_SUITE_P(Engines, FilePieces, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

}  // namespace
}  // namespace tommerly::testing
