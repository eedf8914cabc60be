#pragma once

#include <string>
#include <vector>

// True when the path names an existing file; a folder gives false.
bool fileExists(const std::string& path);
// Copies source over destination and logs the copy; equal paths do nothing.
void fileCopy(std::string source, std::string destination);
// The file's bytes; empty when the file cannot be opened.
std::vector<char> readFileBytes(const std::string& path);
