#include "engine/ar/desktop_ar.h"

#include <gtest/gtest.h>

#include "engine/platform/platform.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "support/glb_builder.h"
#include "support/temp_dir.h"

namespace tommerly::engine {
namespace {

// The model the site stands is parsed in the background: standing it costs the frame loop nothing up front,
// and it stands in the first frame after its parse has ended.
TEST(DesktopAr, StandsTheModelOnceItsParseEnds) {
    testing::TempDir dir;
    testing::GlbBuilder b;
    b.AddMeshNode("wall", {{{0, 0, 0}, {40, 24, 2}}});
    const auto glb = b.Build();
    dir.Write("model.glb", std::string(glb.begin(), glb.end()));

    Platform platform;
    platform.Log.SetPrinting(false);
    platform.Tasks.SetMode(TaskRunner::Mode::Stepped);
    std::vector<std::string> lines;
    auto listening =
        platform.Log.Listen([&](const std::string& m, const std::string&, LogLevel) { lines.push_back(m); });
    DesktopAr ar(platform);
    std::string error;
    ASSERT_TRUE(ar.StandModel(dir.File("model.glb"), 0.1f, error)) << error;
    EXPECT_EQ(ar.Device().Site().ModelCount(), 0) << "nothing parsed on the spot";
    EXPECT_FALSE(ar.ModelSettled());

    ar.BeforeFrame();
    EXPECT_FALSE(ar.ModelSettled()) << "not before its parse has run";
    platform.Tasks.RunPending();
    ar.BeforeFrame();
    EXPECT_TRUE(ar.ModelSettled());
    ASSERT_EQ(ar.Device().Site().ModelCount(), 1);
    // The person then stands 4 m outside the house.
    std::vector<MeshRenderer*> renderers;
    ar.Device().Site().Model(0).Root->GetComponentsInChildren(renderers, true);
    ASSERT_EQ(renderers.size(), 1u);
    EXPECT_NEAR(ar.Device().Holder().Feet().z, renderers[0]->WorldBounds().Min().z - 4, 1e-4f);

    DesktopAr other(platform);
    EXPECT_FALSE(other.StandModel(dir.File("missing.glb"), 0.1f, error));
    EXPECT_NE(error.find("missing.glb"), std::string::npos);
}

}  // namespace
}  // namespace tommerly::engine
