// Draws the app's mark: a timber wall frame (plates, studs, a window header and sill) in the accent colour
// on a dark rounded square, with a dimension line under it, as the launch card shows it.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Rgba {
    float r, g, b, a;
};

constexpr Rgba kGround{0.067f, 0.082f, 0.110f, 1};
constexpr Rgba kTimber{1, 0.690f, 0.125f, 1};
constexpr Rgba kTimberDark{0.52f, 0.30f, 0.03f, 1};
constexpr Rgba kBlueprint{0.435f, 0.608f, 0.878f, 1};
constexpr Rgba kGlass{0.435f, 0.608f, 0.878f, 0.22f};

// The mark in a 100 × 100 box, y downward: the colour at a point (alpha 0 outside every shape).
Rgba Sample(float x, float y) {
    Rgba out{0, 0, 0, 0};
    auto over = [&](Rgba c) {
        const float a = c.a + out.a * (1 - c.a);
        if (a <= 0) return;
        out = {(c.r * c.a + out.r * out.a * (1 - c.a)) / a, (c.g * c.a + out.g * out.a * (1 - c.a)) / a,
               (c.b * c.a + out.b * out.a * (1 - c.a)) / a, a};
    };
    auto inRect = [&](float x0, float y0, float w, float h) {
        return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
    };
    // A piece of timber: a lighter face inside a darker rim.
    auto piece = [&](float x0, float y0, float w, float h) {
        if (!inRect(x0, y0, w, h)) return;
        over(inRect(x0 + 1.2f, y0 + 1.2f, w - 2.4f, h - 2.4f) ? kTimber : kTimberDark);
    };
    // Rounded square.
    const float r = 18;
    const float dx = std::max({0.0f, std::abs(x - 50) - (50 - r)}),
                dy = std::max({0.0f, std::abs(y - 50) - (50 - r)});
    if (dx * dx + dy * dy <= r * r) over(kGround);
    if (inRect(38, 38, 24, 20)) over(kGlass);
    piece(16, 16, 68, 6);  // top plate
    piece(16, 70, 68, 6);  // bottom plate
    piece(16, 22, 6, 48);  // studs
    piece(78, 22, 6, 48);
    piece(32, 22, 6, 48);
    piece(62, 22, 6, 48);
    piece(38, 32, 24, 6);  // header
    piece(38, 58, 24, 5);  // sill
    piece(47, 63, 6, 7);   // cripple under the sill
    // Dimension line with end ticks.
    if (inRect(16, 84.2f, 68, 1.2f) || inRect(16, 81, 1.2f, 7.6f) || inRect(82.8f, 81, 1.2f, 7.6f))
        over(kBlueprint);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: mark_gen OUT.png [SIZE]\n");
        return 2;
    }
    const int size = argc > 2 ? std::atoi(argv[2]) : 450;
    if (size < 16 || size > 4096) {
        std::fprintf(stderr, "mark_gen: SIZE must be 16 to 4096\n");
        return 2;
    }
    constexpr int kSub = 4;  // samples per pixel each way
    std::vector<unsigned char> pixels(size_t(size) * size_t(size) * 4);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const float x = (float(px) + (float(sx) + 0.5f) / kSub) * 100.0f / float(size);
                    const float y = (float(py) + (float(sy) + 0.5f) / kSub) * 100.0f / float(size);
                    const Rgba c = Sample(x, y);
                    r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
                }
            unsigned char* p = &pixels[(size_t(py) * size_t(size) + size_t(px)) * 4];
            const float n = kSub * kSub;
            p[0] = (unsigned char)std::lround(a > 0 ? r / a * 255 : 0);
            p[1] = (unsigned char)std::lround(a > 0 ? g / a * 255 : 0);
            p[2] = (unsigned char)std::lround(a > 0 ? b / a * 255 : 0);
            p[3] = (unsigned char)std::lround(a / n * 255);
        }
    if (!stbi_write_png(argv[1], size, size, 4, pixels.data(), size * 4)) {
        std::fprintf(stderr, "mark_gen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
