// Content files from text: each input is read as a scene file and as a prefab file, as the
// game reads them from content/ (prefabs it names come from the real content folder).
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/content/SceneLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wkfuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto file = wkfuzz::Scratch() / "input.json";
    static int runs = 0;
    wkfuzz::WriteBytes(file, data, size);
    std::string error;
    if (engine::Scene::Batch* b = engine::content::BuildSceneFile(file, &error))
        engine::Scene::Active().AbortBatch(b);
    nlohmann::json doc;
    if (engine::content::ReadJsonFile(file, doc, &error))
        engine::content::DefinePrefab("fuzz/Input", doc, &error);
    // Now and then from a clean engine, so nothing a load left behind builds up.
    if (++runs % 512 == 0) engine::Engine::Reset(1);
    return 0;
}
