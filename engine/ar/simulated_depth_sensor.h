#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>

#include "engine/ar/ar_depth_frame.h"
#include "engine/ar/pose.h"

namespace tommerly::engine {

class SimulatedSite;
class SiteSurfaces;

// The depth camera of the simulated phone: casts a grid of rays into the site's surfaces from where the
// phone truly is and reports what a phone's depth would, errors included, from the pose the tracker has.
//
// The noise model and the figures it stands on (one standard deviation unless said):
// - Picture: a phone's depth image is about 160 × 120 (the depth images of the ARCore Depth API on most
//   phones); we make every other pixel each way, 80 × 60, which is as much as a scan keeps anyway.
// - Rate: phones give depth at the camera's rate, but from motion a new picture says something new only a
//   few times a second; a scan keeps 10 a second and so do we.
// - Range: the ARCore guide gives depth as most accurate from 0.5 to 5 m. Nothing is measured nearer than
//   0.3 m or beyond `RangeM` (5 m), and from 4 m on a growing share of pixels are holes.
// - Error along the ray: depth from motion and stereo triangulate over a short baseline, so the error grows
//   about with the square of the distance: σ = 2.5 mm per metre + 3.5 mm per square metre (6 mm at 1 m, 19 mm
//   at 2 m, 39 mm at 3 m), a little worse than a phone's time-of-flight sensor at the same range, and
//   multiplied by 1 / cos of the angle of incidence where the ray meets the surface obliquely. On top of that
//   a picture as a whole is off in depth by a share (σ 0.3 %), as depth from motion is when the motion was
//   small, and it carries the tracker's own scale error, since its distances come from the same motion.
// - Holes at grazing angles: below 10° between ray and surface nothing is measured; up to 20° a growing share
//   is. Confidence falls with the error and the angle.
// - Outliers: 0.5 % of pixels take a distance anywhere between 0.3 m and the true one (reflections, moving
//   things), with a confidence that does not give them away; where the depth jumps between neighbouring
//   pixels half of those pixels take a blend of the two (flying pixels at edges).
class SimulatedDepthSensor {
  public:
    SimulatedDepthSensor();
    ~SimulatedDepthSensor();

    bool Enabled = true;
    int Width = 80, Height = 60;
    float Fps = 10;
    float RangeM = 5;
    float NearM = 0.3f;
    float ErrorPerM = 0.0025f;
    float ErrorPerM2 = 0.0035f;
    float PictureBiasShare = 0.003f;
    float OutlierShare = 0.005f;
    // Perfect depth: the true distances with full confidence and no holes but the range's.
    void SetPerfect();

    struct Camera {
        Pose True;      // site space
        Pose Reported;  // session space, as the tracker has it
        float ScaleError = 0;
        float VerticalFovDeg = 60;
        float Aspect = 1;
    };
    // A depth picture when one is due at `seconds`; none otherwise.
    std::optional<ArDepthFrame> Capture(double seconds, int64_t timestampNs, const SimulatedSite& site,
                                        const Camera& camera, std::mt19937_64& rng);
    // The site's geometry changed: its surfaces are gathered again for the next picture.
    void Invalidate();

  private:
    std::unique_ptr<SiteSurfaces> _surfaces;
    double _last = -1e9;
};

}  // namespace tommerly::engine
