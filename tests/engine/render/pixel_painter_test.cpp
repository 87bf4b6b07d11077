#include "engine/render/pixel_painter.h"

#include <gtest/gtest.h>

#include <string>

namespace tommerly::engine {
namespace {

const uint8_t* At(const Texture& t, int x, int y) {
    return &t.Pixels[(size_t(y) * size_t(t.Width) + size_t(x)) * 4];
}
bool IsRed(const Texture& t, int x, int y) {
    const uint8_t* p = At(t, x, y);
    return p[0] == 255 && p[1] == 0 && p[2] == 0;
}

// Every pixel centre inside a filled polygon is painted and none outside: a triangle, a concave L and a
// shape reaching off the picture.
TEST(PixelPainter, AFilledPolygonPaintsExactlyThePixelCentresInsideIt) {
    const struct {
        const char* name;
        std::vector<glm::vec2> points;
    } shapes[] = {
        {"triangle", {{2, 2}, {30, 4}, {10, 28}}},
        {"L", {{4, 4}, {12, 4}, {12, 20}, {28, 20}, {28, 28}, {4, 28}}},
        {"off the edge", {{-10, -10}, {20, -5}, {40, 41}}},
    };
    for (const auto& s : shapes) {
        Texture t(32, 32);
        PixelPainter(t).FillPolygon(s.points, {1, 0, 0, 1});
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Even-odd at the pixel centre.
                const glm::vec2 c(float(x) + 0.5f, float(y) + 0.5f);
                bool inside = false;
                for (size_t i = 0, j = s.points.size() - 1; i < s.points.size(); j = i++) {
                    const glm::vec2 a = s.points[i], b = s.points[j];
                    if ((a.y > c.y) != (b.y > c.y) && c.x < (b.x - a.x) * (c.y - a.y) / (b.y - a.y) + a.x)
                        inside = !inside;
                }
                EXPECT_EQ(IsRed(t, x, y), inside) << s.name << " at " << x << ", " << y;
            }
    }
}

TEST(PixelPainter, ColoursBlendByTheirAlphaAndShapesStopAtTheEdges) {
    Texture t(8, 8);
    PixelPainter p(t);
    p.Fill({0, 0, 1, 1});
    p.FillRect({0, 0}, {4, 8}, {1, 1, 1, 0.5f});
    EXPECT_EQ(At(t, 1, 1)[0], 128);
    EXPECT_EQ(At(t, 1, 1)[2], 255);
    EXPECT_EQ(At(t, 6, 1)[0], 0);
    // A disc and a line far off the picture change nothing and do not write outside it.
    const std::vector<uint8_t> before = t.Pixels;
    p.Disc({-50, -50}, 10, {1, 0, 0, 1});
    p.Line({100, 100}, {200, 150}, 5, {1, 0, 0, 1});
    EXPECT_EQ(t.Pixels, before);
    // A line is painted along its length, as wide as asked, and not beyond its round ends.
    Texture l(40, 9);
    PixelPainter(l).Line({5, 4.5f}, {35, 4.5f}, 3, {1, 0, 0, 1});
    for (int x = 5; x < 35; ++x) {
        EXPECT_TRUE(IsRed(l, x, 4)) << x;
        EXPECT_TRUE(IsRed(l, x, 3)) << x;
        EXPECT_FALSE(IsRed(l, x, 0)) << x;
    }
    EXPECT_EQ(At(l, 39, 4)[0], 0);
    EXPECT_EQ(At(l, 0, 4)[0], 0);
}

}  // namespace
}  // namespace tommerly::engine
