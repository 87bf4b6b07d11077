#include "engine/ar/site_pane.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ar/simulated_ar_device.h"
#include "engine/platform/platform.h"
#include "engine/render/pixel_painter.h"
#include "engine/render/texture.h"

namespace tommerly::engine {
namespace {

constexpr float MarginM = 8;      // of site round the house
constexpr float LeastSpanM = 24;  // the smallest stretch of site the pane shows across
constexpr float FootprintHeightM = 0.05f;

const glm::vec4 Ground{0.80f, 0.82f, 0.76f, 1};
const glm::vec4 GridMetre{0, 0, 0, 0.05f};
const glm::vec4 GridFive{0, 0, 0, 0.14f};
const glm::vec4 FoundGround{0.25f, 0.55f, 0.95f, 0.18f};
const glm::vec4 FoundEdge{0.25f, 0.55f, 0.95f, 0.55f};
const glm::vec4 House{0.52f, 0.43f, 0.34f, 0.9f};
const glm::vec4 HouseEdge{0.25f, 0.19f, 0.13f, 1};
const glm::vec4 View{1.0f, 0.82f, 0.2f, 0.3f};
const glm::vec4 ViewEdge{0.85f, 0.6f, 0.05f, 0.8f};
const glm::vec4 Person{0.1f, 0.2f, 0.55f, 1};
const glm::vec4 White{1, 1, 1, 1};
const glm::vec4 FirstPoint{0.1f, 0.65f, 0.2f, 1};
const glm::vec4 LaterPoint{0.95f, 0.45f, 0.1f, 1};
const glm::vec4 Placed{0.05f, 0.45f, 0.85f, 1};
const glm::vec4 Scale{0.15f, 0.15f, 0.15f, 1};
const glm::vec4 Border{0.2f, 0.2f, 0.2f, 1};

}  // namespace

glm::vec2 SitePane::Frame::ToPixel(glm::vec3 site) const {
    return {float(Size.x) * 0.5f + (site.x - CentreXz.x) * PixelsPerMetre,
            float(Size.y) * 0.5f - (site.z - CentreXz.y) * PixelsPerMetre};
}

glm::vec3 SitePane::Frame::ToSite(glm::vec2 pixel) const {
    return {CentreXz.x + (pixel.x - float(Size.x) * 0.5f) / PixelsPerMetre, 0,
            CentreXz.y - (pixel.y - float(Size.y) * 0.5f) / PixelsPerMetre};
}

std::vector<glm::vec3> SitePane::HouseOutline() const {
    const SimulatedSite& site = _device.Site();
    std::vector<glm::vec3> out;
    if (site.ModelCount() == 0) return out;
    const auto f = site.GroundFootprint(0, FootprintHeightM);
    if (!f) return out;
    for (glm::vec2 c : {f->Min, glm::vec2(f->Max.x, f->Min.y), f->Max, glm::vec2(f->Min.x, f->Max.y)})
        out.push_back(site.ModelPointToSite(0, {c.x, 0, c.y}));
    return out;
}

SitePane::Frame SitePane::FrameFor(glm::ivec2 size) const {
    // The house, the person and the points, with room round them; never less than a street's width.
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    auto take = [&](glm::vec3 p) {
        lo = glm::min(lo, glm::vec2(p.x, p.z));
        hi = glm::max(hi, glm::vec2(p.x, p.z));
    };
    for (glm::vec3 p : HouseOutline())
        take(p);
    const glm::vec3 feet = _device.Holder().Feet();
    if (lo.x > hi.x) take(feet);
    lo -= MarginM;
    hi += MarginM;
    // Beyond the margin the picture follows the person, with a little room round them.
    take(feet - glm::vec3(2, 0, 2));
    take(feet + glm::vec3(2, 0, 2));
    const glm::vec2 centre = (lo + hi) * 0.5f;
    const glm::vec2 span = glm::max(hi - lo, glm::vec2(LeastSpanM));
    Frame f;
    f.CentreXz = centre;
    f.Size = size;
    f.PixelsPerMetre = std::max(1e-3f, std::min(float(size.x) / span.x, float(size.y) / span.y));
    return f;
}

void SitePane::Paint(Texture& into) {
    PixelPainter paint(into);
    const Frame f = FrameFor({into.Width, into.Height});
    // Marks keep their size against the pane, whatever its pixels.
    const float u = std::max(1.0f, float(into.Height) / 800);
    paint.Fill(Ground);

    // A metre grid, every fifth line darker, on whole site metres.
    const glm::vec3 topLeft = f.ToSite({0, 0}),
                    bottomRight = f.ToSite({float(into.Width), float(into.Height)});
    for (int x = int(std::floor(topLeft.x)); x <= int(std::ceil(bottomRight.x)); ++x) {
        const float px = f.ToPixel({float(x), 0, 0}).x;
        paint.FillRect({px - 0.5f, 0}, {px + 0.5f, float(into.Height)}, x % 5 == 0 ? GridFive : GridMetre);
    }
    for (int z = int(std::floor(bottomRight.z)); z <= int(std::ceil(topLeft.z)); ++z) {
        const float py = f.ToPixel({0, 0, float(z)}).y;
        paint.FillRect({0, py - 0.5f}, {float(into.Width), py + 0.5f}, z % 5 == 0 ? GridFive : GridMetre);
    }

    // The ground the phone has found, where it really lies.
    for (const ArPlaneData& plane : _device.Planes()) {
        std::vector<glm::vec2> outline;
        for (glm::vec2 b : plane.Boundary)
            outline.push_back(
                f.ToPixel(_device.SessionToSitePoint(plane.Center.Position + glm::vec3(b.x, 0, b.y))));
        paint.FillPolygon(outline, FoundGround);
        paint.Outline(outline, 1.5f * u, FoundEdge);
    }

    // The house as it stands.
    std::vector<glm::vec2> house;
    for (glm::vec3 p : HouseOutline())
        house.push_back(f.ToPixel(p));
    paint.FillPolygon(house, House);
    paint.Outline(house, 2 * u, HouseEdge);

    // The camera's view across the ground as far as the phone makes the ground out, and the spot on the
    // ground under the middle of the screen.
    const Pose eye = _device.TrueCameraPose();
    const glm::vec3 feet = _device.Holder().Feet();
    const glm::vec2 at = f.ToPixel(feet);
    const float yaw = glm::radians(_device.Holder().YawDeg());
    const Screen& screen = _platform.Screen;
    const float aspect = screen.Height > 0 ? float(screen.Width) / float(screen.Height) : 0.5f;
    const float half = std::atan(std::tan(glm::radians(_device.VerticalFovDeg) * 0.5f) * aspect);
    const float reach = _device.PlaneRangeM * f.PixelsPerMetre;
    std::vector<glm::vec2> cone{at};
    for (int i = 0; i <= 12; ++i) {
        const float a = yaw - half + 2 * half * float(i) / 12;
        cone.push_back(at + glm::vec2(std::sin(a), -std::cos(a)) * reach);
    }
    paint.FillPolygon(cone, View);
    paint.Line(at, cone[1], 1.5f * u, ViewEdge);
    paint.Line(at, cone.back(), 1.5f * u, ViewEdge);
    SimulatedSite::Hit hit;
    if (_device.Site().Raycast({eye.Position, eye.Forward()}, 60, hit)) {
        const glm::vec2 p = f.ToPixel(hit.Point);
        paint.Line(p - glm::vec2(6, 6) * u, p + glm::vec2(6, 6) * u, 2 * u, ViewEdge);
        paint.Line(p - glm::vec2(6, -6) * u, p + glm::vec2(6, -6) * u, 2 * u, ViewEdge);
    }

    // The person, and the way they face; what they set goes on top, as they stand where they set it.
    paint.Line(at, at + glm::vec2(std::sin(yaw), -std::cos(yaw)) * (22 * u), 3 * u, Person);
    paint.Disc(at, 9 * u, White);
    paint.Disc(at, 7.5f * u, Person);

    // What the person has set, and the model where it was placed.
    const Marks marks = Given ? Given() : Marks{};
    if (marks.Outline.size() >= 2) {
        std::vector<glm::vec2> placed;
        for (glm::vec3 p : marks.Outline)
            placed.push_back(f.ToPixel(_device.SessionToSitePoint(p)));
        paint.Outline(placed, 3 * u, Placed);
    }
    for (size_t i = 0; i < marks.Points.size(); ++i) {
        const glm::vec2 p = f.ToPixel(_device.SessionToSitePoint(marks.Points[i]));
        paint.Disc(p, 5.5f * u, White);
        paint.Disc(p, 4 * u, i == 0 ? FirstPoint : LaterPoint);
    }
    if (marks.Picked && _device.Site().ModelCount() > 0) {
        const glm::vec2 p = f.ToPixel(_device.Site().ModelPointToSite(0, *marks.Picked));
        paint.Ring(p, 13 * u, 3 * u, LaterPoint);
        paint.Ring(p, 20 * u, 1.5f * u, LaterPoint);
    }
    if (marks.Aimed)
        paint.Ring(f.ToPixel(_device.SessionToSitePoint(*marks.Aimed)), 8 * u, 2.5f * u, LaterPoint);

    // Five metres, bottom left; and the pane's edge against the phone.
    const float five = 5 * f.PixelsPerMetre;
    const glm::vec2 s0(16 * u, float(into.Height) - 18 * u), s1 = s0 + glm::vec2(five, 0);
    paint.Line(s0, s1, 2 * u, Scale);
    paint.Line(s0 - glm::vec2(0, 5 * u), s0 + glm::vec2(0, 5 * u), 2 * u, Scale);
    paint.Line(s1 - glm::vec2(0, 5 * u), s1 + glm::vec2(0, 5 * u), 2 * u, Scale);
    paint.FillRect({0, 0}, {2 * u, float(into.Height)}, Border);
    into.MarkChanged();
}

void SitePane::Click(glm::vec2 pixel, glm::ivec2 size) {
    _device.Holder().WalkTo(FrameFor(size).ToSite(pixel));
}

}  // namespace tommerly::engine
