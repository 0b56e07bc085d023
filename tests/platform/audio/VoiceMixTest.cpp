// The mix: the limiter keeps any number of voices under full scale, a spatial source fades
// with the distance to the listener and sits to its left or right.
#include "platform/audio/VoiceMix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "support/World.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::VoiceMix;
using nlohmann::json;
using Rec = engine::RecordingAudioBackend;

// Two voices leave the gain at 1, 37 more push it far down, and removing those lets it climb back
// over time instead of in one jump.
TEST(VoiceMix, FewVoicesAreLeftAloneManyAreTurnedDownTogetherAndRecoverSlowly) {
    VoiceMix m;
    m.Add(1, 0.5f, 0.7f);
    m.Add(2, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(m.limiterGain(), 1.f);
    EXPECT_FLOAT_EQ(m.Level(1), 0.5f);
    for (engine::AudioVoice v = 3; v < 40; ++v) m.Add(v, 1.f, 0.7f);
    EXPECT_LT(m.limiterGain(), 0.05f);
    EXPECT_LE(m.Peak(), VoiceMix::kCeiling + 1e-5f);
    // Level already includes the limiter's gain. Both voices are scaled by the same factor, so 0.5
    // against 1 remains a ratio of 0.5.
    EXPECT_FLOAT_EQ(m.Level(1) / m.Level(3), 0.5f);  // the balance between voices stays
    for (engine::AudioVoice v = 3; v < 40; ++v) m.Remove(v);
    // A tenth of a second after the loud voices are gone the gain must still be low, or the quiet
    // ones would jump in loudness.
    m.Update(0.1);
    EXPECT_LT(m.limiterGain(), 0.25f);  // no jump back up
    // Sixty updates add one more second, by which time the gain is back at exactly 1.
    for (int i = 0; i < 60; ++i) m.Update(1.0 / 60.0);
    EXPECT_FLOAT_EQ(m.limiterGain(), 1.f);
}

// 120 sources share seven clips in turn, so each clip sounds at least 17 times at once. Equal
// waves add up in step, which makes this a hard case for the limiter.
TEST(VoiceMix, ManySourcesOfTheGamesOwnSoundsNeverSumPastFullScale) {
    wktest::World world;
    json objects = json::array();
    const std::vector<std::string> clips = {"sounds/hit",      "sounds/bear_call", "sounds/tiger_call",
                                            "sounds/eat",      "sounds/levelup",   "sounds/amb_wind",
                                            "sounds/wolf_call"};
    for (int i = 0; i < 120; ++i)
        objects.push_back({{"name", "S" + std::to_string(i)}, {"components", {{{"type", "AudioSource"}}}}});
    ASSERT_TRUE(world.Load({{"objects", objects}}));
    Rec* rec = Rec::Installed();
    ASSERT_NE(rec, nullptr);
    for (int i = 0; i < 120; ++i)
        world.Get<AudioSource>("S" + std::to_string(i))->PlayOneShot(AudioClip(clips[i % clips.size()]));
    // Each one-shot holds a voice of its own; none is merged or dropped.
    EXPECT_EQ(rec->mix().Voices(), 120);
    // Checks the highest peak recorded on the way, not just the one at the end.
    EXPECT_LE(rec->highestPeak(), VoiceMix::kCeiling + 1e-5f);

    // The same mix sample by sample, from the files themselves, all started together.
    std::map<std::string, engine::WavData> wavs;
    for (const auto& c : clips) ASSERT_TRUE(engine::ReadWav(engine::FindClipFile(c), wavs[c], nullptr)) << c;
    // Only the first 22050 samples are summed; a shorter clip stops adding at its end.
    std::vector<double> sum(22050, 0.0);
    for (const Rec::Event& e : rec->events()) {
        if (e.kind != Rec::Kind::Play) continue;
        const auto& w = wavs[e.clip];
        // Read after all 120 voices were added, so the final gain applies to each of them.
        // Dividing by 32767 below brings 16-bit samples to the range of -1 to 1.
        const float level = rec->mix().Level(e.voice);
        for (std::size_t i = 0; i < sum.size() && i < w.samples.size(); ++i)
            sum[i] += level * w.samples[i] / 32767.0;
    }
    double peak = 0.0;
    for (double s : sum) peak = std::max(peak, std::abs(s));
    // A lower bound as well, or a limiter that muted everything would pass.
    EXPECT_GT(peak, 0.05);  // still audible
    EXPECT_LE(peak, 1.0);
}

// Within minDistance a source is at full level, and beyond maxDistance it is silent. At 8 units 4
// / 8 = 0.5 fits the bounds, but at 35 the same ratio would give 0.11, above the allowed 0.05: the
// level has to fall faster towards the limit.
TEST(AudioSourceSpatial, FadesWithTheDistanceToTheListenerAndSitsToItsSide) {
    wktest::World world;
    ASSERT_TRUE(world.Load(json::parse(R"({"objects": [
      {"name": "Ear", "components": [{"type": "AudioListener"}]},
      {"name": "Wolf", "components": [{"type": "AudioSource", "clip": "sounds/wolf_call", "loop": true,
                                        "spatial": true, "minDistance": 4, "maxDistance": 40}]},
      {"name": "Menu", "components": [{"type": "AudioSource", "clip": "sounds/music_menu", "loop": true}]}
    ]})")));
    auto* wolf = world.Get<AudioSource>("Wolf");
    auto* menu = world.Get<AudioSource>("Menu");
    struct Case {
        float distance, low, high;
    };
    for (const Case& c :
         {Case{2.f, 1.f, 1.f}, Case{8.f, 0.45f, 0.55f}, Case{35.f, 0.01f, 0.05f}, Case{60.f, 0.f, 0.f}}) {
        SCOPED_TRACE(c.distance);
        world.Find("Wolf")->transform()->SetPosition({c.distance, 0, 0});
        // The menu source moves along to show that distance means nothing to a source that is not
        // spatial.
        world.Find("Menu")->transform()->SetPosition({c.distance, 0, 0});
        EXPECT_GE(wolf->Attenuation(), c.low);
        EXPECT_LE(wolf->Attenuation(), c.high);
        EXPECT_FLOAT_EQ(menu->Attenuation(), 1.f);  // not spatial
    }
    // Left and right of the listener, between the speakers.
    world.Find("Wolf")->transform()->SetPosition({6, 0, 0});
    // Positive pan is the side of positive x; a source straight along z sits in the middle.
    EXPECT_GT(wolf->Pan(), 0.5f);
    world.Find("Wolf")->transform()->SetPosition({-6, 0, 0});
    EXPECT_LT(wolf->Pan(), -0.5f);
    world.Find("Wolf")->transform()->SetPosition({0, 0, 6});
    EXPECT_NEAR(wolf->Pan(), 0.f, 1e-4f);
    EXPECT_FLOAT_EQ(menu->Pan(), 0.f);
    // A playing voice follows the source as it walks away.
    world.Find("Wolf")->transform()->SetPosition({2, 0, 0});
    wolf->Play();
    Rec* rec = Rec::Installed();
    // The newest event is the Play just made, so its voice belongs to the wolf. The clip loops and
    // will not end before the checks below.
    const auto voice = rec->events().back().voice;
    EXPECT_GT(rec->mix().Level(voice), 0.5f);
    world.Find("Wolf")->transform()->SetPosition({100, 0, 0});
    // The new distance reaches a voice that is already playing during a step, not when the
    // position is set.
    world.Step();
    EXPECT_FLOAT_EQ(rec->mix().Level(voice), 0.f);
    // Too far to be heard: a one-shot takes no voice at all.
    const std::size_t played = rec->Played().size();
    // The wolf still stands at 100, beyond its range of 40.
    wolf->Stop();
    wolf->PlayOneShot(AudioClip("sounds/wolf_hurt"));
    EXPECT_EQ(rec->Played().size(), played);
}

// A headless run of hours changes volumes every frame: the record keeps the latest events only,
// and counts every play.
TEST(RecordingAudioBackend, ALongRunKeepsABoundedRecord) {
    wktest::World w;
    Rec* rec = Rec::Installed();
    ASSERT_NE(rec, nullptr);
    // Drops what came before, so the counts below start from zero.
    rec->ClearEvents();
    const engine::AudioVoice bed = rec->Play("sounds/theme", 1.f, true);
    // The two values alternate so that each call is a real change of volume.
    for (int i = 0; i < 100000; ++i) rec->SetVolume(bed, i % 2 ? 0.5f : 0.25f);
    for (int i = 0; i < 10; ++i) rec->Play("sounds/hit", 1.f, false);
    EXPECT_EQ(rec->events().size(), Rec::kKeptEvents);
    // Counted apart from the kept events: one theme and ten hits, although the theme's own event
    // has been pushed out by then.
    EXPECT_EQ(rec->playCount(), 11u);
    // Played() is built from the kept events, so the theme is missing here and only the ten latest
    // plays remain.
    EXPECT_EQ(rec->Played(), std::vector<std::string>(10, "sounds/hit"));
    EXPECT_EQ(rec->events().back().clip, "sounds/hit");
}
