#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/placement/p3.h"

namespace tommerly::core {

// The surfaces of the model that a scan along its foot can meet, as samples with their outward normals, in
// the model's axes at metre scale: the outer faces of the sill plates or walls up to a height, and the tops
// of what lies that low. Only what a person outside can see is kept: a face with another face of the model
// straight in front of it (a sill plate behind the cladding, the battens, the sheathing) is left out, since
// the scan's points on the face in front would otherwise be matched to whichever of those layers lay
// nearest and the fit would slide between them. The scan is registered against these.
//
// A site may stand at the stage where only the sill plates are laid, when what is outermost is the plates
// themselves, not the walls that will stand over them; so the target keeps that stage too: the faces of
// what lies no higher than `FootStageM` above the foot, as seen without anything above.
class ScanTarget {
  public:
    static constexpr double FootStageM = 0.06;

    struct Sample {
        P3 At;
        P3 Normal;  // unit length, pointing out of the material
    };
    struct Triangle {
        P3 A, B, C;
        std::optional<P3>
            Normal;  // outward; from the winding (counter-clockwise seen from outside) when none
    };

    // Samples every triangle, or the part of it, that lies no higher than `bandTopM` above the model's
    // lowest point, about every `spacingM`, and keeps what can be seen from outside. Faces that are neither
    // upright nor facing up are left out.
    static ScanTarget FromTriangles(const std::vector<Triangle>& triangles, double bandTopM,
                                    double spacingM = 0.03);

    const std::vector<Sample>& Upright() const { return _upright; }  // normals within 20° of horizontal
    const std::vector<Sample>& Tops() const { return _tops; }        // normals within 25° of up
    double BaseY() const { return _baseY; }                          // the lowest point: on the ground
    double BandTopM() const { return _bandTopM; }
    // How high the highest upright face sampled reaches above the base.
    double UprightTopM() const { return _uprightTop; }
    // The bounds in plan of the upright faces (x, z).
    double MinX() const { return _minX; }
    double MaxX() const { return _maxX; }
    double MinZ() const { return _minZ; }
    double MaxZ() const { return _maxZ; }
    // The direction of the upright faces' normals, folded into [0°, 90°) (radians, angle of (x, z)).
    double DominantAngleRad() const { return _dominant; }
    // The four corners of the plan bounds at the base.
    std::vector<P3> Corners() const;
    // The model at the stage when only what lies within `FootStageM` of the foot is built (its sill plates);
    // none when the model has nothing higher, so that it is that stage already.
    const ScanTarget* FootStage() const { return _footStage.get(); }

  private:
    static ScanTarget Build(const std::vector<Triangle>& triangles, double base, double bandTopM,
                            double spacingM);
    std::vector<Sample> _upright;
    std::vector<Sample> _tops;
    double _baseY = 0;
    double _bandTopM = 0;
    double _uprightTop = 0;
    double _minX = 0, _maxX = 0, _minZ = 0, _maxZ = 0;
    double _dominant = 0;
    std::shared_ptr<const ScanTarget> _footStage;
};

}  // namespace tommerly::core
