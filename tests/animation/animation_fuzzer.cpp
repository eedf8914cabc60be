// libFuzzer target: any bytes go through the loader, and a file that loads is built and played.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <streambuf>

#include "animation/tarvique.h"
#include "animation/tarvique_animation.h"
#include "animation/tarvique_document.h"
#include "animation/tarvique_manager.h"

using namespace TarviqueModule;

namespace {

class DiscardBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The loader's lines for rejected files would only slow the run down.
    static DiscardBuffer discard;
    std::cerr.rdbuf(&discard);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TarviqueJSONDocument document;
    if (!LoadTarviqueJSONText(reinterpret_cast<const char*>(data), size, document)) return 0;
    std::shared_ptr<Tarvique> tarvique = makeSharedTarvique(document);
    TarviqueManager manager(tarvique);
    for (const std::string& name : tarvique->clipNames)
        manager.AddClip(std::make_shared<TarviqueAnimation>(document, name));
    document.release();
    tarvique->useAnchorPoints = true;
    manager.playing = true;
    manager.Update(1.0f / 60.0f);
    for (const std::string& name : tarvique->clipNames) {
        manager.ActivateClip(name);
        manager.Update(1.0f / 60.0f);
        manager.runTime += 0.5f;
        manager.Update(0.0f);
    }
    return 0;
}
