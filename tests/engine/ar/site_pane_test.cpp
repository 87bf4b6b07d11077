#include "engine/ar/site_pane.h"

#include <gtest/gtest.h>

#include <string>

#include "ar_rig.h"
#include "engine/ar/site_pane_commands.h"
#include "engine/render/texture.h"
#include "engine/script/script_runner.h"
#include "support/glb_builder.h"

namespace tommerly::engine {
namespace {

// A 4 m × 6 m box of a house (file units of 0.1 m; x mirrored as instantiated, so its corners run to −4 m),
// standing at (5, 0, 5) turned a quarter round, with the person 8 m off it.
struct PaneSite {
    PaneSite() : Pane(Rig.Device, Rig.Platform) {
        testing::GlbBuilder b;
        b.AddMeshNode("house", {{{0, 0, 0}, {40, 30, 60}}});
        std::string error;
        const Pose pose{{5, 0, 5}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0))};
        House = Rig.Device.Site().AddModel(b.Build(), pose, 0.1f, true, error);
        EXPECT_EQ(House, 0) << error;
        Rig.Device.Holder().StandAt({-3, 0, 1});
        Rig.Device.Holder().Face(90, 40);
    }
    glm::vec3 Site(glm::vec3 modelMetres) const {
        return Rig.Device.Site().ModelPointToSite(House, modelMetres);
    }
    glm::vec4 Colour(const Texture& t, glm::vec2 pixel) const {
        const uint8_t* p = &t.Pixels[(size_t(pixel.y) * size_t(t.Width) + size_t(pixel.x)) * 4];
        return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
    }

    testing::ArRig Rig;
    SitePane Pane;
    int House = -1;
    const glm::ivec2 Size{600, 800};
};

bool Near(glm::vec4 a, glm::vec4 b, float tol = 0.04f) {
    return glm::all(glm::lessThan(glm::abs(glm::vec3(a) - glm::vec3(b)), glm::vec3(tol)));
}

TEST(SitePane, ItsFrameHoldsTheHouseAndThePersonAndMapsBothWays) {
    PaneSite s;
    const SitePane::Frame f = s.Pane.FrameFor(s.Size);
    const glm::vec3 corners[] = {s.Site({0, 0, 0}), s.Site({-4, 0, 0}), s.Site({-4, 0, 6}), s.Site({0, 0, 6}),
                                 s.Rig.Device.Holder().Feet()};
    for (glm::vec3 c : corners) {
        const glm::vec2 p = f.ToPixel(c);
        EXPECT_GT(p.x, 0);
        EXPECT_GT(p.y, 0);
        EXPECT_LT(p.x, s.Size.x);
        EXPECT_LT(p.y, s.Size.y);
        EXPECT_NEAR(glm::length(f.ToSite(p) - glm::vec3(c.x, 0, c.z)), 0, 1e-4f) << c.x << ", " << c.z;
    }
    // x to the right, z up the picture; one scale both ways.
    EXPECT_GT(f.ToPixel({1, 0, 0}).x, f.ToPixel({0, 0, 0}).x);
    EXPECT_LT(f.ToPixel({0, 0, 1}).y, f.ToPixel({0, 0, 0}).y);
    EXPECT_NEAR(glm::length(f.ToPixel({1, 0, 0}) - f.ToPixel({0, 0, 0})),
                glm::length(f.ToPixel({0, 0, 1}) - f.ToPixel({0, 0, 0})), 1e-3f);

    // A person far out is still in the picture.
    s.Rig.Device.Holder().StandAt({60, 0, -40});
    const glm::vec2 far = s.Pane.FrameFor(s.Size).ToPixel(s.Rig.Device.Holder().Feet());
    EXPECT_TRUE(far.x > 0 && far.y > 0 && far.x < s.Size.x && far.y < s.Size.y) << far.x << ", " << far.y;
}

TEST(SitePane, PaintsTheHouseThePersonTheSetPointsAndThePlacedOutlineWhereTheyStand) {
    PaneSite s;
    // The app's session is the site shifted and turned a little: the pane puts the marks back on the site.
    s.Rig.Device.Errors.DriftM = 0.3f;
    s.Rig.Device.Errors.DriftYawDeg = 2;
    s.Rig.Device.Holder().WalkTo({-3, 0, 9});
    ASSERT_TRUE(s.Rig.UntilTracking());
    for (int i = 0; i < 600 && s.Rig.Device.Holder().Walking(); ++i)
        s.Rig.Step();
    ASSERT_GT(glm::length(s.Rig.Device.SiteToSessionPoint({0, 0, 0})), 1e-4f) << "the session has drifted";
    s.Rig.Device.Holder().Face(-90, 40);  // the camera's view away from the house
    const glm::vec3 first = s.Site({0, 0, 0}), outlineCorner = s.Site({-4, 0, 6});
    s.Pane.Given = [&] {
        SitePane::Marks m;
        m.Points = {s.Rig.Device.SiteToSessionPoint(first)};
        for (glm::vec3 c : {glm::vec3(0, 0, 0), glm::vec3(-4, 0, 0), glm::vec3(-4, 0, 6), glm::vec3(0, 0, 6)})
            m.Outline.push_back(s.Rig.Device.SiteToSessionPoint(s.Site(c)));
        return m;
    };
    Texture t(s.Size.x, s.Size.y);
    s.Pane.Paint(t);
    const SitePane::Frame f = s.Pane.FrameFor(s.Size);

    const glm::vec4 house{0.52f, 0.43f, 0.34f, 1}, person{0.1f, 0.2f, 0.55f, 1}, green{0.1f, 0.65f, 0.2f, 1},
        placed{0.05f, 0.45f, 0.85f, 1};
    EXPECT_TRUE(Near(s.Colour(t, f.ToPixel(s.Site({-2, 0, 3}))), house, 0.1f)) << "the house's middle";
    EXPECT_TRUE(Near(s.Colour(t, f.ToPixel(s.Rig.Device.Holder().Feet())), person)) << "the person";
    EXPECT_TRUE(Near(s.Colour(t, f.ToPixel(first)), green)) << "the first point";
    // Halfway along an edge of the outline, away from the points.
    const glm::vec2 edge = (f.ToPixel(outlineCorner) + f.ToPixel(s.Site({0, 0, 6}))) * 0.5f;
    EXPECT_TRUE(Near(s.Colour(t, edge), placed)) << "the placed outline";
    // Far from all of it: bare ground, and the picture is opaque everywhere.
    const glm::vec4 corner = s.Colour(t, {float(s.Size.x) - 5, 5});
    EXPECT_FALSE(Near(corner, house, 0.1f));
    for (size_t i = 3; i < t.Pixels.size(); i += 4)
        ASSERT_EQ(t.Pixels[i], 255) << "pixel " << i / 4;
}

TEST(SitePane, AClickWalksThePersonToTheSpotClicked) {
    PaneSite s;
    const glm::vec3 spot{1.5f, 0, -2.5f};
    s.Pane.Click(s.Pane.FrameFor(s.Size).ToPixel(spot), s.Size);
    EXPECT_TRUE(s.Rig.Device.Holder().Walking());
    for (int i = 0; i < 1200 && s.Rig.Device.Holder().Walking(); ++i)
        s.Rig.Step();
    EXPECT_NEAR(glm::length(s.Rig.Device.Holder().Feet() - spot), 0, 1e-3f);
}

TEST(SitePaneCommands, ClickSiteWalksThereAsAClickDoesAndRefusesWhatItCannotClick) {
    PaneSite s;
    SitePaneCommands clicks(s.Pane, s.Rig.Device, s.Size);
    const struct {
        const char* script;
        std::optional<glm::vec3> arrives;  // none: the run fails
    } cases[] = {
        {"click-site 1 -2", glm::vec3(1, 0, -2)},
        {"click-site model 2 7", s.Site({2, 0, 7})},
        {"click-site 900 0", std::nullopt},
    };
    for (const auto& c : cases) {
        ScriptRunner runner;
        runner.Add(clicks);
        ASSERT_EQ(runner.Load(c.script), std::nullopt) << c.script;
        for (int i = 0; i < 1500 && !runner.Ended(); ++i) {
            runner.BeforeFrame(1.0 / 60);
            s.Rig.Step();
        }
        EXPECT_TRUE(runner.Ended()) << c.script;
        EXPECT_EQ(runner.Failure().has_value(), !c.arrives) << c.script;
        if (c.arrives) {
            EXPECT_NEAR(glm::length(s.Rig.Device.Holder().Feet() - *c.arrives), 0, 1e-3f) << c.script;
        }
    }
    for (const char* bad : {"click-site 1", "click-site model 1 2 3", "click-site a b"}) {
        ScriptRunner runner;
        runner.Add(clicks);
        EXPECT_TRUE(runner.Load(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace tommerly::engine
