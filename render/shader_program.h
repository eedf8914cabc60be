#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// A GLSL program of one vertex and one fragment text, built on first use.
class shaderProgram {
public:
    shaderProgram(std::string vertexText, std::string fragmentText);
    ~shaderProgram();
    shaderProgram(const shaderProgram&) = delete;
    shaderProgram& operator=(const shaderProgram&) = delete;

    void buildIfNeeded();
    int getAttribLocation(const char* name);
    int getUniformLocation(const char* name);
    // Number of names cached since the last build.
    std::size_t cachedLocationCount() const { return locationCache.size(); }

    std::uint32_t programId = 0;
    bool needsBuild = true;
    std::string vertexSource;
    std::string fragmentSource;
    std::string tagName;

private:
    int cachedLocation(const char* name, bool attribute);

    // Keyed by the name's characters; the transparent comparator finds literals without copying.
    std::map<std::string, int, std::less<>> locationCache;
};

// Owns every program of one render manager, in creation order.
class shaderManager {
public:
    shaderManager() = default;
    virtual ~shaderManager();
    shaderManager(const shaderManager&) = delete;
    shaderManager& operator=(const shaderManager&) = delete;

    std::vector<shaderProgram*> programs;
};

// Compiles one shader of the given GL kind; 0 on failure, with the compile log printed.
std::uint32_t esLoadShader(std::uint32_t kind, const std::string& text);
