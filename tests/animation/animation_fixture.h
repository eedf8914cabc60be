#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "animation/tarvique.h"
#include "animation/tarvique_animation.h"
#include "animation/tarvique_document.h"
#include "animation/tarvique_manager.h"

// The text of a fixture file in tests/animation/data.
inline std::string fixtureText(const std::string& name = "two_bones.json") {
    const char* folder = std::getenv("VELLUMA_TEST_DATA");
    std::ifstream file(std::string(folder ? folder : "") + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// text with the first occurrence of from replaced by to; fails the test when from is missing.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

inline bool loadText(const std::string& text, TarviqueModule::TarviqueJSONDocument& document) {
    return TarviqueModule::LoadTarviqueJSONText(text.data(), text.size(), document);
}

// A loaded animation with every clip added, the first one active and playing.
struct LoadedAnimation {
    std::shared_ptr<TarviqueModule::Tarvique> tarvique;
    std::shared_ptr<TarviqueModule::TarviqueManager> manager;

    explicit LoadedAnimation(const std::string& text) {
        TarviqueModule::TarviqueJSONDocument document;
        const bool loaded = loadText(text, document);
        EXPECT_TRUE(loaded);
        if (!loaded) return;
        tarvique = TarviqueModule::makeSharedTarvique(document);
        manager = std::make_shared<TarviqueModule::TarviqueManager>(tarvique);
        for (const std::string& name : tarvique->clipNames)
            manager->AddClip(std::make_shared<TarviqueModule::TarviqueAnimation>(document, name));
        document.release();
        if (!tarvique->clipNames.empty()) manager->ActivateClip(tarvique->clipNames.front());
        manager->playing = true;
        manager->loop = true;
    }

    // Point i of the render points as (x, y, z).
    std::array<float, 3> point(int i) const {
        const float* p = tarvique->renderPoints.data() + 3 * i;
        return {p[0], p[1], p[2]};
    }
    void poseAt(float frame) {
        manager->runTime = frame;
        manager->Update(0.0f);
    }
};
