/*
 * Compiles and links GLSL vertex and fragment texts into GL programs and caches attribute and
 * uniform locations by name. A shaderProgram stays unbuilt until buildIfNeeded runs with
 * needsBuild set. That call replaces the old GL program, clears the location cache and clears the
 * flag. shaderManager deletes each program's GL object and then the object itself.
 */
#include "render/shader_program.h"

#include <GL/glew.h>

#include <cstdio>
#include <vector>

namespace {

void printInfoLog(GLuint object, bool program, const char* prefix) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // A length of 0 or 1 means the log holds at most its terminator, so nothing is printed.
    if (length <= 1) return;
    std::vector<char> log(static_cast<size_t>(length));
    if (program)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    std::printf("%s%s\n", prefix, log.data());
}

// Links the two texts; 0 on any failure, every intermediate object deleted.
GLuint esLoadProgram(const std::string& vertexText, const std::string& fragmentText) {
    const GLuint vertexShader = esLoadShader(GL_VERTEX_SHADER, vertexText);
    if (vertexShader == 0) {
        std::printf("esLoadProgram() - ERROR! Failed to load vertex shader!\n");
        return 0;
    }
    const GLuint fragmentShader = esLoadShader(GL_FRAGMENT_SHADER, fragmentText);
    if (fragmentShader == 0) {
        std::printf("esLoadProgram() - ERROR! Failed to load fragment shader!\n");
        // The vertex shader that already compiled is deleted so that it does not leak on this
        // failure path.
        glDeleteShader(vertexShader);
        return 0;
    }
    const GLuint program = glCreateProgram();
    if (program == 0) {
        glDeleteShader(vertexShader);
        glDeleteShader(fragmentShader);
        return 0;
    }
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        printInfoLog(program, true, "esLoadShader:: Error linking program:");
        glDeleteProgram(program);
        glDeleteShader(vertexShader);
        glDeleteShader(fragmentShader);
        return 0;
    }
    // Deleting the shaders after a successful link only flags them while they stay attached, and
    // the linked program keeps working.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    return program;
}

}  // namespace

// The GL shader object is returned on success; on failure it is deleted after its log is printed.
std::uint32_t esLoadShader(std::uint32_t kind, const std::string& text) {
    const GLuint shader = glCreateShader(kind);
    if (shader == 0) return 0;
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled) return shader;
    printInfoLog(shader, false, "esLoadShader:: Error compiling shader:");
    glDeleteShader(shader);
    return 0;
}

shaderProgram::shaderProgram(std::string vertexText, std::string fragmentText)
    : vertexSource(std::move(vertexText)), fragmentSource(std::move(fragmentText)) {}

shaderProgram::~shaderProgram() = default;

void shaderProgram::buildIfNeeded() {
    if (!needsBuild) return;
    // Deleting program 0 on the first build is ignored by GL.
    glDeleteProgram(programId);
    std::printf(
        "shaderProgram::buildIfNeeded() - Building shader program, size: %zu and fragment "
        "program, size: %zu\n",
        vertexSource.size(), fragmentSource.size());
    std::printf("shaderProgram::buildIfNeeded() - Tag Name is: %s\n\n", tagName.c_str());
    // A failed link leaves programId at 0, and every location looked up afterwards is -1.
    programId = esLoadProgram(vertexSource, fragmentSource);
    // Cached locations belong to the previous program and would be stale after a rebuild.
    locationCache.clear();
    needsBuild = false;
}

int shaderProgram::cachedLocation(const char* name, bool attribute) {
    const auto found = locationCache.find(name);
    if (found != locationCache.end()) return found->second;
    int location = -1;
    // Misses are cached too, including -1 while programId is 0. They are only looked up again
    // after the next build clears the cache.
    if (programId != 0)
        location = attribute ? glGetAttribLocation(programId, name)
                             : glGetUniformLocation(programId, name);
    locationCache.emplace(name, location);
    return location;
}

int shaderProgram::getAttribLocation(const char* name) {
    return cachedLocation(name, true);
}

int shaderProgram::getUniformLocation(const char* name) {
    return cachedLocation(name, false);
}

shaderManager::~shaderManager() {
    // The manager deletes each program it holds, so the same pointer must not be held or deleted
    // elsewhere.
    for (shaderProgram* program : programs) {
        glDeleteProgram(program->programId);
        delete program;
    }
}
