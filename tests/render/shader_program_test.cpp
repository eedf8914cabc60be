/*
 * Checks the embedded shader texts and the renderer's shader programs against a live GL context
 * supplied by the render fixture. Each text is first compiled on its own. The texts are then
 * paired into programs through program() or loadShaderProgramFromFiles(), which build lazily in
 * buildIfNeeded(). The tests probe the programs for the attribute and uniform names the drawing
 * steps use. Several tests capture stdout and match the exact log lines that building and failed
 * loading print, so changing a message in the renderer means changing the matching expectation
 * here.
 */
#include <GL/glew.h>

#include <set>
#include <string>

#include "normalmap/resource_text.h"
#include "render_test_support.h"

namespace {

using ShaderProgramTest = RenderFixture;

// Compiles one text alone and deletes the shader again, so the only result is whether esLoadShader
// returned a non-zero id. Its log is captured so that a failing compile does not flood the test
// output.
bool compiles(GLenum kind, const std::string& text) {
    GLuint shader = 0;
    capturedStdout([&] { shader = esLoadShader(kind, text); });
    if (shader) glDeleteShader(shader);
    return shader != 0;
}

// The attributes and uniforms each drawing step sets, with the program it draws with.
struct drawingStep {
    // Label printed with any failed expectation. The two ids are the vertex and fragment texts
    // handed to program().
    const char* step;
    int vertexId;
    int fragmentId;
    std::vector<const char*> attributes;
    std::vector<const char*> uniforms;
};

// Uniforms every lit step sets. The fully lit steps append the ambient and specular texture names
// to this list through plus().
const std::vector<const char*> kLitUniforms = {
    "v_mvpMatrix",      "base_texture",    "normal_texture",  "v_lightPos",    "v_eyePos",
    "p_ambient_factor", "p_specularColor", "p_specularPower", "p_ambientColor"};

// Takes the list by value, so the shared list stays unchanged and each caller gets its own
// extended copy.
std::vector<const char*> plus(std::vector<const char*> names,
                              std::initializer_list<const char*> more) {
    names.insert(names.end(), more);
    return names;
}

}  // namespace

// Every id from 128 to 160 must hold text. Ids in vertexTexts compile as vertex shaders and all
// others as fragment shaders.
TEST(ShaderTexts, AllThirtyThreeExistAndCompileExceptTheFlameFragment) {
    GlTestContext& gl = sharedGlContext();
    ASSERT_TRUE(gl.ok()) << gl.error();
    const std::set<int> vertexTexts = {131, 139, 141, 143, 144, 148, 153, 155};
    for (int id = 128; id <= 160; ++id) {
        const std::string text = loadTextResource(id);
        ASSERT_FALSE(text.empty()) << id;
        // No text may carry its own #version line.
        EXPECT_EQ(text.find("#version"), std::string::npos) << id;
        const GLenum kind = vertexTexts.count(id) ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER;
        // The expectation flips only for id 132. For example, compiles must be true for 131 and
        // false for 132.
        EXPECT_EQ(compiles(kind, text), id != 132) << id;
    }
    // One id past the range yields an empty string.
    EXPECT_TRUE(loadTextResource(161).empty());
}

TEST_F(ShaderProgramTest, ModuleAndPostProgramsAllLink) {
    // Loading the module programs registers them in the renderer's shader list. That list is then
    // expected to hold 21 programs, the module and post-processing ones together.
    const std::vector<shaderProgram*> programs = loadModulePrograms();
    ASSERT_EQ(renderer->shaders->programs.size(), 21u);
    // Building is lazy, so every program is built here explicitly, with its log kept out of the
    // output.
    capturedStdout([&] {
        for (shaderProgram* p : renderer->shaders->programs) p->buildIfNeeded();
    });
    for (shaderProgram* p : renderer->shaders->programs) EXPECT_NE(p->programId, 0u) << p->tagName;
    EXPECT_EQ(renderer->horizontalBlurProgram->tagName, "RenderManager_Horizontal_Blur_Shader");
    EXPECT_EQ(renderer->eraseProgram->tagName, "RenderManager_Erase_Shader");
    // Entries 2 and 3 are expected to be distinct program objects.
    EXPECT_NE(programs[2], programs[3]);
    EXPECT_EQ(programs[0]->tagName, "Standard Program");
}

TEST_F(ShaderProgramTest, UnloadedPairsLinkToo) {
    // These pairs are fetched through program() and checked for a program id straight away, so
    // program() must hand back an already built program.
    for (auto pair : {std::make_pair(141, 142), std::make_pair(144, 145), std::make_pair(153, 154),
                      std::make_pair(139, 137)}) {
        shaderProgram* p = program(pair.first, pair.second);
        ASSERT_NE(p, nullptr);
        EXPECT_NE(p->programId, 0u) << pair.first << "/" << pair.second;
    }
}

TEST_F(ShaderProgramTest, EveryNameTheDrawingStepsSetResolves) {
    const std::vector<const char*> textured = {"v_position", "v_texCoord", "v_color"};
    // A name that a linked program lacks has location -1, so the EXPECT_GE fails and reports both
    // the step and the name. The 139/135 pair appears for several steps, which checks one program
    // against each of them.
    const std::vector<drawingStep> steps = {
        {"plain quad", 139, 135, textured, {"v_mvpMatrix", "base_texture"}},
        {"lit quad", 155, 160, textured,
         plus(kLitUniforms, {"p_ambient_texture_factor", "ambient_texture", "specular_texture"})},
        {"plain mesh", 139, 135, textured, {"v_mvpMatrix", "base_texture"}},
        {"lit mesh", 155, 152, textured, kLitUniforms},
        {"fully lit mesh", 155, 160, textured,
         plus(kLitUniforms, {"p_ambient_texture_factor", "ambient_texture", "specular_texture"})},
        {"off-screen quad", 139, 135, textured, {"v_mvpMatrix", "base_texture"}},
        {"blur pass", 148, 146, {"v_position", "v_textureCoord"}, {"v_mvpMatrix", "blur_texture"}},
        {"blur pass", 148, 147, {"v_position", "v_textureCoord"}, {"v_mvpMatrix", "blur_texture"}},
        {"post texture",
         143,
         140,
         {"v_position", "v_textureCoord"},
         {"v_mvpMatrix", "base_texture"}},
    };
    for (const drawingStep& step : steps) {
        shaderProgram* p = program(step.vertexId, step.fragmentId);
        ASSERT_NE(p, nullptr);
        // Stops at the first unlinked program, since every lookup on program id 0 would fail as
        // well.
        ASSERT_NE(p->programId, 0u) << step.step;
        for (const char* name : step.attributes)
            EXPECT_GE(p->getAttribLocation(name), 0) << step.step << ": " << name;
        for (const char* name : step.uniforms)
            EXPECT_GE(p->getUniformLocation(name), 0) << step.step << ": " << name;
    }
}

TEST_F(ShaderProgramTest, BuildsOnceOnFirstUseAndCachesByCharacters) {
    // This call only creates the object. programId stays 0 and needsBuild stays true until
    // buildIfNeeded runs.
    shaderProgram* p = renderer->loadShaderProgramFromFiles(139, 138);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->programId, 0u);
    EXPECT_TRUE(p->needsBuild);
    // Set before building because the build log prints the tag name.
    p->tagName = "Particle Texture Program";
    const std::string log = capturedStdout([&] { p->buildIfNeeded(); });
    // The log reports both source sizes, so the expected text takes them from the program's own
    // vertexSource and fragmentSource.
    EXPECT_NE(log.find("shaderProgram::buildIfNeeded() - Building shader program, size: " +
                       std::to_string(p->vertexSource.size()) + " and fragment program, size: " +
                       std::to_string(p->fragmentSource.size()) + "\n"),
              std::string::npos);
    EXPECT_NE(
        log.find("shaderProgram::buildIfNeeded() - Tag Name is: Particle Texture Program\n\n"),
        std::string::npos);
    const GLuint built = p->programId;
    EXPECT_NE(built, 0u);
    // With needsBuild already cleared, a second call prints nothing and keeps the same program id.
    EXPECT_EQ(capturedStdout([&] { p->buildIfNeeded(); }), "");
    EXPECT_EQ(p->programId, built);

    // Locations are cached by the characters of the name, not by its pointer, so a copy in another
    // buffer returns the same location. The miss on missing_name is cached too. The two lookups of
    // base_texture share one entry, which gives a count of 2.
    const int location = p->getUniformLocation("base_texture");
    EXPECT_GE(location, 0);
    std::string copy = "base_texture";
    EXPECT_EQ(p->getUniformLocation(copy.c_str()), location);
    EXPECT_EQ(p->getAttribLocation("missing_name"), -1);
    EXPECT_EQ(p->cachedLocationCount(), 2u);

    // Forcing a rebuild empties the cache, since the old locations belonged to the previous link.
    p->needsBuild = true;
    capturedStdout([&] { p->buildIfNeeded(); });
    EXPECT_EQ(p->cachedLocationCount(), 0u);
    EXPECT_NE(p->programId, 0u);
}

TEST_F(ShaderProgramTest, LayerPassBuildsNewPrograms) {
    shaderProgram* p = renderer->loadShaderProgramFromFiles(139, 138);
    ASSERT_NE(p, nullptr);
    // Drawing a frame builds programs that still need building, without any explicit buildIfNeeded
    // call.
    drawFrame();
    EXPECT_FALSE(p->needsBuild);
    EXPECT_NE(p->programId, 0u);
}

TEST_F(ShaderProgramTest, FailedFragmentLeavesProgramZero) {
    // Pairs a vertex text with 132, the one text that does not compile.
    shaderProgram* p = renderer->loadShaderProgramFromFiles(131, 132);
    ASSERT_NE(p, nullptr);
    const std::string log = capturedStdout([&] { p->buildIfNeeded(); });
    EXPECT_NE(log.find("esLoadShader:: Error compiling shader:"), std::string::npos);
    EXPECT_NE(log.find("esLoadProgram() - ERROR! Failed to load fragment shader!\n"),
              std::string::npos);
    EXPECT_EQ(p->programId, 0u);
    // needsBuild ends false even when the build fails, so later calls do not rebuild it. Lookups
    // on program id 0 return -1.
    EXPECT_FALSE(p->needsBuild);
    EXPECT_EQ(p->getUniformLocation("v_mvpMatrix"), -1);
}

TEST_F(ShaderProgramTest, MissingTextGivesNoProgram) {
    // Ids 4000 and 4001 have no text. Each missing side prints its own message: the vertex one has
    // a colon before the id and the fragment one does not. No program is added to the list in
    // either case.
    const size_t before = renderer->shaders->programs.size();
    shaderProgram* p = nullptr;
    EXPECT_EQ(capturedStdout([&] { p = renderer->loadShaderProgramFromFiles(4000, 139); }),
              "renderManager::loadShaderProgramFromFiles() - ERROR! Failed to load vertex shader: "
              "4000\n");
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(capturedStdout([&] { p = renderer->loadShaderProgramFromFiles(139, 4001); }),
              "renderManager::loadShaderProgramFromFiles() - ERROR! Failed to load fragment "
              "shader 4001\n");
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(renderer->shaders->programs.size(), before);
}
