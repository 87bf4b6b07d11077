#include "engine/ar/simulated_depth_sensor.h"

#include <algorithm>
#include <cmath>

#include "engine/ar/simulated_site.h"
#include "engine/ar/site_surfaces.h"

namespace tommerly::engine {
namespace {

constexpr float GrazingHoleCos = 0.174f;  // 10°
constexpr float GrazingFullCos = 0.342f;  // 20°
constexpr float HolesFromM = 4;
constexpr float EdgeJumpShare = 0.1f;

}  // namespace

SimulatedDepthSensor::SimulatedDepthSensor() = default;
SimulatedDepthSensor::~SimulatedDepthSensor() = default;

void SimulatedDepthSensor::SetPerfect() {
    ErrorPerM = ErrorPerM2 = PictureBiasShare = OutlierShare = 0;
}

void SimulatedDepthSensor::Invalidate() {
    _surfaces.reset();
}

std::optional<ArDepthFrame> SimulatedDepthSensor::Capture(double seconds, int64_t timestampNs,
                                                          const SimulatedSite& site, const Camera& camera,
                                                          std::mt19937_64& rng) {
    if (!Enabled || !(Fps > 0) || Width <= 0 || Height <= 0) return std::nullopt;
    if (seconds - _last + 1e-9 < 1.0 / Fps) return std::nullopt;
    _last = seconds;
    if (!_surfaces) _surfaces = std::make_unique<SiteSurfaces>(site.Scene());

    const bool perfect = ErrorPerM == 0 && ErrorPerM2 == 0 && OutlierShare == 0 && PictureBiasShare == 0;
    std::uniform_real_distribution<float> u01(0, 1);
    std::normal_distribution<float> unit(0, 1);
    ArDepthFrame f;
    f.TimestampNs = timestampNs;
    f.Eye = camera.Reported;
    f.Width = Width;
    f.Height = Height;
    f.VerticalFovDeg = camera.VerticalFovDeg;
    f.Aspect = camera.Aspect;
    const size_t n = static_cast<size_t>(Width * Height);
    f.DistanceM.assign(n, 0);
    f.Confidence.assign(n, 0);
    std::vector<float> truth(n, 0);

    const float bias = perfect ? 0 : PictureBiasShare * unit(rng);
    const float scale = (1 + camera.ScaleError) * (1 + bias);
    for (int row = 0; row < Height; ++row) {
        for (int col = 0; col < Width; ++col) {
            const size_t i = static_cast<size_t>(row * Width + col);
            const glm::vec3 local = f.RayLocal(static_cast<float>(col), static_cast<float>(row));
            const Ray ray{camera.True.Position, camera.True.ApplyDirection(local)};
            SiteSurfaces::Hit hit;
            if (!_surfaces->Raycast(ray, RangeM, hit) || hit.Distance < NearM) continue;
            truth[i] = hit.Distance;
            if (perfect) {
                f.DistanceM[i] = hit.Distance * scale;
                f.Confidence[i] = 1;
                continue;
            }
            const float d = hit.Distance;
            const float cosine = std::abs(glm::dot(hit.Normal, ray.Direction));
            // Grazing rays and far ones come back empty more and more often.
            if (cosine < GrazingHoleCos) continue;
            if (cosine < GrazingFullCos &&
                u01(rng) > (cosine - GrazingHoleCos) / (GrazingFullCos - GrazingHoleCos))
                continue;
            if (d > HolesFromM && u01(rng) < (d - HolesFromM) / (RangeM - HolesFromM)) continue;
            const float sigma = (ErrorPerM * d + ErrorPerM2 * d * d) / std::max(cosine, 0.3f);
            if (u01(rng) < OutlierShare) {
                f.DistanceM[i] = (NearM + (d - NearM) * u01(rng)) * scale;
                f.Confidence[i] = u01(rng);
                continue;
            }
            f.DistanceM[i] = std::max(NearM, (d + sigma * unit(rng)) * scale);
            f.Confidence[i] = std::clamp(1 - sigma / 0.05f, 0.05f, 1.0f) * std::min(1.0f, cosine / 0.5f);
        }
    }
    if (!perfect) {
        // Flying pixels where the depth jumps: the measurement smears across the edge.
        for (int row = 0; row < Height; ++row) {
            for (int col = 0; col + 1 < Width; ++col) {
                const size_t i = static_cast<size_t>(row * Width + col);
                const float a = truth[i], b = truth[i + 1];
                if (a <= 0 || b <= 0 || std::abs(a - b) < EdgeJumpShare * std::min(a, b)) continue;
                if (u01(rng) >= 0.5f || f.DistanceM[i] <= 0) continue;
                const float t = u01(rng);
                f.DistanceM[i] = (a * (1 - t) + b * t) * scale;
            }
        }
    }
    return f;
}

}  // namespace tommerly::engine
