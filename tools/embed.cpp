// Writes a C++ source that registers files as embedded resources.
// Input lines: "<type> <id-or-name> <path>"; a numeric key is an id, anything else a name.
#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string type;
    std::string key;
    std::string path;
};

// Only ASCII digits count, so an empty key or one with a sign, such as "-1", is treated as a name.
bool isNumber(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Escapes only backslashes and double quotes; every other character is copied unchanged.
std::string escapeString(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: velluma_embed <entries> <output.cpp>\n";
        return 2;
    }
    std::ifstream list(argv[1]);
    std::vector<Entry> entries;
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        Entry e;
        fields >> e.type >> e.key;
        // The path is the rest of the line, so it may contain spaces; lines with fewer than three
        // fields end with an empty path and are skipped.
        std::getline(fields >> std::ws, e.path);
        if (!e.path.empty()) entries.push_back(e);
    }

    std::ostringstream out;
    out << "#include \"platform/resources.h\"\n\nnamespace {\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        std::ifstream in(entries[i].path, std::ios::binary);
        if (!in) {
            std::cerr << "velluma_embed: cannot read " << entries[i].path << "\n";
            return 1;
        }
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        // Bytes are written in decimal, 20 per line. A trailing 0 keeps the array non-empty, but
        // the size passed on stays the file's real length.
        out << "const unsigned char data" << i << "[] = {";
        for (size_t b = 0; b < bytes.size(); ++b) {
            if (b % 20 == 0) out << "\n";
            out << static_cast<int>(bytes[b]) << ",";
        }
        out << "0};\n";
        bool numeric = isNumber(entries[i].key);
        // A numeric key becomes the id with an empty name; any other key gets id -1 and an escaped
        // name. The type is copied verbatim as a C++ expression.
        out << "const platform::ResourceRegistration reg" << i << "(" << entries[i].type << ", "
            << (numeric ? entries[i].key : "-1") << ", \""
            << (numeric ? "" : escapeString(entries[i].key)) << "\", data" << i << ", "
            << bytes.size() << ");\n";
    }
    out << "}  // namespace\n";

    std::ofstream file(argv[2], std::ios::binary);
    file << out.str();
    // Returns 1 if the output file could not be opened or written.
    return file ? 0 : 1;
}
