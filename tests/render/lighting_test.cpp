/*
 * Renders lit quads and fan meshes into the fixture's 32x32 target and compares sampled pixels
 * with a CPU copy of the lit shading formula. litVertex computes each vertex's light and half
 * vectors from the fixed light and eye positions. interpolate blends those vectors at a pixel
 * centre with barycentric weights, and expectedColour turns them into the expected RGBA bytes.
 * applyLighting copies the same constants into the entity, so the GPU and the CPU work from equal
 * inputs. The last test checks that a lit quad lacking either program or any of its three lighting
 * maps draws its plain texture colour.
 */
#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "render/render_texture_entity.h"
#include "render/render_triangles_entity.h"
#include "render_test_support.h"

namespace {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(Vec3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Scales a to unit length by dividing it by the square root of its dot product with itself.
Vec3 normalize(Vec3 a) {
    return a * (1.0 / std::sqrt(dot(a, a)));
}

// The lighting inputs of one case; textures are single texels.
struct LightCase {
    const char* name;
    // Colour of the one-texel base texture, alpha included; the formula uses alpha to weight the
    // specular and ambient-colour terms.
    Pixel base;
    // Encoded normal texel, decoded as byte/255*2-1: {128,128,255} gives about (0.004, 0.004, 1),
    // a normal facing +z.
    Pixel normal;
    // Grey level of the ambient texture, as specular below is of the specular texture; only the
    // full formula reads them.
    int ao;
    int specular;
    // Plain ambient term. In the full formula the ambient texture scales it, by an amount set by
    // ambientTextureFactor: 1 applies the texture fully and 0 ignores it.
    float ambientFactor;
    float ambientTextureFactor;
};

const LightCase kCases[] = {
    {"flat normal", {150, 90, 40, 255}, {128, 128, 255, 255}, 255, 255, 0.2f, 1.0f},
    {"tilted normal", {150, 90, 40, 255}, {204, 128, 230, 255}, 255, 255, 0.1f, 1.0f},
    {"ambient occlusion", {120, 100, 60, 200}, {128, 128, 255, 255}, 128, 255, 0.4f, 1.0f},
    {"specular mask", {100, 140, 90, 255}, {90, 170, 230, 255}, 200, 90, 0.3f, 0.5f},
};

// Light and eye positions in world units. The quad spans -16..16 at z 0, so from (6,-4,20) the
// light direction differs visibly between corners.
const Vec3 kLight = {6, -4, 20};
const Vec3 kEye = {0, 0, 60};
// These must equal the literals in applyLighting, which gives the entity the same colours.
const Vec3 kSpecularColor = {0.9, 0.8, 1.0};
const Vec3 kAmbientColor = {0.05, 0.02, 0.0};
constexpr float kSpecularPower = 12.0f;

struct Vertex {
    double x, y;
    Vec3 light, half;
};

// Vectors of a vertex at (x, y, 0): l points to the light, and the half vector is the normalised
// sum of the eye and light directions. At (-16,-16) the light offset is (22, 12, 20) before
// normalising.
Vertex litVertex(double x, double y) {
    const Vec3 p = {x, y, 0};
    const Vec3 l = normalize(kLight - p);
    const Vec3 e = normalize(kEye - p);
    return {x, y, l, normalize(e + l)};
}

// Interpolates the per-vertex vectors at (px, py) the way the rasteriser does.
bool interpolate(const std::vector<std::array<Vertex, 3>>& triangles, double px, double py,
                 Vec3& light, Vec3& half) {
    for (const auto& t : triangles) {
        // d is the determinant of the triangle's edges, twice its signed area, so a and b below
        // are the barycentric weights of t[0] and t[1].
        const double d =
            (t[1].y - t[2].y) * (t[0].x - t[2].x) + (t[2].x - t[1].x) * (t[0].y - t[2].y);
        // Take the triangle {bl, br, tl} of quadTriangles and the point (0, -16). Then d = 1024, a
        // = 512/1024 = 0.5, b = 0.5 and c = 0, so the bottom-edge midpoint takes half of each
        // bottom corner.
        const double a =
            ((t[1].y - t[2].y) * (px - t[2].x) + (t[2].x - t[1].x) * (py - t[2].y)) / d;
        const double b =
            ((t[2].y - t[0].y) * (px - t[2].x) + (t[0].x - t[2].x) * (py - t[2].y)) / d;
        const double c = 1 - a - b;
        // The small negative tolerance keeps points lying on a shared edge inside, so the first
        // triangle in the list that holds the point is used.
        if (a < -1e-9 || b < -1e-9 || c < -1e-9) continue;
        light = t[0].light * a + t[1].light * b + t[2].light * c;
        half = t[0].half * a + t[1].half * b + t[2].half * c;
        return true;
    }
    // False when no triangle holds the point; expectLitTarget asserts on that.
    return false;
}

// The formula of the lit fragment texts; full adds the ambient-occlusion and specular maps.
Pixel expectedColour(const LightCase& c, const Vec3& light, const Vec3& half, bool full) {
    const Vec3 base = {c.base[0] / 255.0, c.base[1] / 255.0, c.base[2] / 255.0};
    const double alpha = c.base[3] / 255.0;
    // Decodes the normal texel from 0..1 to -1..1 and renormalises it.
    const Vec3 n = normalize(
        Vec3{c.normal[0] / 255.0, c.normal[1] / 255.0, c.normal[2] / 255.0} * 2 - Vec3{1, 1, 1});
    // Diffuse uses the interpolated light vector as it is, without renormalising, while half is
    // renormalised below.
    const double diffuse = std::max(dot(n, light), 0.0);
    double ambient = c.ambientFactor;
    double mask = 1.0;
    if (full) {
        const double ao = c.ao / 255.0;
        // Ambient becomes ambientFactor*(1 + (ao-1)*ambientTextureFactor). For "ambient
        // occlusion", ao 128/255 ≈ 0.502 with factor 0.4 and texture factor 1 gives about 0.201.
        // The specular mask is the specular grey level over 255.
        ambient =
            c.ambientFactor + (ao * c.ambientFactor - c.ambientFactor) * c.ambientTextureFactor;
        mask = c.specular / 255.0;
    }
    // Specular is the clamped cosine between half and the normal, raised to kSpecularPower and
    // scaled by the mask.
    const double s = std::pow(std::max(dot(normalize(half), n), 0.0), kSpecularPower) * mask;
    // The base colour is scaled by ambient plus diffuse, and the specular and ambient colours are
    // weighted by alpha. Each channel is clamped to 0..1 and rounded to a byte, and alpha passes
    // through, so 200 stays 200.
    const Vec3 rgb =
        base * (ambient + diffuse) + kSpecularColor * (s * alpha) + kAmbientColor * alpha;
    auto byte = [](double v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    return {byte(rgb.x), byte(rgb.y), byte(rgb.z), byte(alpha)};
}

// Puts the shared light constants and the case's ambient factors into an entity's lighting
// settings; quads and meshes are both passed as renderLighting.
void applyLighting(renderLighting& lighting, const LightCase& c) {
    lighting.lightPos = {static_cast<float>(kLight.x), static_cast<float>(kLight.y),
                         static_cast<float>(kLight.z)};
    lighting.eyePos = {static_cast<float>(kEye.x), static_cast<float>(kEye.y),
                       static_cast<float>(kEye.z)};
    lighting.specularColor = {0.9f, 0.8f, 1.0f};
    lighting.ambientColor = {0.05f, 0.02f, 0.0f};
    lighting.specularPower = kSpecularPower;
    lighting.ambientFactor = c.ambientFactor;
    lighting.ambientTextureFactor = c.ambientTextureFactor;
}

class LightingTest : public RenderFixture {
protected:
    // Compares every third pixel of the target with the formula.
    void expectLitTarget(const LightCase& c, const std::vector<std::array<Vertex, 3>>& triangles,
                         bool full) {
        int compared = 0;
        // Samples x and y at 1, 4, ..., 31, an 11 by 11 grid of 121 pixels, so the closing check
        // of more than 100 comparisons needs nearly the whole grid to have run.
        for (int y = 1; y < kHeight; y += 3) {
            for (int x = 1; x < kWidth; x += 3) {
                Vec3 light, half;
                // Pixel centres shift by -16 into world coordinates, because the fixture maps one
                // unit to one pixel centred on the origin. A failed ASSERT returns from this
                // helper, not from the test.
                ASSERT_TRUE(interpolate(triangles, x + 0.5 - 16, y + 0.5 - 16, light, half));
                const Pixel expected = expectedColour(c, light, half, full);
                const Pixel actual = pixel(x, y);
                for (int k = 0; k < 4; ++k)
                    ASSERT_NEAR(actual[k], expected[k], 2)
                        << c.name << " at " << x << "," << y << " channel " << k;
                ++compared;
            }
        }
        EXPECT_GT(compared, 100);
    }

    std::vector<std::array<Vertex, 3>> quadTriangles() {
        // The corners at ±16 match a 32-unit quad at the origin. The two triangles split it along
        // the br–tl diagonal and together cover the target.
        const Vertex bl = litVertex(-16, -16), br = litVertex(16, -16), tl = litVertex(-16, 16),
                     tr = litVertex(16, 16);
        return {{bl, br, tl}, {br, tl, tr}};
    }

    // A fan of four triangles round an off-centre point.
    renderGeneralTrianglesEntity* addMesh(shaderProgram* plain, textureObject* base,
                                          std::vector<std::array<Vertex, 3>>& triangles) {
        // Four corners and a fifth point at (3, -5). The CPU side ignores the z of 1 and works at
        // z 0.
        const float points[] = {-16, -16, 1, 16, -16, 1, 16, 16, 1, -16, 16, 1, 3, -5, 1};
        // All UVs are zero, so every fragment samples the single texel of the 1x1 textures.
        const float uvs[10] = {};
        // Each triangle joins one edge of the square to point 4, covering the square as a fan.
        const std::uint32_t indices[] = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
        auto* mesh = new renderGeneralTrianglesEntity(plain, base);
        mesh->setMeshGeometry(points, indices, uvs, 5, 12);
        // Rebuilds the same four triangles on the CPU side so that interpolate sees the rasterised
        // geometry.
        for (int t = 0; t < 4; ++t) {
            std::array<Vertex, 3> tri;
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t i = indices[t * 3 + k];
                tri[k] = litVertex(points[i * 3], points[i * 3 + 1]);
            }
            triangles.push_back(tri);
        }
        // The renderer keeps the entity, and the caller uses the returned pointer to set its
        // lighting fields.
        renderer->addEntity(mesh);
        return mesh;
    }
};

}  // namespace

TEST_F(LightingTest, LitQuadFollowsTheStandardAmbientFormula) {
    // These id pairs are the Standard, Standard Ambient and Base Texture rows of kModulePrograms.
    shaderProgram* standard = program(155, 152);
    shaderProgram* ambient = program(155, 160);
    shaderProgram* base = program(139, 135);
    for (const LightCase& c : kCases) {
        // Clearing the entities between cases leaves only the current quad; every texture stays
        // owned by the fixture.
        renderer->entities.clear();
        auto* quad = new renderBasicTextureEntity(nullptr, base, solidTexture(c.base));
        quad->quadWidth = quad->quadHeight = 32;
        quad->lit = true;
        quad->litProgram = standard;
        quad->litAmbientProgram = ambient;
        quad->normalTexture = solidTexture(c.normal);
        // The ambient and specular maps are grey texels of the case's levels, so each fragment
        // reads the same ao and mask.
        quad->ambientTexture = solidTexture({c.ao, c.ao, c.ao, 255});
        quad->specularTexture = solidTexture({c.specular, c.specular, c.specular, 255});
        applyLighting(*quad, c);
        renderer->addEntity(quad);
        drawFrame();
        // With both lit programs and all maps present, the quad must follow the full formula.
        expectLitTarget(c, quadTriangles(), true);
    }
}

TEST_F(LightingTest, LitMeshFollowsTheStandardFormula) {
    shaderProgram* standard = program(155, 152);
    shaderProgram* base = program(139, 135);
    for (const LightCase& c : kCases) {
        renderer->entities.clear();
        std::vector<std::array<Vertex, 3>> triangles;
        auto* mesh = addMesh(base, solidTexture(c.base), triangles);
        mesh->lit = true;
        mesh->fullLit = true;  // without the other maps it stays on the normal-map formula
        mesh->litProgram = standard;
        mesh->normalTexture = solidTexture(c.normal);
        applyLighting(*mesh, c);
        drawFrame();
        // No ambient program or extra maps are set, so the plain lit formula is expected.
        expectLitTarget(c, triangles, false);
    }
}

TEST_F(LightingTest, FullyLitMeshFollowsTheStandardAmbientFormula) {
    shaderProgram* standard = program(155, 152);
    shaderProgram* ambient = program(155, 160);
    shaderProgram* base = program(139, 135);
    for (const LightCase& c : kCases) {
        renderer->entities.clear();
        std::vector<std::array<Vertex, 3>> triangles;
        auto* mesh = addMesh(base, solidTexture(c.base), triangles);
        mesh->lit = true;
        mesh->fullLit = true;
        mesh->litProgram = standard;
        mesh->fullLitProgram = ambient;
        mesh->normalTexture = solidTexture(c.normal);
        mesh->ambientTexture = solidTexture({c.ao, c.ao, c.ao, 255});
        mesh->specularTexture = solidTexture({c.specular, c.specular, c.specular, 255});
        applyLighting(*mesh, c);
        drawFrame();
        expectLitTarget(c, triangles, true);
    }
}

TEST_F(LightingTest, LitQuadNeedsBothProgramsAndAllFourTextures) {
    shaderProgram* standard = program(155, 152);
    shaderProgram* ambient = program(155, 160);
    shaderProgram* base = program(139, 135);
    const Pixel colour = {90, 60, 30, 255};
    // Each pass leaves out one of the two programs (0, 1) or one of the three maps (2 to 4).
    for (int missing = 0; missing < 5; ++missing) {
        renderer->entities.clear();
        auto* quad = new renderBasicTextureEntity(nullptr, base, solidTexture(colour));
        quad->quadWidth = quad->quadHeight = 32;
        quad->lit = true;
        quad->litProgram = missing == 0 ? nullptr : standard;
        quad->litAmbientProgram = missing == 1 ? nullptr : ambient;
        quad->normalTexture = missing == 2 ? nullptr : solidTexture({128, 128, 255, 255});
        quad->ambientTexture = missing == 3 ? nullptr : solidTexture({255, 255, 255, 255});
        quad->specularTexture = missing == 4 ? nullptr : solidTexture({255, 255, 255, 255});
        // Under expectedColour's formula, an overhead light with ambient 0.5 would raise a channel
        // of 90 to about 135, beyond the tolerance. Matching the texel therefore means the unlit
        // path drew.
        quad->lightPos = {0, 0, 50};
        quad->ambientFactor = 0.5f;
        renderer->addEntity(quad);
        drawFrame();
        const Pixel p = pixel(16, 16);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(p[k], colour[k], 1) << missing;
    }
}
