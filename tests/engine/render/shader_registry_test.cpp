/*
 * Checks shader sources and name lookups against the real asset folder. Built-in shaders are first
 * written out as files in a temporary folder, so that one list holds them and the package's own
 * and the same external tool judges both. The lookup tests pair names that must be found with
 * unknown names and with path-like names that must be refused.
 */
#include "engine/render/shader_registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace tommerly::engine {
namespace {

namespace fs = std::filesystem;

// Runs the offline GLSL ES checker on one file; its report when the shader is rejected.
std::string Validate(const fs::path& file) {
    const std::string cmd = "glslangValidator '" + file.string() + "' 2>&1";
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "cannot run glslangValidator";
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
        out += buf;
    const int rc = pclose(p);
    // The exit status decides, so output printed with status 0 is dropped. A silent failure gets a
    // text of its own, because an empty report means the shader passed.
    return rc == 0 ? "" : (out.empty() ? "glslangValidator failed (is glslang-tools installed?)" : out);
}

TEST(ShaderRegistry, EveryShaderIsValidGlslEs300) {
    const fs::path dir = fs::path(::testing::TempDir()) / "shaders-check";
    fs::create_directories(dir);
    std::vector<fs::path> files;
    int n = 0;
    for (const Shader& s : ShaderRegistry::BuiltIns()) {
        // The checker picks the shader stage from the extension, so each half needs its own.
        for (auto [ext, text] : {std::pair{".vert", &s.Vertex}, std::pair{".frag", &s.Fragment}}) {
            const fs::path f = dir / ("builtin" + std::to_string(n) + ext);
            // The unnamed stream closes at the end of this statement, so the text is on disk
            // before the checker opens the file.
            std::ofstream(f) << *text;
            files.push_back(f);
        }
        ++n;
    }
    for (const auto& e : fs::directory_iterator(fs::path(TOMMERLY_ASSETS_DIR) / "shaders"))
        files.push_back(e.path());
    // An empty list would let the loop below pass without checking a single shader.
    ASSERT_GE(files.size(), 8u);
    for (const auto& f : files) {
        std::ifstream in(f);
        std::string first;
        std::getline(in, first);
        EXPECT_EQ(first, "#version 300 es") << f;
        EXPECT_EQ(Validate(f), "") << f;
    }
    fs::remove_all(dir);
}

TEST(ShaderRegistry, FindsBuiltInsAndPackageShadersByNameOnly) {
    const std::string package = TOMMERLY_ASSETS_DIR;
    ShaderRegistry reg(package);
    ASSERT_TRUE(reg.Find(shaders::Unlit));
    ASSERT_TRUE(reg.Find(shaders::Lit));
    auto timber = reg.Find("Timber");
    ASSERT_TRUE(timber);
    EXPECT_NE(timber->Fragment.find("void main"), std::string::npos);
    EXPECT_EQ(reg.Find("Timber"), timber) << "loaded once";
    EXPECT_FALSE(reg.Find("NoSuchShader"));
    EXPECT_FALSE(reg.Find("../shaders/Timber")) << "a name cannot reach outside the shader folder";
    const std::string none;
    ShaderRegistry empty(none);
    EXPECT_FALSE(empty.Find("Timber"));
    EXPECT_TRUE(empty.Find(shaders::Unlit));
}

TEST(PictureResource, TheMarkIsInThePackageAndNothingOutsideIt) {
    const std::string package = TOMMERLY_ASSETS_DIR;
    auto mark = Texture::FromResource(package, "mark");
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->Width, mark->Height);
    EXPECT_GE(mark->Width, 150);
    // Its corners are transparent (a rounded square) and its middle is not.
    EXPECT_EQ(mark->Pixels[3], 0);
    // Four bytes a pixel, row by row: a 150 × 150 picture has its middle at (75 * 150 + 75) * 4 =
    // 45300, with alpha 3 bytes on.
    const size_t mid = (size_t(mark->Height / 2) * size_t(mark->Width) + size_t(mark->Width / 2)) * 4;
    EXPECT_EQ(mark->Pixels[mid + 3], 255);
    EXPECT_FALSE(Texture::FromResource(package, "no-such-picture"));
    EXPECT_FALSE(Texture::FromResource(package, "../assets/mark"));
}

}  // namespace
}  // namespace tommerly::engine
