/*
 * Reads and writes a project's YAML data documents. Writing tries a fast formatter and otherwise
 * serialises through cv::FileStorage in memory, and the file is replaced only once the whole text
 * exists. Reading loads the file's bytes once and tries a fast parser into a list of values,
 * falling back to cv::FileStorage after a nesting check. fast_ records which backend a
 * dataDocument holds, and has, readMatrix and readInteger answer from it.
 */
#include "normalmap/document_nodes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <opencv2/core/utility.hpp>
#include <vector>

#include "normalmap/atomic_write.h"
#include "normalmap/file_utils.h"
#include "normalmap/string_utils.h"

namespace NMapTools {

namespace {

// More layers than any project paints; a larger count can only come from a damaged document.
const int kMaxLayerCount = 1 << 16;

bool isMissingNode(const cv::FileNode& node) {
    return node.empty() || node.isNone();
}

// A matrix node whose sides and element count allow the matrix it claims; checked before the
// library allocates it.
bool plausibleMatrixNode(const cv::FileNode& node) {
    const cv::FileNode rows = node["rows"], cols = node["cols"], data = node["data"];
    if (!rows.isInt() || !cols.isInt()) return true;
    const int r = static_cast<int>(rows), c = static_cast<int>(cols);
    if (r > kMaxMatrixSide || c > kMaxMatrixSide) return false;
    // A data sequence shorter than rows x cols is rejected before the library allocates. Example:
    // rows 1000 and cols 1000 with 3 entries fail here instead of allocating a million elements.
    return !data.isSeq() || r <= 0 || c <= 0 ||
           data.size() >= static_cast<size_t>(r) * static_cast<size_t>(c);
}

bool readStorageMatrix(const cv::FileNode& node, int type, cv::Mat& out) {
    out.release();
    // An absent node reads as success with an empty matrix, so callers treat missing and empty
    // alike.
    if (isMissingNode(node)) return true;
    if (!node.isMap() || !plausibleMatrixNode(node)) return false;
    try {
        node >> out;
    } catch (const std::exception&) {
        out.release();
        return false;
    }
    // An empty result is accepted whatever its type; a filled one must have the requested type.
    if (!out.empty() && out.type() != type) {
        out.release();
        return false;
    }
    return true;
}

bool readStorageInteger(const cv::FileNode& node, int& value) {
    if (node.isInt()) {
        value = static_cast<int>(node);
        return true;
    }
    if (node.isReal()) {
        const double real = static_cast<double>(node);
        // The ±0.5 bounds keep the rounded value inside int, and the negated test also rejects
        // NaN. Example: 2147483647.4 rounds to 2147483647, while 2147483647.5 fails.
        if (!(real > -2147483648.5 && real < 2147483647.5)) return false;
        value = cvRound(real);
        return true;
    }
    return false;
}

// The layer count: an integer node, a real one rounded; anything else counts as none.
int layerCount(const dataDocument& document) {
    int count = 0;
    return document.readInteger("num_layers", count) ? count : 0;
}

// Reads length bytes from offset; false when the file ends or fails first.
bool readRange(int fd, char* target, size_t offset, size_t length) {
    size_t done = 0;
    while (done < length) {
        // pread leaves the descriptor's offset alone, so parallel ranges on one descriptor do not
        // disturb each other; short reads continue and EINTR retries.
        const ssize_t got = ::pread(fd, target + done, length - done, offset + done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// The file's bytes in a buffer that is filled once, large files in parallel ranges; an empty
// buffer when the file cannot be read whole.
textBuffer readWholeFile(const std::string& path, size_t& size) {
    const size_t kRangeBytes = size_t(4) << 20;
    size = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return textBuffer();
    struct stat info;
    textBuffer bytes;
    // Only a regular, non-empty file is read; anything else returns an empty buffer with size 0.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const size_t length = static_cast<size_t>(info.st_size);
        bytes = textBuffer(length);
        std::atomic<bool> ok{static_cast<bool>(bytes)};
        // Example: a 10 MiB file gives 3 ranges of 4, 4 and 2 MiB, read in parallel.
        const int ranges = static_cast<int>((length + kRangeBytes - 1) / kRangeBytes);
        if (ok)
            cv::parallel_for_(cv::Range(0, ranges), [&](const cv::Range& range) {
                for (int r = range.start; r < range.end; ++r) {
                    const size_t offset = static_cast<size_t>(r) * kRangeBytes;
                    const size_t part = std::min(kRangeBytes, length - offset);
                    if (!readRange(fd, bytes.data() + offset, offset, part)) ok = false;
                }
            });
        // A file that grew meanwhile is read again on the next load, not half now.
        char extra;
        // A one-byte read at length must report end of file; a file that shrank has already failed
        // in a range.
        if (ok && ::pread(fd, &extra, 1, static_cast<off_t>(length)) == 0)
            size = length;
        else
            bytes = textBuffer();
    }
    ::close(fd);
    return bytes;
}

bool sameSize(const cv::Mat& m, int rows, int cols) {
    return m.rows == rows && m.cols == cols;
}

}  // namespace

bool writeDocument(const std::string& path, const std::function<void(cv::FileStorage&)>& fill) {
    std::string text;
    try {
        // The text is built in memory first, so a throw or failure in fill leaves the file on disk
        // untouched.
        cv::FileStorage storage(".yml", cv::FileStorage::WRITE | cv::FileStorage::MEMORY |
                                            cv::FileStorage::FORMAT_YAML);
        if (!storage.isOpened()) return false;
        fill(storage);
        text = storage.releaseAndGetString();
    } catch (const std::exception&) {
        return false;
    }
    return writeBytesReplacing(path, text);
}

bool writeDataDocument(const std::string& path, const std::vector<documentValue>& values) {
    textBuffer text;
    try {
        if (formatYamlDocument(values, text))
            return writeBytesReplacing(path, text.data(), text.size());
    } catch (const std::exception&) {
        return false;
    }
    return writeDocument(path, [&values](cv::FileStorage& storage) {
        for (const documentValue& value : values) {
            if (value.matrix)
                storage << value.name << *value.matrix;
            else
                storage << value.name << value.integer;
        }
    });
}

dataDocument::dataDocument() = default;
dataDocument::~dataDocument() = default;

// The bytes are read here so that the library never reports a missing file itself.
bool dataDocument::open(const std::string& path) {
    // Clearing the state first means a failed open never leaves a previous document's values
    // readable.
    fast_ = false;
    values_.clear();
    storage_.reset();
    if (!fileExists(path)) return false;
    size_t size = 0;
    const textBuffer bytes = readWholeFile(path, size);
    return bytes && openBytes(bytes.data(), size);
}

bool dataDocument::openText(const std::string& text) {
    return openBytes(text.data(), text.size());
}

bool dataDocument::openBytes(const char* text, size_t size) {
    fast_ = false;
    values_.clear();
    storage_.reset();
    if (size == 0) return false;
    try {
        if (readYamlDocument(text, size, values_) == fastReadResult::read) {
            fast_ = true;
            return true;
        }
        // A fast-parser result other than read drops its partial values before the library tries.
        values_.clear();
        // The library recurses once per level of nesting.
        if (documentNesting(text, size, kMaxDocumentNesting) > kMaxDocumentNesting) return false;
        auto storage = std::make_unique<cv::FileStorage>();
        if (!storage->open(std::string(text, size),
                           cv::FileStorage::READ | cv::FileStorage::MEMORY))
            return false;
        // storage_ is set only after the library has opened the text, so a failed open leaves has
        // and the readers reporting nothing.
        storage_ = std::move(storage);
        return true;
    } catch (const std::exception&) {
        values_.clear();
        return false;
    }
}

const parsedValue* dataDocument::find(const std::string& name) const {
    for (const parsedValue& value : values_)
        if (value.name == name) return &value;
    return nullptr;
}

bool dataDocument::has(const std::string& name) const {
    if (fast_) return find(name) != nullptr;
    return storage_ && !isMissingNode((*storage_)[name]);
}

bool dataDocument::readMatrix(const std::string& name, int type, cv::Mat& out) const {
    out.release();
    if (!fast_) return storage_ && readStorageMatrix((*storage_)[name], type, out);
    const parsedValue* value = find(name);
    // An absent value gives an empty matrix and success, matching readStorageMatrix; out then
    // shares the parsed matrix's data.
    if (!value) return true;
    if (value->type != parsedValue::matrix) return false;
    if (!value->data.empty() && value->data.type() != type) return false;
    out = value->data;
    return true;
}

bool dataDocument::readInteger(const std::string& name, int& value) const {
    if (!fast_) return storage_ && readStorageInteger((*storage_)[name], value);
    const parsedValue* found = find(name);
    // Unlike readMatrix, an absent value fails here and value is left unchanged; only a value
    // parsed as an integer is taken.
    if (!found || found->type != parsedValue::integer) return false;
    value = found->number;
    return true;
}

std::string layerNodeName(int index) {
    return "Layer_" + intToString(index);
}

bool readLayerDocument(const std::string& path, int rows, int cols, std::vector<cv::Mat>& layers) {
    std::vector<cv::Mat> read;
    int count = 0;
    dataDocument document;
    // A missing file leaves count at 0, so one zero layer results and the read succeeds.
    if (fileExists(path)) {
        if (!document.open(path)) return false;
        count = layerCount(document);
        if (count > kMaxLayerCount) return false;
    }
    for (int i = 0; i < count; ++i) {
        cv::Mat layer;
        // A missing Layer_i node reads as an empty matrix and is kept as such beyond layer 0.
        if (!document.readMatrix(layerNodeName(i), CV_32FC1, layer)) return false;
        // Layer 0 may have the wrong size since it is replaced below; any later non-empty layer of
        // the wrong size fails the whole read.
        if (i > 0 && !layer.empty() && !sameSize(layer, rows, cols)) return false;
        read.push_back(layer);
    }
    const cv::Mat zeroLayer = cv::Mat::zeros(rows, cols, CV_32FC1);
    if (read.empty()) read.push_back(zeroLayer);
    if (read[0].empty() || !sameSize(read[0], rows, cols)) read[0] = zeroLayer;
    // layers changes only here, so every failure above leaves the caller's layers as they were.
    layers.swap(read);
    return true;
}

}  // namespace NMapTools
