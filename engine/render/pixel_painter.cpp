#include "engine/render/pixel_painter.h"

#include <algorithm>
#include <cmath>

namespace tommerly::engine {

void PixelPainter::Blend(int x, int y, glm::vec4 c) {
    if (x < 0 || y < 0 || x >= _t.Width || y >= _t.Height) return;
    uint8_t* p = &_t.Pixels[(size_t(y) * size_t(_t.Width) + size_t(x)) * 4];
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    for (int i = 0; i < 3; ++i) {
        const float under = float(p[i]) / 255.0f;
        const float over = std::clamp(c[i], 0.0f, 1.0f);
        p[i] = static_cast<uint8_t>(std::lround((over * a + under * (1 - a)) * 255));
    }
    const float under = float(p[3]) / 255.0f;
    p[3] = static_cast<uint8_t>(std::lround((a + under * (1 - a)) * 255));
}

void PixelPainter::Fill(glm::vec4 c) {
    FillRect({0, 0}, {float(_t.Width), float(_t.Height)}, c);
}

void PixelPainter::FillRect(glm::vec2 min, glm::vec2 max, glm::vec4 c) {
    const int x0 = std::max(0, int(std::lround(min.x))), x1 = std::min(_t.Width, int(std::lround(max.x)));
    const int y0 = std::max(0, int(std::lround(min.y))), y1 = std::min(_t.Height, int(std::lround(max.y)));
    if (c.a >= 1) {
        // Opaque: the same four bytes everywhere, nothing to blend.
        const uint8_t px[4] = {static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255)),
                               static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255)),
                               static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255)), 255};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                std::copy_n(px, 4, &_t.Pixels[(size_t(y) * size_t(_t.Width) + size_t(x)) * 4]);
        return;
    }
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            Blend(x, y, c);
}

void PixelPainter::Line(glm::vec2 a, glm::vec2 b, float width, glm::vec4 c) {
    const float r = std::max(0.5f, width * 0.5f);
    const glm::vec2 lo = glm::min(a, b) - r, hi = glm::max(a, b) + r;
    const int x0 = std::max(0, int(std::floor(lo.x))), x1 = std::min(_t.Width - 1, int(std::ceil(hi.x)));
    const int y0 = std::max(0, int(std::floor(lo.y))), y1 = std::min(_t.Height - 1, int(std::ceil(hi.y)));
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float reach = r + 0.5f;
    for (int y = y0; y <= y1; ++y) {
        // Only the stretch of the row the line's band crosses: the points of the segment within `reach` of
        // the row, widened by `reach` either side.
        const float sy = float(y) + 0.5f;
        float t0 = 0, t1 = 1;
        if (std::abs(ab.y) > 1e-6f) {
            const float ta = (sy - reach - a.y) / ab.y, tb = (sy + reach - a.y) / ab.y;
            t0 = std::max(0.0f, std::min(ta, tb));
            t1 = std::min(1.0f, std::max(ta, tb));
            if (t0 > t1) continue;
        }
        const float xa = a.x + ab.x * t0, xb = a.x + ab.x * t1;
        const int rx0 = std::max(x0, int(std::floor(std::min(xa, xb) - reach)));
        const int rx1 = std::min(x1, int(std::ceil(std::max(xa, xb) + reach)));
        for (int x = rx0; x <= rx1; ++x) {
            const glm::vec2 p(float(x) + 0.5f, float(y) + 0.5f);
            const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
            const float d = glm::length(p - (a + ab * t));
            // A pixel's worth of soft edge, so that thin slanted lines do not stair-step.
            const float cover = std::clamp(r + 0.5f - d, 0.0f, 1.0f);
            if (cover > 0) Blend(x, y, {c.r, c.g, c.b, c.a * cover});
        }
    }
}

void PixelPainter::Outline(const std::vector<glm::vec2>& points, float width, glm::vec4 c) {
    for (size_t i = 0; i < points.size() && points.size() >= 2; ++i)
        Line(points[i], points[(i + 1) % points.size()], width, c);
}

void PixelPainter::Disc(glm::vec2 centre, float radius, glm::vec4 c) {
    Line(centre, centre, radius * 2, c);
}

void PixelPainter::Ring(glm::vec2 centre, float radius, float width, glm::vec4 c) {
    const int x0 = std::max(0, int(std::floor(centre.x - radius - width)));
    const int x1 = std::min(_t.Width - 1, int(std::ceil(centre.x + radius + width)));
    const int y0 = std::max(0, int(std::floor(centre.y - radius - width)));
    const int y1 = std::min(_t.Height - 1, int(std::ceil(centre.y + radius + width)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float d = glm::length(glm::vec2(float(x) + 0.5f, float(y) + 0.5f) - centre);
            const float cover = std::clamp(width * 0.5f + 0.5f - std::abs(d - radius), 0.0f, 1.0f);
            if (cover > 0) Blend(x, y, {c.r, c.g, c.b, c.a * cover});
        }
}

void PixelPainter::FillPolygon(const std::vector<glm::vec2>& points, glm::vec4 c) {
    if (points.size() < 3) return;
    float top = points[0].y, bottom = points[0].y;
    for (glm::vec2 p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const int y0 = std::max(0, int(std::floor(top))), y1 = std::min(_t.Height - 1, int(std::ceil(bottom)));
    std::vector<float> xs;
    for (int y = y0; y <= y1; ++y) {
        const float sy = float(y) + 0.5f;
        xs.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const glm::vec2 a = points[i], b = points[(i + 1) % points.size()];
            if ((a.y <= sy) == (b.y <= sy)) continue;
            xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            const int x0 = std::max(0, int(std::ceil(xs[i] - 0.5f)));
            const int x1 = std::min(_t.Width - 1, int(std::floor(xs[i + 1] - 0.5f)));
            for (int x = x0; x <= x1; ++x)
                Blend(x, y, c);
        }
    }
}

}  // namespace tommerly::engine
