// The heading of a direction vector in the x/z plane.
#pragma once

// Radians from the +z axis toward +x, in (-pi, pi]; y is ignored and a vector
// with x = 0 points at 0 unless z < 0 (then pi). Equals atan2(x, z).
float YawFromVector(float x, float y, float z);
inline float YawFromVector(const float vector[3]) { return YawFromVector(vector[0], vector[1], vector[2]); }
