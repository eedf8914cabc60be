/*
 * Works on 4 x 4 column-major float matrices.
 */
#include "render/matrix_utils.h"

#include <cstring>

void multiplyMatrix(float* out, const float* a, const float* b) {
    // The product is built in a temporary, which is what lets out alias a or b.
    float result[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            // Read as column-major, the loop yields b times a.
            for (int k = 0; k < 4; ++k) sum += a[4 * i + k] * b[4 * k + j];
            result[4 * i + j] = sum;
        }
    }
    std::memcpy(out, result, sizeof(result));
}

void orthoMatrix(float* m, float left, float right, float bottom, float top, float nearZ,
                 float farZ) {
    const float dx = right - left;
    const float dy = top - bottom;
    const float dz = farZ - nearZ;
    if (dx == 0.0f || dy == 0.0f || dz == 0.0f) return;
    float ortho[16] = {};
    ortho[0] = 2.0f / dx;
    ortho[5] = 2.0f / dy;
    ortho[10] = -2.0f / dz;
    // Entries 12 to 14 form the translation column. Example: left 0 and right 800 give 2 / 800 and
    // -1, which maps x 0 to -1 and x 800 to 1.
    ortho[12] = -(right + left) / dx;
    ortho[13] = -(top + bottom) / dy;
    ortho[14] = -(farZ + nearZ) / dz;
    ortho[15] = 1.0f;
    // With ortho as a and m as b, the result is m times ortho.
    multiplyMatrix(m, ortho, m);
}

void identityMatrix(float* m) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}
