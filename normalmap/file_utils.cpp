#include "normalmap/file_utils.h"

#include <wx/filefn.h>
#include <wx/log.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

bool fileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::u8path(path), error);
}

void fileCopy(std::string source, std::string destination) {
    if (source == destination) return;
    {
        wxLogNull noLog;
        wxCopyFile(wxString::FromUTF8(source.c_str()), wxString::FromUTF8(destination.c_str()),
                   true);
    }
    std::printf("fileCopy() - Copied %s to %s\n", source.c_str(), destination.c_str());
}

std::vector<char> readFileBytes(const std::string& path) {
    std::vector<char> bytes;
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    if (!file) return bytes;
    file.seekg(0, std::ios::end);
    const std::streamoff length = file.tellg();
    if (length <= 0) return bytes;
    bytes.resize(static_cast<size_t>(length));
    file.seekg(0, std::ios::beg);
    file.read(bytes.data(), length);
    bytes.resize(static_cast<size_t>(file.gcount()));
    return bytes;
}
