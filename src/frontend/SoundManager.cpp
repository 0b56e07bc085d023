/*
 * Plays a one-shot clip for a collision on the AudioSource of its own object. Callers reach it
 * through ins, which Start sets together with AS, so PlaySound is silent before Start. ClipFor
 * does the choosing, by substring and in table order.
 */
#include "frontend/SoundManager.h"

#include <array>
#include <string_view>
#include "platform/core/Reflect.h"

#include "platform/audio/AudioSource.h"

namespace game {

void SoundManager::Reflect(engine::TypeInfo<SoundManager>& t) {
    t.field("MetalSound", &SoundManager::MetalSound)
        .field("WoodSound", &SoundManager::WoodSound)
        .field("GrassSound", &SoundManager::GrassSound)
        .field("TreeSound", &SoundManager::TreeSound)
        .field("BuildingHitSound", &SoundManager::BuildingHitSound)
        .field("CarHitSound", &SoundManager::CarHitSound)
        .op("PlaySound", &SoundManager::PlaySound);
}

void SoundManager::Start() {
    ins = this;
    AS = gameObject()->GetComponent<engine::AudioSource>();
}

void SoundManager::OnDestroy() {
    // A newer manager may have replaced ins in its own Start; the older one must not clear that
    // reference when it goes.
    if (ins.get() == this) ins.reset();
}

const engine::AudioClip* SoundManager::ClipFor(const std::string& name) const {
    // Sized for the longest list, the seven wood texts; an eighth needs a larger array. Shorter
    // lists leave empty views at the end.
    struct Group {
        std::array<std::string_view, 7> texts;
        const engine::AudioClip SoundManager::*clip;
    };
    // First match wins. "tree" (lower case) is grass; a capital "Tree" gets the tree sound,
    // which the grass group would otherwise never let play.
    static const Group groups[] = {
        {{"Bench", "Chair", "Parasol", "firewood", "table", "welcome", "Cube"}, &SoundManager::WoodSound},
        {{"trash", "Sign", "LetterBox", "BeverageMachine", "Crate", "StreetLight"},
         &SoundManager::MetalSound},
        {{"bush", "Maple", "flowerbed", "tree"}, &SoundManager::GrassSound},
        {{"Building"}, &SoundManager::BuildingHitSound},
        {{"Vehicle"}, &SoundManager::CarHitSound},
        {{"Tree"}, &SoundManager::TreeSound},
    };
    // Empty views are skipped because find matches an empty text in every name, which would end
    // the search at the first short group. Matching is case-sensitive and order decides: "Building
    // Sign" is metal, as "Sign" is tested before "Building".
    for (const Group& g : groups)
        for (std::string_view text : g.texts)
            if (!text.empty() && name.find(text) != std::string::npos) return &(this->*g.clip);
    return nullptr;
}

void SoundManager::PlaySound(std::string name) {
    auto* source = AS.get();
    if (!source) return;
    const engine::AudioClip* clip = ClipFor(name);
    if (clip && !clip->empty()) source->PlayOneShot(*clip);
}

ENGINE_COMPONENT(SoundManager);

}  // namespace game
