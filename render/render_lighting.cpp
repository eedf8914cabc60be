/*
 * Sets up GL state for textured, lit draws of a shader program: lighting uniforms, three
 * client-side vertex attributes, a sampler binding and the 2D filter mode. beginTexturedDraw makes
 * the program current and points its attributes at caller-owned arrays, so those arrays must stay
 * alive until the draw call has read them. endTexturedDraw later disables the same three
 * attributes by name. applyLightingUniforms and bindSamplerTexture write uniforms without calling
 * glUseProgram, so they belong after beginTexturedDraw has made the program current.
 */
#include "render/render_lighting.h"

#include <GL/glew.h>

#include "render/shader_program.h"
#include "render/texture_object.h"

// Each uniform location is looked up by name on every call. A name the program does not declare
// gives location -1, and GL ignores writes to -1, so programs without some of these terms still
// accept the call.
void renderLighting::applyLightingUniforms(shaderProgram* program, bool withTextureFactor) const {
    glUniform3fv(program->getUniformLocation("v_lightPos"), 1, lightPos.data());
    glUniform3fv(program->getUniformLocation("v_eyePos"), 1, eyePos.data());
    glUniform1f(program->getUniformLocation("p_ambient_factor"), ambientFactor);
    // Written only when the caller asks. Otherwise the uniform keeps whatever value it last held
    // in this program.
    if (withTextureFactor)
        glUniform1f(program->getUniformLocation("p_ambient_texture_factor"), ambientTextureFactor);
    glUniform3fv(program->getUniformLocation("p_specularColor"), 1, specularColor.data());
    glUniform1f(program->getUniformLocation("p_specularPower"), specularPower);
    glUniform3fv(program->getUniformLocation("p_ambientColor"), 1, ambientColor.data());
}

bool beginTexturedDraw(shaderProgram* program, const float* mvpMatrix,
                       const renderVertexArrays& arrays) {
    // Checked before any GL call, so a missing program or one with id 0 leaves GL state untouched
    // and tells the caller to skip its draw.
    if (!program || program->programId == 0) return false;
    const GLint position = program->getAttribLocation("v_position");
    const GLint texCoord = program->getAttribLocation("v_texCoord");
    const GLint color = program->getAttribLocation("v_color");
    glUseProgram(program->programId);
    // Each attribute is optional. A negative location means the shader does not use it, and the
    // matching array is then never read.
    if (position >= 0) {
        glEnableVertexAttribArray(position);
        // Stride 0 means tightly packed: 3 floats per vertex for positions, 2 for texture
        // coordinates and 4 for colours.
        glVertexAttribPointer(position, 3, GL_FLOAT, GL_FALSE, 0, arrays.positions);
    }
    if (texCoord >= 0) {
        glEnableVertexAttribArray(texCoord);
        glVertexAttribPointer(texCoord, 2, GL_FLOAT, GL_FALSE, 0, arrays.texCoords);
    }
    if (color >= 0) {
        glEnableVertexAttribArray(color);
        glVertexAttribPointer(color, 4, GL_FLOAT, GL_FALSE, 0, arrays.colors);
    }
    glUniformMatrix4fv(program->getUniformLocation("v_mvpMatrix"), 1, GL_FALSE, mvpMatrix);
    return true;
}

void endTexturedDraw(shaderProgram* program) {
    // Re-queries the same three names that beginTexturedDraw enabled. The two functions stay in
    // step only while their name lists match.
    const char* names[3] = {"v_position", "v_texCoord", "v_color"};
    for (const char* name : names) {
        const GLint location = program->getAttribLocation(name);
        if (location >= 0) glDisableVertexAttribArray(location);
    }
}

void bindSamplerTexture(shaderProgram* program, const char* sampler, int unit,
                        const textureObject* texture) {
    // The unit is selected first because glBindTexture acts on the active unit. The sampler
    // uniform takes the plain unit index (for example 1), not GL_TEXTURE0 + 1.
    glActiveTexture(GL_TEXTURE0 + unit);
    // A null texture binds 0, which leaves the unit without a texture.
    glBindTexture(GL_TEXTURE_2D, texture ? texture->textureId : 0);
    glUniform1i(program->getUniformLocation(sampler), unit);
    // Puts unit 0 back as the active unit, so later binds and setTextureFilter act on unit 0
    // again.
    if (unit != 0) glActiveTexture(GL_TEXTURE0);
}

// Acts on whatever texture is bound to GL_TEXTURE_2D on the active unit. Minification and
// magnification get the same mode.
void setTextureFilter(bool linear) {
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}
