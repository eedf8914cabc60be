#pragma once

#include <string>
#include <vector>

// True when the path names an existing file; a folder gives false.
bool fileExists(const std::string& path);
// True when both paths name one existing file or folder, however they are spelled.
bool sameFile(const std::string& a, const std::string& b);
// Copies source over destination through a temporary file that replaces it only once complete,
// and logs the copy. False (the destination as it was) when the source cannot be read or the
// copy cannot be written; equal paths do nothing and give true.
bool fileCopy(std::string source, std::string destination);
// The file's bytes; empty when the file cannot be opened.
std::vector<char> readFileBytes(const std::string& path);
