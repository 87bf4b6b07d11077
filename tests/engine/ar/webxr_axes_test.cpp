#include "engine/ar/webxr_axes.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace tommerly::engine {
namespace {

// A right-handed rotation about a unit axis, as WebXR's quaternions are (x, y, z, w).
glm::quat RightHanded(float degrees, glm::vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

void Expect(glm::vec3 want, glm::vec3 got) {
    EXPECT_NEAR(want.x, got.x, 1e-4f);
    EXPECT_NEAR(want.y, got.y, 1e-4f);
    EXPECT_NEAR(want.z, got.z, 1e-4f);
}

// A viewer posed in WebXR sees what is 2 m ahead of it (its −z) as 2 m ahead of the engine camera (its +z),
// and what is to its right and above it there too, whichever way it is turned.
TEST(WebXrAxes, WhatIsAheadOfTheViewerIsAheadOfTheEngineCamera) {
    const struct {
        glm::vec3 position;
        float degrees;
        glm::vec3 axis;
    } cases[] = {
        {{0, 1.6f, 0}, 0, {0, 1, 0}},
        {{3, 1.4f, -5}, 90, {0, 1, 0}},         // turned left
        {{-2, 1.5f, 7}, -35, {1, 0, 0}},        // tilted down
        {{1, 1.2f, 2}, 120, {0.3f, 1, -0.2f}},  // any turn
    };
    for (const auto& c : cases) {
        const glm::quat q = RightHanded(c.degrees, c.axis);
        const float xr[7] = {c.position.x, c.position.y, c.position.z, q.x, q.y, q.z, q.w};
        const Pose camera = WebXrAxes::PoseFromXr(xr);
        for (const glm::vec3 local : {glm::vec3(0, 0, -2), glm::vec3(1, 0.5f, -3)}) {
            const glm::vec3 worldXr = c.position + q * local;
            const glm::vec3 seen = camera.Inverse().Apply(WebXrAxes::PointFromXr(worldXr));
            Expect({local.x, local.y, -local.z}, seen);
        }
        float back[7];
        WebXrAxes::PoseToXr(camera, back);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(xr[i], back[i], 1e-5f);
        // A quaternion and its negation are one rotation.
        const float sign = back[6] * xr[6] < 0 ? -1.0f : 1.0f;
        for (int i = 3; i < 7; ++i)
            EXPECT_NEAR(xr[i], sign * back[i], 1e-5f);
    }
}

// WebXR's projection of a right-handed view, taken over, is the engine's own left-handed one of the same
// field of view: a point lands on the same spot of the screen.
TEST(WebXrAxes, TheViewsProjectionMatchesTheEnginesOwn) {
    const float fov = glm::radians(60.0f), aspect = 390.0f / 844.0f, nearM = 0.05f, farM = 200;
    const glm::mat4 xr = glm::perspectiveRH_NO(fov, aspect, nearM, farM);
    const glm::mat4 engine = WebXrAxes::ProjectionFromXr(glm::value_ptr(xr));
    const glm::mat4 own = glm::perspectiveLH_NO(fov, aspect, nearM, farM);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(own[c][r], engine[c][r], 1e-5f) << c << "," << r;
    const glm::vec4 pointXr(0.4f, -0.3f, -5, 1);
    const glm::vec4 a = xr * pointXr, b = engine * glm::vec4(0.4f, -0.3f, 5, 1);
    Expect(glm::vec3(a) / a.w, glm::vec3(b) / b.w);
}

}  // namespace
}  // namespace tommerly::engine
