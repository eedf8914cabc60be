/*
 * Tests creating and loading a normal-map project folder through nmapManager. The ProjectFolder
 * fixture writes a sprite, fills an engine's height map and layers, creates the project, then
 * saves its ambient image and data documents, so each test starts from a complete folder. The
 * creation tests check the copied sprite, the derived or reread mask and the reset of history. The
 * loading tests check which documents may be missing or partly wrong and still load. They also
 * check which damage makes the load fail, leaving the engine and every file as before;
 * writeDocument rewrites single documents in place to build these cases.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <opencv2/core.hpp>
#include <string>

#include "engine_fixtures.h"
#include "normalmap/file_utils.h"
#include "normalmap/image_io.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/project_paths.h"
#include "support/temp_folder.h"

using namespace NMapTools;
using enginefixtures::readText;
using enginefixtures::sameBytes;

namespace {

// Rows and columns differ, so a matrix saved with them swapped, as in the depth case below, has
// the same element count but the wrong shape.
const int kRows = 7, kCols = 5;

// The temporary stream is flushed and closed at the end of the statement, and trunc drops any
// earlier content, which the damage cases rely on to overwrite project files.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Writes one data document with the nodes that fill adds.
void writeDocument(const std::string& path, const std::function<void(cv::FileStorage&)>& fill) {
    // The storage closes when it leaves scope, so the document is complete on disk once this
    // returns.
    cv::FileStorage storage(path, cv::FileStorage::WRITE | cv::FileStorage::FORMAT_YAML);
    fill(storage);
}

cv::Mat spriteMatrix() {
    cv::Mat sprite = enginefixtures::randomSprite(kRows, kCols, 21);
    // One fully transparent pixel at row 3, column 2 makes the alpha-derived mask hold 0 there,
    // which the mask checks test.
    sprite.at<cv::Vec4b>(3, 2) = cv::Vec4b(0, 0, 0, 0);
    return sprite;
}

// Every element of two engines' project state is equal.
void expectSameProject(const nmapManager& a, const nmapManager& b) {
    // Matrices are compared by content, the histories only by length.
    EXPECT_TRUE(sameBytes(a.textureMap, b.textureMap));
    EXPECT_TRUE(sameBytes(a.depthMap, b.depthMap));
    EXPECT_TRUE(sameBytes(a.specularMap, b.specularMap));
    EXPECT_TRUE(sameBytes(a.refNormalMap, b.refNormalMap));
    EXPECT_EQ(a.useRefNormal, b.useRefNormal);
    ASSERT_EQ(a.depthLayers.size(), b.depthLayers.size());
    for (size_t i = 0; i < a.depthLayers.size(); ++i)
        EXPECT_TRUE(sameBytes(a.depthLayers[i], b.depthLayers[i])) << i;
    EXPECT_EQ(a.undoList.size(), b.undoList.size());
    EXPECT_EQ(a.redoList.size(), b.redoList.size());
}

// A project made the way the shell makes one: sprite, height and layers set, then created,
// its ambient image generated and its documents saved.
class ProjectFolder : public ::testing::Test {
protected:
    void SetUp() override {
        spritePath = source.file("sprite.png");
        ASSERT_TRUE(enginefixtures::writePngRaw(spritePath, spriteMatrix()));
        project = platform_folder("project");
        nmapManager& maker = creator;
        int w = 0, h = 0;
        // textureMap is filled from the written PNG through loadWinImage and rgbaToMat, and later
        // tests compare loaded textures with it.
        unsigned char* rgba = loadWinImage(spritePath, w, h);
        ASSERT_NE(rgba, nullptr);
        rgbaToMat(rgba, w, h, maker.textureMap, true);
        maker.depthMap = enginefixtures::randomField(kRows, kCols, 5);
        maker.depthLayers = {enginefixtures::randomField(kRows, kCols, 6),
                             enginefixtures::randomField(kRows, kCols, 7)};
        // createProject derives specularMap, so the edit at (1, 1) comes after it; the saved mask
        // then differs from the alpha-derived one, which lets the mask tests tell the two apart.
        ASSERT_TRUE(maker.createProject(project, spritePath));
        maker.specularMap.at<unsigned char>(1, 1) = 77;
        maker.refNormalMap = cv::Mat(kRows, kCols, CV_32FC3, cv::Scalar(0.25f, -0.5f, 1.0f));
        maker.useRefNormal = true;
        maker.generateAmbientPng(project, 5, 5.0f, 1);
        // These four documents are what loadProjectFiles reads back in the tests below.
        ASSERT_TRUE(maker.saveDepthData(project));
        ASSERT_TRUE(maker.saveLayersData(project));
        ASSERT_TRUE(maker.saveRefNormalData(project));
        ASSERT_TRUE(maker.saveSpecularData(project));
    }

    // Gives paths beside the project inside the same temporary folder, while file() resolves names
    // inside the current project folder, which the damage test redirects.
    std::string platform_folder(const std::string& name) const { return source.file(name); }
    std::string file(const std::string& name) const { return project + "/" + name; }

    // An engine with another, open project and some history.
    nmapManager openEngine() const {
        nmapManager engine;
        // Every map is 3 x 3, unlike the 7 x 5 project, and each history holds one entry, so a
        // partial load or a cleared history shows in the comparisons.
        engine.textureMap = cv::Mat(3, 3, CV_8UC4, cv::Scalar::all(255));
        engine.depthMap = cv::Mat(3, 3, CV_32FC1, cv::Scalar(4.0f));
        engine.depthLayers = {cv::Mat(3, 3, CV_32FC1, cv::Scalar(1.0f))};
        engine.specularMap = cv::Mat(3, 3, CV_8UC1, cv::Scalar(8));
        engine.refNormalMap = cv::Mat(3, 3, CV_32FC3, cv::Scalar(0, 0, 1));
        engine.useRefNormal = true;
        engine.undoList.emplace_back();
        engine.redoList.emplace_back();
        return engine;
    }

    TempFolder source;
    std::string spritePath;
    std::string project;
    nmapManager creator;
};

}  // namespace

TEST_F(ProjectFolder, CreationMakesTheFolderAndCopiesTheSpriteExactly) {
    EXPECT_TRUE(std::filesystem::is_directory(project));
    // texture.png must hold exactly the sprite's bytes.
    EXPECT_EQ(readText(file("texture.png")), readText(spritePath));
    EXPECT_TRUE(fileExists(file("normal.png")));
    EXPECT_TRUE(fileExists(file("specular.png")));
    // The mask derived from the copied sprite's alpha.
    const cv::Mat sprite = spriteMatrix();
    // A second engine creates a separate folder from the same sprite; its fresh mask is 255
    // wherever the sprite's alpha is nonzero and 0 elsewhere.
    nmapManager fresh;
    fresh.textureMap = creator.textureMap;
    EXPECT_TRUE(fresh.createProject(platform_folder("second"), spritePath));
    for (int i = 0; i < kRows; ++i)
        for (int j = 0; j < kCols; ++j)
            EXPECT_EQ(fresh.specularMap.at<unsigned char>(i, j),
                      sprite.at<cv::Vec4b>(i, j)[3] != 0 ? 255 : 0);
}

TEST_F(ProjectFolder, CreationSwitchesProjects) {
    nmapManager engine = openEngine();
    // Texture and height match the project's as in the fixture; creation must still empty both
    // histories and drop the reference normal.
    engine.textureMap = creator.textureMap;
    engine.depthMap = creator.depthMap;
    EXPECT_TRUE(engine.createProject(platform_folder("switched"), spritePath));
    EXPECT_TRUE(engine.undoList.empty());
    EXPECT_TRUE(engine.redoList.empty());
    EXPECT_TRUE(engine.refNormalMap.empty());
    EXPECT_FALSE(engine.useRefNormal);
}

TEST_F(ProjectFolder, CreationReadsAFittingMaskAndIgnoresAnotherSize) {
    nmapManager again;
    again.textureMap = creator.textureMap;
    again.depthMap = creator.depthMap;
    // Creating again into the existing folder reads its specular.data, so the 77 saved in SetUp
    // comes back.
    EXPECT_TRUE(again.createProject(project, spritePath));
    EXPECT_EQ(again.specularMap.at<unsigned char>(1, 1), 77);

    // A 2 x 2 mask does not fit the 7 x 5 sprite, so creation falls back to the alpha: 255 at (1,
    // 1) and 0 at the cleared pixel (3, 2).
    writeDocument(file("specular.data"), [](cv::FileStorage& s) {
        s << "specular" << cv::Mat(2, 2, CV_8UC1, cv::Scalar(5));
    });
    nmapManager derived;
    derived.textureMap = creator.textureMap;
    derived.depthMap = creator.depthMap;
    EXPECT_TRUE(derived.createProject(project, spritePath));
    ASSERT_EQ(derived.specularMap.rows, kRows);
    EXPECT_EQ(derived.specularMap.at<unsigned char>(1, 1), 255);
    EXPECT_EQ(derived.specularMap.at<unsigned char>(3, 2), 0);
}

TEST_F(ProjectFolder, CreationFailsWithoutFolderOrSpriteAndWritesNothing) {
    struct Case {
        std::string folder;
        std::string sprite;
    };
    // A regular file for the case where the target path exists but is not a folder.
    writeFile(platform_folder("plain_file"), "x");
    // Cases in order: missing parent folder, target is a file, sprite missing, sprite path is a
    // folder.
    const Case cases[] = {{platform_folder("missing/parent"), spritePath},
                          {platform_folder("plain_file"), spritePath},
                          {platform_folder("no_sprite"), platform_folder("absent.png")},
                          {platform_folder("sprite_is_folder"), project}};
    for (const Case& c : cases) {
        nmapManager engine = openEngine();
        // A failed creation must leave every map, the reference flag and both history lengths as
        // they were.
        const nmapManager before = engine;
        EXPECT_FALSE(engine.createProject(c.folder, c.sprite)) << c.folder;
        expectSameProject(engine, before);
        EXPECT_FALSE(fileExists(c.folder + "/normal.png"));
        EXPECT_FALSE(fileExists(c.folder + "/specular.png"));
    }
}

TEST_F(ProjectFolder, LoadingReadsEverythingAndRegeneratesTheImages) {
    // With the generated images removed, a successful load must write normal.png and specular.png
    // again but leave ambient.png's bytes and modification time untouched.
    std::filesystem::remove(file("normal.png"));
    std::filesystem::remove(file("specular.png"));
    const std::string ambient = readText(file("ambient.png"));
    const auto ambientTime = std::filesystem::last_write_time(file("ambient.png"));

    nmapManager engine = openEngine();
    // The open engine's 3 x 3 state is replaced entirely: both histories are emptied and no
    // ambient map is loaded.
    ASSERT_TRUE(engine.loadProjectFiles(project));
    EXPECT_TRUE(sameBytes(engine.textureMap, creator.textureMap));
    EXPECT_TRUE(sameBytes(engine.depthMap, creator.depthMap));
    ASSERT_EQ(engine.depthLayers.size(), 2u);
    EXPECT_TRUE(sameBytes(engine.depthLayers[1], creator.depthLayers[1]));
    EXPECT_TRUE(sameBytes(engine.specularMap, creator.specularMap));
    EXPECT_TRUE(sameBytes(engine.refNormalMap, creator.refNormalMap));
    EXPECT_TRUE(engine.useRefNormal);
    EXPECT_TRUE(engine.undoList.empty());
    EXPECT_TRUE(engine.redoList.empty());
    EXPECT_TRUE(engine.ambientMap.empty());

    cv::Mat normal;
    // The regenerated normal.png must match, byte for byte, a normal image computed from the
    // loaded state.
    engine.computeNormalImage(normal);
    EXPECT_TRUE(sameBytes(enginefixtures::readPngRaw(file("normal.png")), normal));
    EXPECT_TRUE(fileExists(file("specular.png")));
    EXPECT_EQ(readText(file("ambient.png")), ambient);
    EXPECT_EQ(std::filesystem::last_write_time(file("ambient.png")), ambientTime);
}

TEST_F(ProjectFolder, MaskFallsBackToTheSpriteAlpha) {
    // Without a saved mask the load derives one from the sprite's alpha, as creation does.
    std::filesystem::remove(file("specular.data"));
    nmapManager engine;
    ASSERT_TRUE(engine.loadProjectFiles(project));
    const cv::Mat sprite = spriteMatrix();
    for (int i = 0; i < kRows; ++i)
        for (int j = 0; j < kCols; ++j)
            EXPECT_EQ(engine.specularMap.at<unsigned char>(i, j),
                      sprite.at<cv::Vec4b>(i, j)[3] != 0 ? 255 : 0);
}

// Layer documents that load: the count rules and the first layer's fallback.
TEST_F(ProjectFolder, LayerCountsAndFirstLayerFallBack) {
    const cv::Mat good = enginefixtures::randomField(kRows, kCols, 9);
    const cv::Mat zero = cv::Mat::zeros(kRows, kCols, CV_32FC1);
    struct Case {
        const char* name;
        std::function<void(cv::FileStorage&)> fill;
        std::vector<cv::Mat> expected;
    };
    // A count that is zero, negative, not a number or absent gives a single zero layer; 1.6 rounds
    // to two layers; a missing later layer loads as an empty matrix, while a missing or wrongly
    // sized first layer becomes zeros of the sprite's size.
    const Case cases[] = {
        {"count 0", [](cv::FileStorage& s) { s << "num_layers" << 0; }, {zero}},
        {"negative count", [](cv::FileStorage& s) { s << "num_layers" << -3; }, {zero}},
        {"count not a number",
         [](cv::FileStorage& s) {
             s << "num_layers"
               << "many";
         },
         {zero}},
        {"no count", [&](cv::FileStorage& s) { s << "Layer_0" << good; }, {zero}},
        {"real count rounds",
         [&](cv::FileStorage& s) {
             s << "Layer_0" << good << "Layer_1" << good << "num_layers" << 1.6;
         },
         {good, good}},
        {"missing later layer",
         [&](cv::FileStorage& s) { s << "Layer_0" << good << "num_layers" << 2; },
         {good, cv::Mat()}},
        {"missing first layer",
         [&](cv::FileStorage& s) { s << "Layer_1" << good << "num_layers" << 2; },
         {zero, good}},
        {"first layer of another size",
         [&](cv::FileStorage& s) {
             s << "Layer_0" << cv::Mat(2, 2, CV_32FC1, cv::Scalar(1)) << "num_layers" << 1;
         },
         {zero}},
    };
    for (const Case& c : cases) {
        writeDocument(file("layers.data"), c.fill);
        nmapManager engine;
        // Each case rewrites layers.data and loads into a fresh engine; every variant must still
        // load.
        ASSERT_TRUE(engine.loadProjectFiles(project)) << c.name;
        ASSERT_EQ(engine.depthLayers.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_TRUE(sameBytes(engine.depthLayers[i], c.expected[i])) << c.name << " " << i;
    }
    // With no layers document at all the load still succeeds with one zero layer.
    std::filesystem::remove(file("layers.data"));
    nmapManager engine;
    ASSERT_TRUE(engine.loadProjectFiles(project));
    ASSERT_EQ(engine.depthLayers.size(), 1u);
    EXPECT_TRUE(sameBytes(engine.depthLayers[0], zero));
}

// Damaged folders: the load fails and neither the engine nor the folder changes.
TEST_F(ProjectFolder, DamagedFilesFailTheLoadAndChangeNothing) {
    const cv::Mat good = enginefixtures::randomField(kRows, kCols, 9);
    // Keeps only the first half of a file's bytes.
    const auto truncate = [this](const std::string& name) {
        const std::string text = readText(file(name));
        writeFile(file(name), text.substr(0, text.size() / 2));
    };
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    // Every damage here must fail the load; note that a later layer of the wrong size fails,
    // unlike a wrongly sized first layer, which falls back to zeros.
    const Case cases[] = {
        {"truncated depth", [&] { truncate("depth.data"); }},
        {"truncated layers", [&] { truncate("layers.data"); }},
        {"truncated reference", [&] { truncate("ref_normal.data"); }},
        {"truncated mask", [&] { truncate("specular.data"); }},
        {"depth not a document", [&] { writeFile(file("depth.data"), "\x01\x02 garbage {[}"); }},
        {"depth of another size",
         [&] {
             writeDocument(file("depth.data"), [](cv::FileStorage& s) {
                 s << "depth" << cv::Mat(kCols, kRows, CV_32FC1, cv::Scalar(1));
             });
         }},
        {"depth of another type",
         [&] {
             writeDocument(file("depth.data"), [](cv::FileStorage& s) {
                 s << "depth" << cv::Mat(kRows, kCols, CV_8UC1, cv::Scalar(1));
             });
         }},
        {"depth node not a matrix",
         [&] { writeDocument(file("depth.data"), [](cv::FileStorage& s) { s << "depth" << 3; }); }},
        {"depth node missing",
         [&] { writeDocument(file("depth.data"), [](cv::FileStorage& s) { s << "other" << 3; }); }},
        {"later layer of another size",
         [&] {
             writeDocument(file("layers.data"), [&](cv::FileStorage& s) {
                 s << "Layer_0" << good << "Layer_1" << cv::Mat(3, 3, CV_32FC1, cv::Scalar(1))
                   << "num_layers" << 2;
             });
         }},
        {"layer of another type",
         [&] {
             writeDocument(file("layers.data"), [](cv::FileStorage& s) {
                 s << "Layer_0" << cv::Mat(kRows, kCols, CV_64FC1, cv::Scalar(1)) << "num_layers"
                   << 1;
             });
         }},
        {"layer not a matrix",
         [&] {
             writeDocument(file("layers.data"), [](cv::FileStorage& s) {
                 s << "Layer_0"
                   << "flat"
                   << "num_layers" << 1;
             });
         }},
        {"reference of another type",
         [&] {
             writeDocument(file("ref_normal.data"), [](cv::FileStorage& s) {
                 s << "ref_normal" << cv::Mat(kRows, kCols, CV_32FC1, cv::Scalar(1))
                   << "use_ref_normal" << 1;
             });
         }},
        {"reference of another size",
         [&] {
             writeDocument(file("ref_normal.data"), [](cv::FileStorage& s) {
                 s << "ref_normal" << cv::Mat(2, 2, CV_32FC3, cv::Scalar(1)) << "use_ref_normal"
                   << 1;
             });
         }},
        {"mask of another size",
         [&] {
             writeDocument(file("specular.data"), [](cv::FileStorage& s) {
                 s << "specular" << cv::Mat(kRows, kCols + 1, CV_8UC1, cv::Scalar(1));
             });
         }},
        {"mask of another type",
         [&] {
             writeDocument(file("specular.data"), [](cv::FileStorage& s) {
                 s << "specular" << cv::Mat(kRows, kCols, CV_32FC1, cv::Scalar(1));
             });
         }},
        {"sprite that does not decode", [&] { writeFile(file("texture.png"), "\x89PNG broken"); }},
        {"depth document missing", [&] { std::filesystem::remove(file("depth.data")); }},
    };
    // All files of the project; their bytes are recorded after the damage and must be identical
    // after the failed load, so the load writes nothing, not even regenerated images.
    const std::vector<std::string> names = {"texture.png",     "normal.png",   "specular.png",
                                            "ambient.png",     "depth.data",   "layers.data",
                                            "ref_normal.data", "specular.data"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder copyHolder;
        // Each case damages a fresh copy of the project.
        const std::string damaged = copyHolder.file("project");
        // The copy keeps the fixture's folder intact for the next case.
        std::filesystem::copy(project, damaged);
        const std::string saved = project;
        // file() builds paths from project, so pointing it at the copy makes the damage and the
        // checks act there; it is put back at the end of each iteration.
        project = damaged;
        c.damage();
        std::vector<std::string> before;
        for (const std::string& name : names) before.push_back(readText(file(name)));

        nmapManager engine = openEngine();
        const nmapManager untouched = engine;
        // clone() gives an independent buffer, so this check still catches a write into the
        // existing height map in place.
        const cv::Mat depthData = engine.depthMap.clone();
        EXPECT_FALSE(engine.loadProjectFiles(project));
        expectSameProject(engine, untouched);
        EXPECT_TRUE(sameBytes(engine.depthMap, depthData));
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(readText(file(names[i])), before[i]) << names[i];
        project = saved;
    }
}

// After a switch neither an undo nor a save carries the earlier project into the new folder.
TEST_F(ProjectFolder, SwitchLeavesNothingOfTheEarlierProject) {
    // Without a reference document the loaded engine has no reference normal, so the save at the
    // end has nothing to write.
    std::filesystem::remove(file("ref_normal.data"));
    TempFolder other;
    nmapManager engine = openEngine();
    engine.undoList.clear();
    engine.redoList.clear();
    // A snapshot taken in another folder sits in both histories before the switch.
    engine.pushUndo(other.path());
    engine.redoList.push_back(engine.undoList.front());
    // Loading must drop both histories, so the undo and redo below change neither normal.png nor
    // the loaded height map.
    ASSERT_TRUE(engine.loadProjectFiles(project));
    const std::string normal = readText(file("normal.png"));
    engine.undo(project);
    engine.redo(project);
    EXPECT_EQ(readText(file("normal.png")), normal);
    EXPECT_TRUE(sameBytes(engine.depthMap, creator.depthMap));
    // Saving with no reference normal reports success yet creates no ref_normal.data.
    EXPECT_TRUE(engine.saveRefNormalData(project));
    EXPECT_FALSE(fileExists(file("ref_normal.data")));
}
