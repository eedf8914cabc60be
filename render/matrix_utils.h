#pragma once

// 4 x 4 matrices are 16 floats in column-major order (element 4c + r is row r of column c).

// out := the product that transforms a point by a first and then by b; out may be a or b.
void multiplyMatrix(float* out, const float* a, const float* b);
// m := m followed by the orthographic projection of the box; an empty box leaves m unchanged.
void orthoMatrix(float* m, float left, float right, float bottom, float top, float nearZ,
                 float farZ);
// m := the identity.
void identityMatrix(float* m);
