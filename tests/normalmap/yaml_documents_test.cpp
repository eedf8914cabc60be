/*
 * Tests the YAML matrix writer and fast reader against cv::FileStorage. formatYamlDocument must
 * give exactly the bytes FileStorage writes, and dataDocument must read back what FileStorage
 * reads, with OpenCV running on 1 and on 4 threads. One table of documentCase rows feeds both
 * directions through valuesOf and storageText. Other tests show that variant YAML, JSON and XML
 * are declined by readFast yet still load, that damaged depth files fail and clear the depth map,
 * that side and nesting limits hold, and that layers.data reads the same through the layer and
 * project loaders. A legacy project must load and re-save byte for byte.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine_fixtures.h"
#include "normalmap/atomic_write.h"
#include "normalmap/document_nodes.h"
#include "normalmap/file_utils.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/project_paths.h"
#include "normalmap/yaml_matrix_reader.h"
#include "normalmap/yaml_matrix_writer.h"
#include "support/temp_folder.h"

using namespace NMapTools;
using enginefixtures::readText;
using enginefixtures::sameBytes;

namespace {

// Copies the 32 bits into a float with memcpy, so bit patterns that no arithmetic produces, such
// as NaN payloads, can be built without type-punning through pointers.
float fromBits(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Fills row-major from a new, continuous matrix and repeats the values cyclically through k %
// values.size(). For example, floats(3, 4, {0.5f, 1.0f, -2.25e-3f}) gives 12 elements that run
// 0.5, 1, -2.25e-3, 0.5, and so on. values must not be empty, or the modulo divides by zero.
cv::Mat floats(int rows, int cols, const std::vector<float>& values) {
    cv::Mat m(rows, cols, CV_32FC1);
    for (int k = 0; k < rows * cols; ++k) m.ptr<float>()[k] = values[k % values.size()];
    return m;
}

// Floats of every kind: mostly ordinary, with whole values, tiny, huge and special ones.
cv::Mat randomFloats(int rows, int cols, int channels, unsigned seed) {
    // A fixed seed gives the same matrix on every run, so a byte difference reproduces.
    std::mt19937 random(seed);
    cv::Mat m(rows, cols, CV_MAKETYPE(CV_32F, channels));
    float* data = m.ptr<float>();
    // total() counts pixels, so it is multiplied by channels to reach every scalar of a
    // multi-channel matrix.
    for (size_t k = 0; k < m.total() * channels; ++k) {
        // Six ways with equal odds: raw bit patterns, whole numbers, tiny scaled values, and three
        // ways of ordinary uniform values, so about half the elements are ordinary.
        switch (random() % 6) {
            case 0:
                data[k] = fromBits(static_cast<std::uint32_t>(random()));
                break;
            case 1:
                // random() % 200001 gives 0..200000; subtracting 100000 gives whole values in
                // [-100000, 100000].
                data[k] = static_cast<float>(static_cast<int>(random() % 200001) - 100000);
                break;
            case 2:
                // ldexp(x, -n) is x times 2^-n with x in 0..999 and n in 0..159, so small
                // exponents give ordinary fractions and large ones go below the normal float range
                // into denormals and zero.
                data[k] = std::ldexp(static_cast<float>(random() % 1000), -(int)(random() % 160));
                break;
            default:
                data[k] = std::uniform_real_distribution<float>(-2000, 2000)(random);
                break;
        }
    }
    return m;
}

cv::Mat randomBytes(int rows, int cols, unsigned seed) {
    cv::Mat m(rows, cols, CV_8UC1);
    // A uniform fill over [0, 256) covers every byte value of the 8-bit matrix.
    cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
}

// Produces the reference text with OpenCV's own YAML writer in memory. An entry with a matrix
// pointer is written as a matrix, and any other entry as its integer. The text is returned by
// releaseAndGetString.
std::string storageText(const std::vector<documentValue>& values) {
    cv::FileStorage storage(
        ".yml", cv::FileStorage::WRITE | cv::FileStorage::MEMORY | cv::FileStorage::FORMAT_YAML);
    for (const documentValue& value : values) {
        if (value.matrix)
            storage << value.name << *value.matrix;
        else
            storage << value.name << value.integer;
    }
    return storage.releaseAndGetString();
}

// One table row: the matrices to write and whether a layer count follows them. valuesOf turns the
// row into named values.
struct documentCase {
    const char* name;
    std::vector<cv::Mat> matrices;  // written as "m0", "m1", ...
    bool withCount;                 // then "num_layers" with the matrix count
};

std::vector<documentCase> documentCases() {
    const float inf = std::numeric_limits<float>::infinity();
    // Built once so that the "part of a matrix" case is a 25-row, 20-column view starting at
    // column 3, row 4 of a 40×30 matrix. Its rows are 30 floats apart in memory, so a writer that
    // walked the raw buffer would print the wrong elements.
    const cv::Mat wide = randomFloats(40, 30, 1, 9);
    return {
        {"random values", {randomFloats(37, 23, 1, 1)}, false},
        {"special values",
         {floats(3, 12,
                 {std::nanf(""),
                  -std::nanf(""),
                  fromBits(0x7f800001u),
                  inf,
                  -inf,
                  -0.0f,
                  1e-45f,
                  -1e-45f,
                  1.17549435e-38f,
                  5e-39f,
                  3.40282347e38f,
                  -3.40282347e38f,
                  1e30f,
                  1e-30f,
                  2147483648.0f,
                  -2147483648.0f,
                  2147483520.0f,
                  16777217.0f,
                  1e9f,
                  -1e9f,
                  0.1f,
                  -0.5f,
                  9.99999994e-09f,
                  1.0f / 3.0f,
                  99999.9921875f,
                  123456789.0f,
                  7.0f,
                  -7.0f,
                  0.0f,
                  1e10f,
                  4.2949673e9f,
                  255.5f,
                  1234567.125f,
                  -1234567.375f,
                  1e-5f,
                  1.5f})},
         false},
        {"every bit pattern kind",
         {[] {
             // 4096 raw 32-bit patterns from seed 5, covering NaNs, infinities, denormals and
             // ordinary floats in whatever mix the generator gives.
             cv::Mat m(64, 64, CV_32FC1);
             std::mt19937 random(5);
             for (size_t k = 0; k < m.total(); ++k)
                 m.ptr<float>()[k] = fromBits(static_cast<std::uint32_t>(random()));
             return m;
         }()},
         false},
        {"whole values of every length",
         {[] {
             cv::Mat m(1, 300, CV_32FC1);
             for (int k = 0; k < 300; ++k)
                 m.ptr<float>()[k] = static_cast<float>(std::pow(10.0, k % 10)) * (k % 3 - 1);
             return m;
         }()},
         false},
        {"one by one", {floats(1, 1, {0.25f})}, false},
        {"empty", {cv::Mat()}, false},
        {"empty float rows", {cv::Mat(0, 5, CV_32FC1)}, false},
        {"bytes", {randomBytes(19, 17, 2)}, false},
        {"reference normals", {randomFloats(13, 11, 3, 3)}, false},
        {"four channels",
         {randomFloats(3, 4, 4, 4), cv::Mat(5, 3, CV_8UC3, cv::Scalar(1, 22, 255))},
         false},
        {"layer list",
         {randomFloats(9, 7, 1, 5), cv::Mat::zeros(9, 7, CV_32FC1), randomFloats(9, 7, 1, 6)},
         true},
        {"part of a matrix", {wide(cv::Rect(3, 4, 20, 25))}, false},
        {"several chunks", {randomFloats(400, 401, 1, 7)}, false},
    };
}

// Names the matrices m0, m1, ... in table order and appends num_layers last, holding the matrix
// count, when withCount is set. The entries point into c.matrices, so they are valid only while c
// lives.
std::vector<documentValue> valuesOf(const documentCase& c) {
    std::vector<documentValue> values;
    for (size_t i = 0; i < c.matrices.size(); ++i)
        values.push_back({"m" + std::to_string(i), &c.matrices[i]});
    if (c.withCount) values.push_back({"num_layers", nullptr, static_cast<int>(c.matrices.size())});
    return values;
}

// What cv::FileStorage reads from the text, node by node.
void expectSameAsStorage(const std::string& text, const documentCase& c,
                         const dataDocument& document) {
    // FileStorage reads the same text to give the expected values. The fast reader is then asked
    // for the exact type FileStorage found, so the two must agree on type as well as bytes.
    cv::FileStorage storage(text, cv::FileStorage::READ | cv::FileStorage::MEMORY);
    for (size_t i = 0; i < c.matrices.size(); ++i) {
        const std::string name = "m" + std::to_string(i);
        cv::Mat expected, read;
        storage[name] >> expected;
        EXPECT_TRUE(document.readMatrix(name, expected.type(), read)) << c.name << " " << name;
        EXPECT_TRUE(sameBytes(read, expected)) << c.name << " " << name;
    }
    if (c.withCount) {
        int count = -1;
        EXPECT_TRUE(document.readInteger("num_layers", count));
        // Converting the FileNode to int gives FileStorage's reading of the count to compare
        // against readInteger.
        EXPECT_EQ(count, static_cast<int>(storage["num_layers"]));
    }
}

// Sets OpenCV's thread count to the test parameter before each test and restores the earlier count
// afterwards. The writer's and reader's results must not depend on how many threads OpenCV uses.
class threadCount : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        previous_ = cv::getNumThreads();
        cv::setNumThreads(GetParam());
    }
    void TearDown() override { cv::setNumThreads(previous_); }

private:
    int previous_ = 1;
};

}  // namespace

// Compares the writer's text with FileStorage's text for every table row.
TEST_P(threadCount, WriterMatchesFileStorageByteForByte) {
    for (const documentCase& c : documentCases()) {
        const std::vector<documentValue> values = valuesOf(c);
        std::string text;
        ASSERT_TRUE(formatYamlDocument(values, text)) << c.name;
        const std::string expected = storageText(values);
        EXPECT_EQ(text.size(), expected.size()) << c.name;
        if (text != expected) {
            // On a mismatch, finds the first differing byte and prints up to 300 bytes of each
            // text, starting 200 bytes before it. A difference at byte 1000 shows bytes 800..1099,
            // and one at byte 50 shows from byte 0.
            size_t at = 0;
            while (at < text.size() && at < expected.size() && text[at] == expected[at]) ++at;
            ADD_FAILURE() << c.name << ": first difference at byte " << at << "\n"
                          << text.substr(at > 200 ? at - 200 : 0, 300) << "\n--- expected\n"
                          << expected.substr(at > 200 ? at - 200 : 0, 300);
        }
    }
}

// The text here is FileStorage's own output. readFast must accept all of it, and every matrix and
// the count must then match FileStorage's reading.
TEST_P(threadCount, FastReaderReadsWhatFileStorageReads) {
    for (const documentCase& c : documentCases()) {
        const std::string text = storageText(valuesOf(c));
        dataDocument document;
        ASSERT_TRUE(document.openText(text)) << c.name;
        EXPECT_TRUE(document.readFast()) << c.name;
        expectSameAsStorage(text, c, document);
    }
}

// Runs both parameterized tests once with 1 thread and once with 4.
INSTANTIATE_TEST_SUITE_P(DataDocuments, threadCount, ::testing::Values(1, 4));

// Texts of other writers, or the writer's text changed where cv::FileStorage does not mind,
// load through the library with the same values.
TEST(DataDocuments, OtherFormsFallBackAndLoad) {
    // Two small float matrices followed by num_layers: 2, so both matrix and integer lookups are
    // exercised.
    const documentCase c{
        "layers", {floats(2, 3, {0.5f, -1.0f, 3e-7f}), floats(1, 2, {2.0f})}, true};
    const std::string own = storageText(valuesOf(c));
    // Edits the first occurrence of a pattern in FileStorage's text. The EXPECT_NE flags a pattern
    // that no longer appears, which would otherwise leave the case testing the unchanged text.
    const auto replaced = [&own](const std::string& from, const std::string& to) {
        std::string text = own;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // Moves the count ahead of the matrices by prefixing the header and num_layers to the text
    // from "m0:" up to "num_layers". This relies on num_layers being written last.
    const std::string countFirst =
        "%YAML:1.0\n---\nnum_layers: 2\n" +
        own.substr(own.find("m0:"), own.find("num_layers") - own.find("m0:"));
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"no document start", replaced("%YAML:1.0\n---\n", "%YAML:1.0\n")},
        {"comment", replaced("---\n", "---\n# saved by hand\n")},
        {"other spacing", replaced("data: [ ", "data:  [")},
        {"other number form", replaced("-1.", "-1.0e+00")},
        {"quoted element tag", replaced("dt: f", "dt: \"f\"")},
        {"json",
         [&] {
             cv::FileStorage storage(".json", cv::FileStorage::WRITE | cv::FileStorage::MEMORY);
             for (const documentValue& v : valuesOf(c))
                 v.matrix ? (storage << v.name << *v.matrix) : (storage << v.name << v.integer);
             return storage.releaseAndGetString();
         }()},
        {"xml",
         [&] {
             cv::FileStorage storage(".xml", cv::FileStorage::WRITE | cv::FileStorage::MEMORY);
             for (const documentValue& v : valuesOf(c))
                 v.matrix ? (storage << v.name << *v.matrix) : (storage << v.name << v.integer);
             return storage.releaseAndGetString();
         }()},
    };
    // Each variant must still open, and readFast must decline it. readMatrix and readInteger must
    // then give FileStorage's values anyway, which shows the fallback path is used.
    for (const auto& [name, text] : texts) {
        dataDocument document;
        ASSERT_TRUE(document.openText(text)) << name;
        EXPECT_FALSE(document.readFast()) << name;
        expectSameAsStorage(text, c, document);
    }
    // Nodes in another order are found by name on either path.
    dataDocument document;
    ASSERT_TRUE(document.openText(countFirst));
    expectSameAsStorage(countFirst, c, document);
}

// Damaged documents fail the load as they did through cv::FileStorage alone, and leave the
// height field empty.
TEST(DataDocuments, DamagedDepthDocumentsFail) {
    // Three values cycled over 3×4. FileStorage prints -2.25e-3 as -2.24999990e-03, which is the
    // text the replacements below target.
    const cv::Mat depth = floats(3, 4, {0.5f, 1.0f, -2.25e-3f});
    const std::string good = storageText({{"depth", &depth}});
    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        return text.replace(text.find(from), from.size(), to);
    };
    std::vector<std::pair<std::string, std::string>> texts = {
        {"more rows", replaced("rows: 3", "rows: 4")},
        {"fewer columns", replaced("cols: 4", "cols: 3")},
        {"another type", replaced("dt: f", "dt: u")},
        {"doubles", replaced("dt: f", "dt: d")},
        {"number that does not parse", replaced("-2.24999990e-03", "-2.2499x990e-03")},
        {"word for a number", replaced("1.,", "one,")},
        {"missing last element", replaced("1., -2.24999990e-03 ]", "1., ]")},
        {"missing element", replaced(", 1., -2.24999990e-03 ]", ", , 1. ]")},
        {"not a matrix", "%YAML:1.0\n---\ndepth: 3\n"},
        {"sides above the limit", replaced("rows: 3", "rows: 100000")},
        {"huge claim", replaced("rows: 3\n   cols: 4", "rows: 100000\n   cols: 100000")},
        {"nested too deep",
         "%YAML:1.0\n---\ndepth: " + std::string(50000, '[') + std::string(50000, ']') + "\n"},
    };
    // Truncations three bytes before the end, at half length, and after 20 bytes.
    for (size_t cut : {good.size() - 3, good.size() / 2, size_t(20)})
        texts.push_back({"truncated at " + std::to_string(cut), good.substr(0, cut)});

    TempFolder folder;
    for (const auto& [name, text] : texts) {
        // Every damaged text overwrites the same depth data file in the same folder.
        ASSERT_TRUE(writeBytesReplacing(depthDataPath(folder.path()), text));
        nmapManager engine;
        // The depth map is filled before loading, so the empty check below shows that a failed
        // load clears it rather than keeping old data.
        engine.depthMap = cv::Mat::ones(2, 2, CV_32FC1);
        EXPECT_FALSE(engine.loadDepthData(folder.path())) << name;
        EXPECT_TRUE(engine.depthMap.empty()) << name;
    }
    // The undamaged text loads from the same path, so the failures above come from the damage
    // alone.
    ASSERT_TRUE(writeBytesReplacing(depthDataPath(folder.path()), good));
    nmapManager engine;
    EXPECT_TRUE(engine.loadDepthData(folder.path()));
    EXPECT_TRUE(sameBytes(engine.depthMap, depth));
}

// A side above the limit is refused even when the element count matches it.
TEST(DataDocuments, SideAboveTheLimitIsRefused) {
    // tall has one row more than kMaxMatrixSide and one column, so only a side and not the element
    // count is over the limit. readFast accepts both texts, and the refusal comes in readMatrix.
    const cv::Mat tall(kMaxMatrixSide + 1, 1, CV_8UC1, cv::Scalar(3));
    const cv::Mat limit(kMaxMatrixSide, 1, CV_8UC1, cv::Scalar(3));
    for (const cv::Mat* m : {&tall, &limit}) {
        dataDocument document;
        ASSERT_TRUE(document.openText(storageText({{"specular", m}})));
        EXPECT_TRUE(document.readFast());
        cv::Mat read;
        EXPECT_EQ(document.readMatrix("specular", CV_8UC1, read), m == &limit);
    }
}

TEST(DataDocuments, NestingIsCountedWithoutRecursion) {
    // Key i is indented i spaces and the value one level deeper. For example, blockMaps(2) is
    // "k:\n k:\n  v: 1\n", which the cases count as levels + 1.
    const auto blockMaps = [](int levels) {
        std::string text = "%YAML:1.0\n";
        for (int i = 0; i < levels; ++i) text += std::string(i, ' ') + "k:\n";
        return text + std::string(levels, ' ') + "v: 1\n";
    };
    // n opening brackets and then n closing ones after the key a. The key's mapping adds one
    // level, so flow(10) counts 11.
    const auto flow = [](int levels) {
        return "%YAML:1.0\na: " + std::string(levels, '[') + std::string(levels, ']') + "\n";
    };
    const cv::Mat small = floats(2, 2, {1.5f});
    const struct {
        const char* name;
        std::string text;
        int depth;
    } cases[] = {
        // The continuation line of the data counts as one more level.
        {"own document", storageText({{"depth", &small}, {"n", nullptr, 1}}), 4},
        {"flow", flow(10), 11},
        {"flow at the limit", flow(63), 64},
        {"deep flow", flow(50000), 65},
        {"block maps", blockMaps(30), 31},
        {"deep block maps", blockMaps(2000), 65},
        {"sequence entries", "%YAML:1.0\na:\n  - - - - x\n", 6},
        {"brackets in quotes and comments", "%YAML:1.0\na: \"[[[[\"\nb: '{{{' # [[[[\n", 1},
        {"quote inside a word", "%YAML:1.0\na: it's [[[[\nb: 'x\n", 5},
        {"closing tags do not close brackets", "%YAML:1.0\na: [</[</[</[\n", 5},
        {"xml", "<?xml version=\"1.0\"?>\n<a><b><c/></b></a>\n", 2},
    };
    // By the cases, a depth of 64 is the limit, and counting stops at 65, so 50000 brackets or
    // 2000 block levels report 65. Brackets inside quotes or comments are not counted. A quote
    // inside a word does not open a string, and a closing tag does not close a bracket.
    for (const auto& c : cases)
        EXPECT_EQ(documentNesting(c.text.data(), c.text.size(), kMaxDocumentNesting), c.depth)
            << c.name;

    // flow(65) has depth 66, over the limit, while flow(60) has 61, under it, so openText refuses
    // and accepts around the same bound.
    for (const std::string& deep : {flow(50000), blockMaps(2000), flow(65)}) {
        dataDocument document;
        EXPECT_FALSE(document.openText(deep));
    }
    dataDocument document;
    EXPECT_TRUE(document.openText(flow(60)));
}

namespace {

std::string legacyProject() {
    // The legacy project folder comes from a preprocessor macro.
    return VELLUMA_LEGACY_PROJECT;
}

void copyLegacyProject(const TempFolder& folder) {
    // Not recursive, and copy_file handles files only, so the folder is expected to hold files
    // alone. Existing copies are overwritten.
    for (const auto& entry : std::filesystem::directory_iterator(legacyProject()))
        std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()),
                                   std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

// "layers.data" is read by one rule, whether the layers alone or the whole project loads.
TEST(DataDocuments, LayerCountsReadTheSameOnEveryPath) {
    const int rows = 12, cols = 9;  // the fixture project's height field
    const cv::Mat zero = cv::Mat::zeros(rows, cols, CV_32FC1);
    const cv::Mat layer = randomFloats(rows, cols, 1, 8);
    // Drops FileStorage's header so the Layer_0 entry can be placed after another header and
    // count.
    const std::string layerText =
        storageText({{"Layer_0", &layer}}).substr(std::string("%YAML:1.0\n---\n").size());
    const struct {
        const char* name;
        std::string text;  // empty: no file
        bool result;
        std::vector<cv::Mat> layers;  // on success
    } cases[] = {
        {"no file", "", true, {zero}},
        {"count -1", "%YAML:1.0\n---\nnum_layers: -1\n", true, {zero}},
        {"count abc", "%YAML:1.0\n---\nnum_layers: abc\n", true, {zero}},
        {"count .nan", "%YAML:1.0\n---\nnum_layers: .nan\n", true, {zero}},
        {"count 0", "%YAML:1.0\n---\nnum_layers: 0\n", true, {zero}},
        {"no count", "%YAML:1.0\n---\n" + layerText, true, {zero}},
        {"one layer", "%YAML:1.0\n---\n" + layerText + "num_layers: 1\n", true, {layer}},
        {"count rounded",
         "%YAML:1.0\n---\n" + layerText + "num_layers: 1.6\n",
         true,
         {layer, cv::Mat()}},
        {"count too large", "%YAML:1.0\n---\nnum_layers: 1000000000\n", false, {}},
        {"layer not a matrix", "%YAML:1.0\n---\nLayer_0: 5\nnum_layers: 1\n", false, {}},
        {"element that does not parse",
         "%YAML:1.0\n---\n" + layerText.substr(0, layerText.rfind(' ')) + " 1.5x ]\n" +
             "num_layers: 1\n",
         false,
         {}},
        {"nested too deep",
         "%YAML:1.0\n---\nLayer_0: " + std::string(50000, '[') + "\nnum_layers: 1\n",
         false,
         {}},
        {"does not parse", "this: [is not: yaml", false, {}},
    };
    // The first case ("no file") has an empty text, so the file is removed and not written again.
    TempFolder folder;
    copyLegacyProject(folder);
    const std::string path = layersDataPath(folder.path());
    for (const auto& c : cases) {
        // Removes the file before each case so a case without text really has no file. Removing a
        // missing file is not an error.
        std::filesystem::remove(path);
        if (!c.text.empty()) {
            ASSERT_TRUE(writeBytesReplacing(path, c.text));
        }
        nmapManager engine;
        // The depth map is loaded first; the fallback layer is zero with the fixture height
        // field's 12×9 size.
        ASSERT_TRUE(engine.loadDepthData(folder.path()));
        EXPECT_EQ(engine.loadLayersData(folder.path()), c.result) << c.name;
        // On failure the layer loader is expected to leave just the zero layer. On success,
        // invalid counts (-1, abc, .nan, 0 or none) still give that one zero layer, and a count of
        // 1.6 gives two layers, the second empty because no Layer_1 exists.
        const std::vector<cv::Mat> expected = c.result ? c.layers : std::vector<cv::Mat>{zero};
        ASSERT_EQ(engine.depthLayers.size(), expected.size()) << c.name;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(sameBytes(engine.depthLayers[i], expected[i])) << c.name << " " << i;

        // A failed project load leaves the engine as it was.
        nmapManager project;
        // A one-byte marker layer: a failed project load must leave it in place, while a
        // successful load replaces it with the case's layers.
        project.depthLayers = {cv::Mat::ones(1, 1, CV_8UC1)};
        EXPECT_EQ(project.loadProjectFiles(folder.path()), c.result) << c.name;
        const std::vector<cv::Mat> loaded =
            c.result ? c.layers : std::vector<cv::Mat>{cv::Mat::ones(1, 1, CV_8UC1)};
        ASSERT_EQ(project.depthLayers.size(), loaded.size()) << c.name;
        for (size_t i = 0; i < loaded.size(); ++i)
            EXPECT_TRUE(sameBytes(project.depthLayers[i], loaded[i])) << c.name << " " << i;
    }
}

// A project written before the fast documents loads unchanged, and writing its maps again gives
// the same bytes.
TEST(DataDocuments, LegacyProjectLoadsUnchanged) {
    const std::string legacy = legacyProject();
    const struct {
        const char* file;
        std::vector<std::pair<const char*, int>> matrices;
    } documents[] = {{"depth.data", {{"depth", CV_32FC1}}},
                     {"layers.data", {{"Layer_0", CV_32FC1}, {"Layer_1", CV_32FC1}}},
                     {"ref_normal.data", {{"ref_normal", CV_32FC3}}},
                     {"specular.data", {{"specular", CV_8UC1}}}};
    // Each legacy file must pass readFast, and each named matrix must be non-empty and byte-equal
    // to FileStorage's reading at the listed type.
    for (const auto& d : documents) {
        const std::string path = legacy + "/" + d.file;
        dataDocument document;
        ASSERT_TRUE(document.open(path)) << d.file;
        EXPECT_TRUE(document.readFast()) << d.file;
        cv::FileStorage storage(path, cv::FileStorage::READ);
        for (const auto& [name, type] : d.matrices) {
            cv::Mat read, expected;
            storage[name] >> expected;
            EXPECT_TRUE(document.readMatrix(name, type, read)) << name;
            EXPECT_FALSE(read.empty()) << name;
            EXPECT_TRUE(sameBytes(read, expected)) << name;
        }
    }

    TempFolder folder;
    copyLegacyProject(folder);
    nmapManager engine;
    // The whole legacy project loads with two layers and a reference normal map.
    ASSERT_TRUE(engine.loadProjectFiles(folder.path()));
    EXPECT_EQ(engine.depthLayers.size(), 2u);
    EXPECT_FALSE(engine.refNormalMap.empty());
    // The saved files go into a fresh folder and are compared as text with the legacy files, so
    // the writer must reproduce the older output exactly.
    TempFolder rewritten;
    EXPECT_TRUE(engine.saveDepthData(rewritten.path()));
    EXPECT_TRUE(engine.saveLayersData(rewritten.path()));
    EXPECT_TRUE(engine.saveRefNormalData(rewritten.path()));
    EXPECT_TRUE(engine.saveSpecularData(rewritten.path()));
    for (const auto& d : documents)
        EXPECT_EQ(readText(rewritten.file(d.file)), readText(legacy + "/" + d.file)) << d.file;
}
