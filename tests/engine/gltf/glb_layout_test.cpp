#include "engine/gltf/glb_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "support/glb_builder.h"

namespace tommerly::engine {
namespace {

TEST(GlbBuffers, FindsTheFirstBufferOfTheTopLevelArrayOnly) {
    struct Case {
        const char* what;
        std::string json;
        bool found;
        size_t count = 0;
        bool uri = false;
        std::optional<uint64_t> length;
    };
    const std::vector<Case> cases{
        {"plain", R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":12}]})", true, 1, false, 12},
        {"spaced", "{ \"buffers\" :\n [ { \"name\" : \"b\" ,\t\"byteLength\" : 40 } ] }", true, 1, false, 40},
        {"with a uri", R"({"buffers":[{"byteLength":12,"uri":"x.bin"}]})", true, 1, true, 12},
        {"two", R"({"buffers":[{"byteLength":12},{"byteLength":4,"uri":"y"}]})", true, 2, false, 12},
        {"none listed", R"({"buffers":[]})", true, 0, false, std::nullopt},
        {"quoted and nested look-alikes",
         R"({"asset":{"generator":"\"buffers\":[{\\","buffers":[{"byteLength":1}]},"buffers":[{"byteLength":7}]})",
         true, 1, false, 7},
        {"length not a whole number", R"({"buffers":[{"byteLength":1.5}]})", true, 1, false, std::nullopt},
        {"length written twice", R"({"buffers":[{"byteLength":4,"byteLength":8}]})", true, 1, false,
         std::nullopt},
        {"length too large", R"({"buffers":[{"byteLength":99999999999999999999999}]})", true, 1, false,
         std::nullopt},
        {"no buffers", R"({"asset":{}})", false, 0, false, std::nullopt},
        {"buffers named twice", R"({"buffers":[{"byteLength":4}],"buffers":[{"byteLength":8}]})", false, 0,
         false, std::nullopt},
        {"unterminated string", R"({"buffers":[{"byteLength":4}],"x":"abc)", false, 0, false, std::nullopt},
        {"missing bracket", R"({"buffers":[{"byteLength":4})", false, 0, false, std::nullopt},
        {"not an object", R"([{"buffers":[]}])", false, 0, false, std::nullopt},
        {"trailing text", R"({"buffers":[{"byteLength":4}]} x)", false, 0, false, std::nullopt},
        // Other members are passed over by their brackets, however deep; the buffers are read closely.
        {"deep elsewhere", "{\"x\":" + std::string(5000, '[') + std::string(5000, ']') + ",\"buffers\":[]}",
         true, 0, false, std::nullopt},
        {"deep in the buffer",
         "{\"buffers\":[{\"x\":" + std::string(5000, '[') + std::string(5000, ']') + ",\"byteLength\":4}]}",
         false, 0, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto b = GlbBuffers::Find(c.json);
        ASSERT_EQ(b.has_value(), c.found) << c.what;
        if (!b) continue;
        EXPECT_EQ(b->Count, c.count) << c.what;
        EXPECT_EQ(b->FirstHasUri, c.uri) << c.what;
        EXPECT_EQ(b->FirstByteLength, c.length) << c.what;
        if (c.count > 0) {
            // Members start right after the first buffer's brace.
            ASSERT_GT(b->FirstMembersAt, 0u) << c.what;
            EXPECT_EQ(c.json[b->FirstMembersAt - 1], '{') << c.what;
        }
        if (c.length) {  // and the length is found where it is written
            EXPECT_EQ(c.json.substr(b->FirstByteLengthAt, b->FirstByteLengthSize), std::to_string(*c.length))
                << c.what;
        }
        EXPECT_FALSE(b->NamesImages) << c.what;
    }
}

TEST(GlbBuffers, TellsWhetherTheFileHasPictures) {
    EXPECT_TRUE(
        GlbBuffers::Find(R"({"images":[{"bufferView":0}],"buffers":[{"byteLength":4}]})")->NamesImages);
    // The name alone does not count: here images belongs to a nested object.
    EXPECT_FALSE(GlbBuffers::Find(R"({"x":{"images":[]},"buffers":[{"byteLength":4}]})")->NamesImages)
        << "only at the top level";
}

TEST(GlbLayout, ReadsTheChunksOfAContainerAndRefusesBrokenOnes) {
    testing::GlbBuilder builder;
    builder.AddMeshNode("wall", {{{0, 0, 0}, {1, 2, 3}}});
    const auto glb = builder.Build();
    const auto l = GlbLayout::Read(glb.data(), glb.size());
    ASSERT_TRUE(l);
    // A 12-byte file header and the 8-byte header of the JSON chunk come first, which makes 20.
    EXPECT_EQ(l->JsonOffset, 20u);
    EXPECT_EQ(glb[l->JsonOffset], '{');
    // The BIN chunk has an 8-byte header of its own between the end of the JSON and its data: four
    // bytes of length, then four of type.
    EXPECT_EQ(l->BinOffset, l->JsonOffset + l->JsonSize + 8);
    EXPECT_EQ(l->BinOffset + l->BinSize, glb.size());

    EXPECT_FALSE(GlbLayout::Read(glb.data(), glb.size() - 1)) << "shorter than its header says";
    // One byte less than the two headers in front of the JSON need.
    EXPECT_FALSE(GlbLayout::Read(glb.data(), 19));
    // Each kind of damage gets its own copy, so a refusal can come from that one change only.
    auto bin = glb;
    bin[l->BinOffset - 4] = 'X';  // the BIN chunk's type
    EXPECT_FALSE(GlbLayout::Read(bin.data(), bin.size()));
    auto longBin = glb;
    longBin[l->BinOffset - 8] += 4;  // the BIN chunk claims more than the file holds
    EXPECT_FALSE(GlbLayout::Read(longBin.data(), longBin.size()));
}

}  // namespace
}  // namespace tommerly::engine
