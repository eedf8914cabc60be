/*
 * Checks multiplyMatrix and orthoMatrix on column-major 4x4 float arrays. The helpers build
 * identity, translation and uniform-scale matrices and apply a matrix to a column vector. The
 * tests pin down the order in which a product applies its factors and show that the output may
 * alias either input. They also fix the projection's entries and show that a box with an empty
 * axis leaves the matrix as it was.
 */
#include "render/matrix_utils.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Matrix = std::array<float, 16>;

Matrix identity() {
    Matrix m;
    identityMatrix(m.data());
    return m;
}

Matrix translation(float x, float y, float z) {
    Matrix m = identity();
    // The translation sits in elements 12 to 14, the fourth column.
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

Matrix scale(float s) {
    Matrix m = identity();
    m[0] = m[5] = m[10] = s;
    return m;
}

std::array<float, 4> transform(const Matrix& m, std::array<float, 4> p) {
    std::array<float, 4> out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r] += m[4 * c + r] * p[c];
    return out;
}

}  // namespace

TEST(MultiplyMatrix, TransformsByTheFirstThenTheSecond) {
    const Matrix a = translation(1, 2, 3);
    const Matrix b = scale(2);
    Matrix out{};
    multiplyMatrix(out.data(), a.data(), b.data());
    // (1,1,1) is translated by a to (2,3,4), then scaled by b to (4,6,8), so the first argument
    // acts first.
    const auto p = transform(out, {1, 1, 1, 1});
    EXPECT_FLOAT_EQ(p[0], 4);
    EXPECT_FLOAT_EQ(p[1], 6);
    EXPECT_FLOAT_EQ(p[2], 8);
    EXPECT_FLOAT_EQ(p[3], 1);
}

TEST(MultiplyMatrix, OutMayBeEitherInput) {
    Matrix a = translation(1, -2, 3);
    // The off-diagonal entries keep the factors from commuting, so reading an input that was
    // already overwritten would change the result.
    a[1] = 0.5f;
    Matrix b = scale(3);
    b[4] = -1.0f;
    Matrix separate{};
    multiplyMatrix(separate.data(), a.data(), b.data());
    Matrix intoA = a;
    multiplyMatrix(intoA.data(), intoA.data(), b.data());
    Matrix intoB = b;
    multiplyMatrix(intoB.data(), a.data(), intoB.data());
    EXPECT_EQ(intoA, separate);
    EXPECT_EQ(intoB, separate);
}

TEST(OrthoMatrix, BuildsTheProjectionFromTheIdentity) {
    Matrix m = identity();
    orthoMatrix(m.data(), 0, 200, 0, 100, -1, 1);
    // For 0..200, 0..100, -1..1 the diagonal holds 2/200, 2/100 and -2/2. The last column holds
    // -(r+l)/(r-l) and the like: -1, -1 and 0.
    const Matrix expected = {0.01f, 0, 0, 0, 0, 0.02f, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], expected[i]) << i;
    const auto corner = transform(m, {200, 100, 0, 1});
    EXPECT_FLOAT_EQ(corner[0], 1);
    EXPECT_FLOAT_EQ(corner[1], 1);
}

// The projection is applied to the point first, then the given matrix.
TEST(OrthoMatrix, ComposesAsTheGivenMatrixTimesTheProjection) {
    Matrix m = translation(10, 20, 0);
    orthoMatrix(m.data(), -50, 50, -100, 100, -1000, 1000);
    Matrix ortho = identity();
    orthoMatrix(ortho.data(), -50, 50, -100, 100, -1000, 1000);
    Matrix expected{};
    multiplyMatrix(expected.data(), ortho.data(), translation(10, 20, 0).data());
    EXPECT_EQ(m, expected);
    // Projecting (40, 80) gives (0.8, 0.8), and the translation then adds (10, 20).
    const auto p = transform(m, {40, 80, 0, 1});
    EXPECT_FLOAT_EQ(p[0], 10.8f);
    EXPECT_FLOAT_EQ(p[1], 20.8f);
}

TEST(OrthoMatrix, EmptyBoxLeavesTheMatrixUnchanged) {
    struct Box {
        float l, r, b, t, n, f;
    };
    // Each box has one axis of zero extent: left equals right, bottom equals top, or near equals
    // far.
    const Box boxes[] = {{5, 5, 0, 1, -1, 1}, {0, 1, 3, 3, -1, 1}, {0, 1, 0, 1, 2, 2}};
    for (const Box& box : boxes) {
        Matrix m = translation(1, 2, 3);
        orthoMatrix(m.data(), box.l, box.r, box.b, box.t, box.n, box.f);
        EXPECT_EQ(m, translation(1, 2, 3));
    }
}
