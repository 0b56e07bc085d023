// An animal carrying FoodScript plays its idle clip when the player walks into it.
#include <gtest/gtest.h>

#include "creatures/AnimalWorld.h"
#include "feeding/FoodScript.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/store/SavedProgress.h"
#include "support/World.h"

using nlohmann::json;

namespace {

constexpr const char* kIdle = "Kang|IdleB";

json Animal(bool withIdleClip) {
    json clips = {{{"name", "Walk"}, {"length", 1.0}, {"wrapMode", "Loop"}}};
    if (withIdleClip) clips.push_back({{"name", kIdle}, {"length", 2.0}, {"wrapMode", "Loop"}});
    return {{"name", "Roo"},
            {"position", {0, 0, 5}},
            {"components",
             {{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 1.5}},
              {{"type", "ClipPlayer"}, {"clips", clips}},
              {{"type", "FoodScript"}}}}};
}

// Walks a character tagged `tag` from far away into the animal, with `key` saved as `value`
// (no key: nothing saved); true when the animal then plays a clip.
bool Plays(const std::string& tag, bool withIdleClip, const char* key = nullptr, int value = 0) {
    wktest::World w;
    if (key) engine::SavedProgress::SetInt(key, value);
    json walker = wktest::Character("Walker", tag, {0, 0, -5});
    EXPECT_TRUE(w.Load({{"objects", {wktest::FlatGround(), Animal(withIdleClip), walker}}}));
    w.Step(2);
    auto* clips = w.Get<engine::ClipPlayer>("Roo");
    EXPECT_EQ(w.Get<game::FoodScript>("Roo")->Eat.get(), clips);
    EXPECT_FALSE(clips->isPlaying());
    w.Find("Walker")->transform()->SetPosition({0, 0, 4.5f});
    w.Step(3);
    return withIdleClip ? clips->IsPlaying(kIdle) : clips->isPlaying();
}

}  // namespace

TEST(FoodScript, ThePlayerComingCloseStartsTheIdleClipOnlyWhileTheOldQuestKeyIsUnset) {
    struct Case {
        const char* tag;
        bool withIdleClip;
        const char* key;
        int value;
        bool plays;
    };
    const Case cases[] = {
        {"Player", true, nullptr, 0, true},
        {"Enemy", true, nullptr, 0, false},    // only the player
        {"Player", false, nullptr, 0, false},  // no such clip: nothing plays, nothing breaks
        // The quest index lives under "CurrentQuest"; only the unused "currentQuest" stops it.
        {"Player", true, "CurrentQuest", 4, true},
        {"Player", true, "currentQuest", 0, true},
        {"Player", true, "currentQuest", 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Plays(c.tag, c.withIdleClip, c.key, c.value), c.plays)
            << c.tag << " " << c.withIdleClip << " " << (c.key ? c.key : "-") << " " << c.value;
}
