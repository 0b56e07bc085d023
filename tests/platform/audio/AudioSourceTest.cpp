/*
 * Plays sounds through audio sources and reads back from a recording backend what was asked of it.
 * Played() is the history of started clips, while PlayingClips() lists those still sounding, so a
 * restart adds to the first and reorders the second. The fixture loads a quiet "Wolf" and a "Menu"
 * whose looping theme starts by itself, which puts "sounds/theme" in the record before a test does
 * anything. Tests then act on the sources, sometimes step the world, and compare the record.
 */
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/audio/AudioListener.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "support/World.h"

using engine::AudioClip;
using engine::AudioListener;
using engine::AudioSource;
using nlohmann::json;
using Rec = engine::RecordingAudioBackend;

namespace {

class AudioSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world.Load(json::parse(R"({"objects": [
          {"name": "Wolf", "components": [{"type": "AudioSource", "clip": "sounds/howl", "volume": 0.5}]},
          {"name": "Menu", "components": [{"type": "AudioSource", "clip": "sounds/theme", "loop": true, "playOnAwake": true}]}
        ]})")));
        wolf = world.Get<AudioSource>("Wolf");
        // Fetched after the load and only borrowed; the backend is not owned by the fixture.
        rec = Rec::Installed();
        ASSERT_TRUE(wolf && rec);
    }
    std::vector<std::string> Playing() const { return rec->PlayingClips(); }

    wktest::World world;
    AudioSource* wolf = nullptr;
    Rec* rec = nullptr;
};

TEST_F(AudioSourceTest, PlayRestartsTheClipAndOneShotsPlayAlongside) {
    EXPECT_EQ(rec->Played(), (std::vector<std::string>{"sounds/theme"}));  // played on awake
    wolf->Play();
    wolf->PlayOneShot(AudioClip("sounds/bite"));
    // The restarted howl moves behind the bite in the list of sounding clips, since that list
    // follows the order of starting.
    wolf->Play();  // restarts the howl, the bite goes on
    EXPECT_EQ(rec->Played(),
              (std::vector<std::string>{"sounds/theme", "sounds/howl", "sounds/bite", "sounds/howl"}));
    EXPECT_EQ(Playing(), (std::vector<std::string>{"sounds/theme", "sounds/bite", "sounds/howl"}));
    EXPECT_TRUE(wolf->isPlaying());
    // Stop ends the source's own clip and its one-shots together, but leaves the other source's
    // theme alone.
    wolf->Stop();
    EXPECT_EQ(Playing(), (std::vector<std::string>{"sounds/theme"}));
    EXPECT_FALSE(wolf->isPlaying());
}

TEST_F(AudioSourceTest, ADisabledOrInactiveSourceIsSilent) {
    wolf->Play();
    wolf->PlayOneShot(AudioClip("sounds/bite"));
    // Disabling silences the howl and the one-shot without a call to Stop.
    wolf->SetEnabled(false);
    EXPECT_EQ(Playing(), (std::vector<std::string>{"sounds/theme"}));
    testing::internal::CaptureStderr();
    wolf->Play();
    wolf->PlayOneShot(AudioClip("sounds/bite"));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Playing(), (std::vector<std::string>{"sounds/theme"}));
    // Play and PlayOneShot were both refused, yet the word must not appear twice: first and last
    // position are the same.
    EXPECT_EQ(log.find("disabled"), log.rfind("disabled")) << "logged once: " << log;
    EXPECT_NE(log.find("Wolf"), std::string::npos);

    world.Find("Menu")->SetActive(false);
    // Switching off the whole object silences its source just as disabling the component does.
    EXPECT_TRUE(Playing().empty());
    world.Find("Menu")->SetActive(true);  // plays on awake again
    EXPECT_EQ(Playing(), (std::vector<std::string>{"sounds/theme"}));
}

TEST_F(AudioSourceTest, AMissingClipIsLoggedOnceAndPlaysNothing) {
    // Has to come before the first Play, because the backend decides at that moment whether the
    // clip can be played.
    rec->SetMissing("sounds/howl");
    testing::internal::CaptureStderr();
    wolf->Play();
    wolf->Play();
    // The one-shot shares the single log message with the two Play calls, so the warning is kept
    // per clip and not per kind of call.
    wolf->PlayOneShot(AudioClip("sounds/howl"));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rec->Played(), (std::vector<std::string>{"sounds/theme"}));
    EXPECT_NE(log.find("sounds/howl"), std::string::npos);
    EXPECT_EQ(log.find("cannot be played"), log.rfind("cannot be played")) << log;
    wolf->PlayOneShot(AudioClip());  // no clip: nothing, quietly
    // The one entry is the theme from loading; refused and empty clips never enter the history.
    EXPECT_EQ(rec->Played().size(), 1u);
}

TEST_F(AudioSourceTest, VolumesAreClampedAndFollowTheSource) {
    struct Case {
        float set;
        float expect;
    };
    // NaN needs a case of its own because each ordered comparison with it is false, so a plain
    // minimum and maximum can let it through. Here it has to come out as 0.
    const Case cases[] = {
        {0.25f, 0.25f}, {-1.f, 0.f}, {7.f, 1.f}, {std::numeric_limits<float>::quiet_NaN(), 0.f}};
    for (const Case& c : cases) {
        wolf->SetVolume(c.set);
        EXPECT_EQ(wolf->volume(), c.expect) << c.set;
    }
    wolf->SetVolume(0.8f);
    wolf->Play();
    // The second argument scales the source's volume for this one-shot: 0.8 * 0.5 = 0.4 at the
    // start, and 0.4 * 0.5 = 0.2 once the source is turned down.
    wolf->PlayOneShot(AudioClip("sounds/bite"), 0.5f);
    wolf->SetVolume(0.4f);
    // The volumes set in the loop above leave no entry here, because the source had no voice
    // playing then.
    std::vector<float> volumes;
    for (const auto& e : rec->events())
        if (e.kind == Rec::Kind::Play || e.kind == Rec::Kind::Volume) volumes.push_back(e.volume);
    // theme on awake; howl 0.8; bite 0.8 * 0.5; then both follow 0.4
    EXPECT_EQ(volumes, (std::vector<float>{1.f, 0.8f, 0.4f, 0.4f, 0.2f}));
}

TEST_F(AudioSourceTest, TheListenerVolumeScalesEverythingAndStartsAtOne) {
    EXPECT_EQ(AudioListener::volume(), 1.f);
    // The menu's sound toggle: above 0 goes to 0, otherwise to 1.
    for (float expect : {0.f, 1.f}) {
        // Written as the menu would do it, reading the current value first: from 1 it goes to 0,
        // and from 0 back to 1.
        AudioListener::SetVolume(AudioListener::volume() > 0.f ? 0.f : 1.f);
        EXPECT_EQ(AudioListener::volume(), expect);
        EXPECT_EQ(rec->masterVolume(), expect);
    }
    AudioListener::SetVolume(3.f);
    EXPECT_EQ(AudioListener::volume(), 1.f);
    // Leaves the shared volume at 0, so that the return to 1 can only come from the Reset.
    AudioListener::SetVolume(0.f);
    engine::Engine::Reset();
    EXPECT_EQ(AudioListener::volume(), 1.f);
    // Asks for the installed backend anew instead of using rec, which was fetched before the
    // Reset.
    EXPECT_EQ(Rec::Installed()->masterVolume(), 1.f);
}

TEST_F(AudioSourceTest, ClipsEndInRealTimeWhateverTheTimeScale) {
    // Gives the clip a known end: after three steps 0.3 of its 0.5 seconds are over, after six
    // steps 0.6.
    rec->SetClipLength("sounds/howl", 0.5);
    wolf->Play();
    // Stops game time only; the steps still carry 0.1 seconds of real time, and that is what
    // voices run on.
    engine::Time::timeScale = 0.f;
    world.Step(3, 0.1);
    EXPECT_TRUE(wolf->isPlaying());
    world.Step(3, 0.1);
    EXPECT_FALSE(wolf->isPlaying());
    EXPECT_EQ(Playing(), (std::vector<std::string>{"sounds/theme"}));  // the loop goes on
}

TEST(AudioClipContent, ClipNamesAreContentNames) {
    // These are JSON texts, quotes included, so the last one parses to a number and tests the
    // wrong type instead of a bad path.
    const char* bad[] = {R"("../secret")", R"("/etc/passwd")", "3"};
    for (const char* clip : bad) {
        wktest::World world;
        std::string err;
        json scene = {
            {"objects",
             json::array(
                 {{{"name", "S"},
                   {"components", json::array({{{"type", "AudioSource"}, {"clip", json::parse(clip)}}})}}})}};
        EXPECT_FALSE(engine::content::LoadSceneJson(scene, "test scene", &err)) << clip;
        // The error has to lead the author to the field that holds the bad name.
        EXPECT_NE(err.find("/clip"), std::string::npos) << err;
    }
    wktest::World world;
    ASSERT_TRUE(world.Load(json::parse(
        R"({"objects": [{"name": "S", "components": [{"type": "AudioSource", "clip": null}]}]})")));
    // A null clip is allowed and means no clip, unlike the bad names above.
    EXPECT_TRUE(world.Get<AudioSource>("S")->clip.empty());
}

}  // namespace

// A sound placed in the world is heard only through an ear: with the listener switched off (a
// panel's camera swap) a spatial one-shot spends no voice, a flat one still plays.
TEST(AudioSourceSpatial, NothingInTheWorldIsHeardWithoutAListener) {
    wktest::World world;
    ASSERT_TRUE(world.Load(json::parse(R"({"objects": [
      {"name": "Ear", "components": [{"type": "AudioListener"}]},
      {"name": "Deer", "position": [3, 0, 0], "components": [{"type": "AudioSource", "spatial": true, "maxDistance": 60}]},
      {"name": "Click", "components": [{"type": "AudioSource"}]}
    ]})")));
    Rec* rec = Rec::Installed();
    ASSERT_NE(rec, nullptr);
    world.Get<AudioSource>("Deer")->PlayOneShot(AudioClip("sounds/step"));
    // The deer stands 3 units away with a range of 60, so this first one-shot proves that the
    // later silence comes from the missing ear and not from the distance.
    EXPECT_EQ(rec->Played().size(), 1u) << "heard through the ear";
    world.Find("Ear")->SetActive(false);
    world.Step(1);
    world.Get<AudioSource>("Deer")->PlayOneShot(AudioClip("sounds/step"));
    world.Get<AudioSource>("Click")->PlayOneShot(AudioClip("sounds/click"));
    // The step sound is the one from before the listener went off; only the click was added after
    // that.
    EXPECT_EQ(rec->Played(), (std::vector<std::string>{"sounds/step", "sounds/click"}));
}
