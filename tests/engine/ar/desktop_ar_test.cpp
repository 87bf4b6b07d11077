#include "engine/ar/desktop_ar.h"

#include <gtest/gtest.h>

#include "engine/platform/platform.h"
#include "support/glb_builder.h"
#include "support/temp_dir.h"

namespace tommerly::engine {
namespace {

// The model the site stands is parsed in the background: standing it costs the frame loop nothing up front,
// and a script that speaks of the model waits until it stands.
TEST(DesktopAr, StandsTheModelOnceItsParseEndsAndTheScriptWaitsForIt) {
    testing::TempDir dir;
    testing::GlbBuilder b;
    b.AddMeshNode("wall", {{{0, 0, 0}, {40, 24, 2}}});
    const auto glb = b.Build();
    dir.Write("model.glb", std::string(glb.begin(), glb.end()));
    dir.Write("walk.script", "stand model 1 0 -3\nlog stood\n");

    Platform platform;
    platform.Log.SetPrinting(false);
    platform.Tasks.SetMode(TaskRunner::Mode::Stepped);
    std::vector<std::string> lines;
    auto listening =
        platform.Log.Listen([&](const std::string& m, const std::string&, LogLevel) { lines.push_back(m); });
    DesktopAr ar(platform);
    std::string error;
    ASSERT_TRUE(ar.StandModel(dir.File("model.glb"), 0.1f, error)) << error;
    ASSERT_TRUE(ar.RunScript(dir.File("walk.script"), error)) << error;
    EXPECT_EQ(ar.Device().Site().ModelCount(), 0) << "nothing parsed on the spot";
    EXPECT_FALSE(ar.ModelSettled());

    ar.BeforeFrame(1.0 / 60);
    EXPECT_TRUE(lines.empty()) << "the script waits for the model";
    platform.Tasks.RunPending();
    ar.BeforeFrame(1.0 / 60);
    EXPECT_TRUE(ar.ModelSettled());
    ASSERT_EQ(ar.Device().Site().ModelCount(), 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"[script] stood"}));

    DesktopAr other(platform);
    EXPECT_FALSE(other.StandModel(dir.File("missing.glb"), 0.1f, error));
    EXPECT_NE(error.find("missing.glb"), std::string::npos);
}

}  // namespace
}  // namespace tommerly::engine
