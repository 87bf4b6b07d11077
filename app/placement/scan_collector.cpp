#include "app/placement/scan_collector.h"

#include <Eigen/Dense>

#include <cmath>
#include <vector>

#include "engine/ar/ar_depth_frame.h"
#include "engine/ar/xr_origin.h"

namespace tommerly::app {
namespace {

constexpr float JumpShare = 0.05f;  // neighbours further apart in depth than this share are an edge
constexpr int Span = 2;             // pixels each way about a point for its normal

// Which way a surface faces, coarsely: up, down, one of eight horizontal directions, or none.
int Facing(glm::vec3 n) {
    if (glm::length(n) < 0.5f) return 10;
    if (n.y > 0.8f) return 8;
    if (n.y < -0.8f) return 9;
    const float a = std::atan2(n.z, n.x);
    return static_cast<int>(std::lround(a / (3.14159265f / 4))) & 7;
}

}  // namespace

size_t ScanCollector::KeyHash::operator()(const std::tuple<int, int, int, int>& k) const {
    const auto [x, y, z, f] = k;
    size_t h = static_cast<size_t>(x) * 73856093u;
    h ^= static_cast<size_t>(y) * 19349663u;
    h ^= static_cast<size_t>(z) * 83492791u;
    h ^= static_cast<size_t>(f) * 2654435761u;
    return h;
}

void ScanCollector::Clear() {
    _cells.clear();
    _newest.clear();
}

void ScanCollector::Put(glm::vec3 p, glm::vec3 n) {
    const auto key = std::make_tuple(static_cast<int>(std::floor(p.x / CellM)),
                                     static_cast<int>(std::floor(p.y / CellHeightM)),
                                     static_cast<int>(std::floor(p.z / CellM)), Facing(n));
    Cell& c = _cells[key];
    c.Sum += glm::dvec3(p);
    c.NormalSum += glm::dvec3(n);
    ++c.Count;
    _newest.push_back(p);
}

int ScanCollector::Add(const engine::ArDepthFrame& f, const engine::XrOrigin& origin) {
    _newest.clear();
    const engine::Pose toWorld = origin.SessionToWorld({});
    const engine::Pose eye = toWorld.Compose(f.Eye);
    if (f.Width <= 0 || f.Height <= 0) {
        for (const glm::vec3& p : f.Points)
            Put(toWorld.Apply(p), glm::vec3(0));
        return static_cast<int>(f.Points.size());
    }
    int added = 0;
    const int s = std::max(1, Stride);
    auto usable = [&](int col, int row) {
        return col >= 0 && row >= 0 && col < f.Width && row < f.Height && f.At(col, row) > 0 &&
               f.ConfidenceAt(col, row) >= MinConfidence;
    };
    auto point = [&](int col, int row) {
        return eye.Apply(f.RayLocal(static_cast<float>(col), static_cast<float>(row)) * f.At(col, row));
    };
    for (int row = 0; row < f.Height; row += s) {
        for (int col = 0; col < f.Width; col += s) {
            if (!usable(col, row)) continue;
            const float d = f.At(col, row);
            // The plane through the pixels about it on the same surface: a noisy picture's normal steadies
            // with the span.
            Eigen::Matrix3d cov = Eigen::Matrix3d::Zero();
            Eigen::Vector3d mean = Eigen::Vector3d::Zero();
            std::vector<Eigen::Vector3d> near;
            for (int dr = -Span; dr <= Span; ++dr)
                for (int dc = -Span; dc <= Span; ++dc) {
                    const int c = col + dc, r = row + dr;
                    if (!usable(c, r) || std::abs(f.At(c, r) - d) > JumpShare * d) continue;
                    const glm::vec3 q = point(c, r);
                    near.emplace_back(q.x, q.y, q.z);
                    mean += near.back();
                }
            if (near.size() < 8) continue;
            mean /= static_cast<double>(near.size());
            for (const Eigen::Vector3d& q : near)
                cov += (q - mean) * (q - mean).transpose();
            const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> eig(cov);
            const Eigen::Vector3d e = eig.eigenvectors().col(0);
            const glm::vec3 p = point(col, row);
            glm::vec3 n(static_cast<float>(e.x()), static_cast<float>(e.y()), static_cast<float>(e.z()));
            // Flat enough to be a surface: the thinnest spread well below the others.
            if (!(eig.eigenvalues()(0) < 0.2 * eig.eigenvalues()(1))) continue;
            if (glm::dot(n, eye.Position - p) < 0) n = -n;
            Put(p, n);
            ++added;
        }
    }
    return added;
}

std::vector<core::ScanPoint> ScanCollector::Points() const {
    std::vector<core::ScanPoint> out;
    out.reserve(_cells.size());
    for (const auto& [key, c] : _cells) {
        const glm::dvec3 p = c.Sum / static_cast<double>(c.Count);
        glm::dvec3 n = c.NormalSum;
        const double len = glm::length(n);
        n = len > 1e-9 ? n / len : glm::dvec3(0);
        out.push_back({core::P3(p.x, p.y, p.z), core::P3(n.x, n.y, n.z)});
    }
    return out;
}

}  // namespace tommerly::app
