/*
 * Uses a one-argument arctangent and branches on the sign of x, because z / x alone loses the
 * quadrant.
 */
#include "engine/yaw.h"

#include <cmath>
#include <numbers>

float YawFromVector(float x, float /*y*/, float z) {
    constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
    if (x > 0.0f) return kHalfPi - std::atan(z / x);
    // For x = -1, z = 1 this gives pi/4 - pi/2 = -pi/4; the x > 0 branch gives pi/4 for 1, 1.
    if (x < 0.0f) return -std::atan(z / x) - kHalfPi;
    return z < 0.0f ? std::numbers::pi_v<float> : 0.0f;
}
