/*
 * Tests nmapManager's undo and redo history on a small project in a temporary folder. Each edit
 * clears the redo list, pushes a snapshot of the current maps and the ambient PNG bytes, then
 * changes every map, so undo and redo move the engine between versions and rewrite the images in
 * the folder. The tests walk that history and its ten-step limit, check that snapshots are deep
 * copies, and cover how an empty or missing ambient file is recorded. They also cover the reset
 * done on a project switch.
 */
#include "normalmap/undo_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <string>

#include "engine_fixtures.h"
#include "normalmap/file_utils.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/project_paths.h"
#include "support/temp_folder.h"

using namespace NMapTools;
using enginefixtures::readText;
using enginefixtures::sameBytes;

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A 4 x 3 project whose every map holds its version v: height v, layer 10 v, mask v, and
// "ambient.png" holding the text "ambient v" (the history only moves its bytes).
class UndoHistory : public ::testing::Test {
protected:
    void SetUp() override {
        engine.textureMap = cv::Mat(4, 3, CV_8UC4, cv::Scalar(90, 60, 30, 255));
        // The sprite stays the same across versions, with a transparent pixel at (0, 0), so
        // restores can be checked against it.
        engine.textureMap.at<cv::Vec4b>(0, 0) = cv::Vec4b(0, 0, 0, 0);
        setVersion(0);
    }

    // Version v fills the height with v but 2v at (1, 1), the layer with 10v, the mask with v, and
    // ambient.png with the text "ambient v"; for example v = 2 gives height 2 and 4, layer 20,
    // mask 2.
    void setVersion(int v) {
        engine.depthMap = cv::Mat(4, 3, CV_32FC1, cv::Scalar(v));
        engine.depthMap.at<float>(1, 1) = 2.0f * v;
        engine.depthLayers = {cv::Mat(4, 3, CV_32FC1, cv::Scalar(10 * v))};
        engine.specularMap = cv::Mat(4, 3, CV_8UC1, cv::Scalar(v));
        writeFile(ambient(), "ambient " + std::to_string(v));
    }

    // An editor command: discard the redo branch, record, change the maps.
    void edit(int v) {
        // A new edit abandons the redo branch, so redo is cleared before the snapshot is pushed.
        engine.redoList.clear();
        engine.pushUndo(folder.path());
        setVersion(v);
    }

    // Checks one telling pixel per map, the ambient text and both list lengths.
    void expectState(int v, size_t undoLength, size_t redoLength) {
        EXPECT_EQ(engine.depthMap.at<float>(0, 0), v);
        EXPECT_EQ(engine.depthMap.at<float>(1, 1), 2.0f * v);
        ASSERT_EQ(engine.depthLayers.size(), 1u);
        EXPECT_EQ(engine.depthLayers[0].at<float>(3, 2), 10.0f * v);
        EXPECT_EQ(engine.specularMap.at<unsigned char>(2, 1), v);
        EXPECT_EQ(readText(ambient()), "ambient " + std::to_string(v));
        EXPECT_EQ(engine.undoList.size(), undoLength);
        EXPECT_EQ(engine.redoList.size(), redoLength);
    }

    std::string ambient() const { return ambientPngPath(folder.path()); }

    TempFolder folder;
    nmapManager engine;
};

}  // namespace

TEST_F(UndoHistory, DoUndoRedoMoveBetweenVersions) {
    // Edits to 1 and 2 give undo length 2; two undos walk back to 0 with redo length 2 and a third
    // changes nothing; a redo reaches 1, then edit 3 drops the redo branch, so redo does nothing
    // and undo returns to 1.
    edit(1);
    expectState(1, 1, 0);
    edit(2);
    expectState(2, 2, 0);
    engine.undo(folder.path());
    expectState(1, 1, 1);
    engine.undo(folder.path());
    expectState(0, 0, 2);
    engine.undo(folder.path());
    expectState(0, 0, 2);
    engine.redo(folder.path());
    expectState(1, 1, 1);
    edit(3);
    expectState(3, 2, 0);
    engine.redo(folder.path());
    expectState(3, 2, 0);
    engine.undo(folder.path());
    expectState(1, 1, 1);
}

TEST_F(UndoHistory, KeepsTheTenNewestSteps) {
    // Eleven edits push eleven snapshots, but only the ten newest remain, so the version-0
    // snapshot is gone and undo stops at version 1.
    for (int v = 1; v <= 11; ++v) edit(v);
    expectState(11, 10, 0);
    for (int v = 10; v >= 1; --v) {
        engine.undo(folder.path());
        expectState(v, static_cast<size_t>(v - 1), static_cast<size_t>(11 - v));
    }
    // The eleventh undo has nothing left and writes nothing.
    std::filesystem::remove(normalPngPath(folder.path()));
    engine.undo(folder.path());
    expectState(1, 0, 10);
    EXPECT_FALSE(fileExists(normalPngPath(folder.path())));
    // Ten redos climb back to version 11.
    for (int v = 2; v <= 11; ++v) engine.redo(folder.path());
    expectState(11, 10, 0);
}

TEST_F(UndoHistory, RoundTripRestoresMapsAndFilesExactly) {
    engine.depthMap = enginefixtures::randomField(4, 3, 1);
    engine.depthLayers = {enginefixtures::randomField(4, 3, 2)};
    engine.pushUndo(folder.path());
    engine.depthMap = enginefixtures::randomField(4, 3, 3);
    engine.depthLayers[0] = enginefixtures::randomField(4, 3, 4);
    engine.specularMap.at<unsigned char>(3, 0) = 200;
    engine.saveNormalPng(folder.path());
    engine.saveSpecularPng(folder.path());
    // Arbitrary bytes with a NUL, which the history must restore exactly.
    writeFile(ambient(), std::string("\x89PNG\0\x01 after", 13));
    const nmapManager after = engine;
    const std::string normal = readText(normalPngPath(folder.path()));
    const std::string specular = readText(specularPngPath(folder.path()));
    const std::string ambientBytes = readText(ambient());

    // Undo rewrites normal.png and specular.png from the restored maps, so both files change; redo
    // must bring back their exact bytes.
    engine.undo(folder.path());
    EXPECT_FALSE(sameBytes(engine.depthMap, after.depthMap));
    EXPECT_NE(readText(normalPngPath(folder.path())), normal);
    EXPECT_NE(readText(specularPngPath(folder.path())), specular);
    engine.redo(folder.path());
    EXPECT_TRUE(sameBytes(engine.depthMap, after.depthMap));
    EXPECT_TRUE(sameBytes(engine.depthLayers[0], after.depthLayers[0]));
    EXPECT_TRUE(sameBytes(engine.specularMap, after.specularMap));
    EXPECT_TRUE(sameBytes(engine.textureMap, after.textureMap));
    EXPECT_EQ(readText(normalPngPath(folder.path())), normal);
    EXPECT_EQ(readText(specularPngPath(folder.path())), specular);
    EXPECT_EQ(readText(ambient()), ambientBytes);
}

TEST_F(UndoHistory, SnapshotsAreDeepCopies) {
    // After the push every map is edited in place; the restored values show the snapshot held its
    // own buffers.
    engine.pushUndo(folder.path());
    engine.depthMap.at<float>(0, 0) = 99.0f;
    engine.depthLayers[0].at<float>(0, 0) = 99.0f;
    engine.specularMap.at<unsigned char>(0, 0) = 99;
    engine.textureMap.at<cv::Vec4b>(1, 0)[0] = 99;
    engine.undo(folder.path());
    EXPECT_EQ(engine.depthMap.at<float>(0, 0), 0.0f);
    EXPECT_EQ(engine.depthLayers[0].at<float>(0, 0), 0.0f);
    EXPECT_EQ(engine.specularMap.at<unsigned char>(0, 0), 0);
    EXPECT_EQ(engine.textureMap.at<cv::Vec4b>(1, 0)[0], 90);
    // The restored maps are not shared with the redo snapshot either.
    engine.depthMap.at<float>(2, 2) = 5.0f;
    engine.redo(folder.path());
    EXPECT_EQ(engine.depthMap.at<float>(0, 0), 99.0f);
    EXPECT_EQ(engine.depthMap.at<float>(2, 2), 0.0f);

    // makeSnapshot copies the maps along with the given ambient bytes; a later write to the engine
    // does not reach it.
    const nmapSnapshot snapshot = makeSnapshot(engine.depthMap, engine.textureMap,
                                               engine.specularMap, {'a'}, engine.depthLayers);
    engine.depthMap.at<float>(0, 0) = -1.0f;
    EXPECT_EQ(snapshot.height.at<float>(0, 0), 99.0f);
    cv::Mat height, sprite, specular;
    std::vector<char> bytes;
    std::vector<cv::Mat> layers(3);
    // restoreSnapshot replaces the three-element layer list with the snapshot's single layer and
    // gives height its own buffer.
    restoreSnapshot(snapshot, height, sprite, specular, bytes, layers);
    EXPECT_EQ(layers.size(), 1u);
    EXPECT_EQ(bytes, std::vector<char>{'a'});
    EXPECT_NE(height.data, snapshot.height.data);
}

TEST_F(UndoHistory, UndoWritesOldAmbientBytesAndKeepsTheAmbientMap) {
    engine.pushUndo(folder.path());
    engine.ambientMap = cv::Mat(4, 3, CV_8UC4, cv::Scalar(7, 7, 7, 255));
    // The regenerated ambient image changes ambient.png; undo writes back the recorded bytes but
    // leaves ambientMap on the same buffer.
    engine.generateAmbientPng(folder.path(), 5, 5.0f, 1);
    const cv::Mat newer = engine.ambientMap;
    EXPECT_NE(readText(ambient()), "ambient 0");
    engine.undo(folder.path());
    EXPECT_EQ(readText(ambient()), "ambient 0");
    EXPECT_EQ(engine.ambientMap.data, newer.data);
}

TEST_F(UndoHistory, EmptyAmbientFileRestoresEmpty) {
    // An empty ambient file counts as present, so undo recreates it empty rather than removing it.
    writeFile(ambient(), "");
    engine.pushUndo(folder.path());
    writeFile(ambient(), "later");
    engine.undo(folder.path());
    EXPECT_TRUE(fileExists(ambient()));
    EXPECT_EQ(readText(ambient()), "");
}

TEST_F(UndoHistory, MissingAmbientFileIsLeftAloneOnRestore) {
    std::filesystem::remove(ambient());
    engine.pushUndo(folder.path());
    ASSERT_EQ(engine.undoList.size(), 1u);
    // A missing file is recorded as absent, and restoring such a snapshot neither creates nor
    // removes ambient.png.
    EXPECT_FALSE(engine.undoList.front().ambientPngPresent);
    engine.undo(folder.path());
    EXPECT_FALSE(fileExists(ambient()));
    // The redo snapshot remembers the absence too; a file made meanwhile survives both ways.
    writeFile(ambient(), "made later");
    engine.redo(folder.path());
    EXPECT_EQ(readText(ambient()), "made later");
    engine.undo(folder.path());
    EXPECT_EQ(readText(ambient()), "made later");
}

TEST_F(UndoHistory, ProjectSwitchForgetsHistoriesAndReferenceNormals) {
    edit(1);
    edit(2);
    engine.undo(folder.path());
    engine.refNormalMap = cv::Mat(4, 3, CV_32FC3, cv::Scalar(0, 0, 1));
    engine.useRefNormal = true;
    // resetForProjectSwitch empties both histories and drops the reference normal, but keeps the
    // current maps at version 1.
    engine.resetForProjectSwitch();
    EXPECT_TRUE(engine.undoList.empty());
    EXPECT_TRUE(engine.redoList.empty());
    EXPECT_TRUE(engine.refNormalMap.empty());
    EXPECT_FALSE(engine.useRefNormal);
    expectState(1, 0, 0);
}
