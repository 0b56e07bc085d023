// The ad document: each input is the body of the document's answer, parsed and applied to
// the advertising service as a start of the game applies it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ads/AdsSequence.h"
#include "ads/Reader.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Xml.h"
#include "platform/services/ads/AdNetwork.h"
#include "support/FuzzSupport.h"

namespace {
game::Reader* g_reader = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wkfuzz::StartEngine();
    // No promotion component: its links would start downloads.
    auto* o = engine::Scene::Active().CreateObject("Ads");
    o->AddComponent<game::AdsSequence>();
    g_reader = o->AddComponent<game::Reader>();
    engine::Engine::Frame(1.0 / 60.0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto doc = engine::ParseXml(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!doc) return 0;
    game::Reader::xmlObj = std::move(doc);
    g_reader->getIDs();
    // Let the loads it started answer and their events be heard, as the game's clock would:
    // without time passing they would pile up from input to input.
    static double clock = 0.0;
    clock += 3600.0;
    engine::ads::AdvanceClock(clock);
    engine::Engine::Frame(1.0 / 60.0);
    return 0;
}
