/*
 * Runs a component that draws a label, a texture and a button from OnGUI, then checks both ends:
 * the draw list left after stepped frames, and the button hits counted when scripted taps reach
 * the screen.
 */
#include "UiFixture.h"
#include "platform/core/Reflect.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/GUI.h"

using namespace engine;
using nlohmann::json;
using uitest::kDt;

namespace {

class Hud : public Behaviour {
  public:
    int buttonHits = 0;
    void OnGUI() override {
        GUIStyle style;
        style.normal.textColor = {0, 1, 0, 1};
        GUI::Label({10, 20, 200, 50}, "12", style);
        GUI::DrawTexture({0, 0, 64, 64}, "hpBar");
        if (GUI::Button({100, 100, 50, 50}, "OK")) ++buttonHits;
    }
    static void Reflect(TypeInfo<Hud>&) {}
};

}  // namespace

ENGINE_COMPONENT(Hud);

TEST(GUITest, DrawListHoldsThisFramesCallsOnly) {
    wktest::World w{1, false};
    ASSERT_TRUE(w.Load(json::parse(R"({"objects": [{"name": "H", "components": [{"type": "Hud"}]}]})")));
    w.Step(3, kDt);
    const auto& list = GUI::DrawList();
    // Three frames ran but only the last one's three calls remain, in call order; a list that kept
    // growing would hold nine.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].kind, GUIDrawCommand::Kind::Label);
    EXPECT_EQ(list[0].text, "12");
    EXPECT_EQ(list[0].style.normal.textColor, glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(list[1].texture, "hpBar");
    w.Get<Hud>("H")->SetEnabled(false);
    w.Step(1, kDt);
    EXPECT_TRUE(GUI::DrawList().empty());
}

TEST(GUITest, ImmediateButtonFiresOnReleaseInsideIt) {
    uitest::ReferenceScreen screen;
    wktest::World w{1, false};
    ASSERT_TRUE(w.Load(json::parse(R"({"objects": [{"name": "H", "components": [{"type": "Hud"}]}]})")));
    // GUI rects are top-left: (100..150, 100..150) is y 930..980 from the bottom.
    ScriptedInput::Tap(125, 1080 - 125, 0.f);
    // Taps count y from the bottom: 125 there is 955 from the top, well outside the button, so a
    // second hit would mean y was not flipped.
    ScriptedInput::Tap(125, 125, 0.2f);  // the mirrored spot: outside
    w.Step(30, kDt);
    EXPECT_EQ(w.Get<Hud>("H")->buttonHits, 1);
}
