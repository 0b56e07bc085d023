// The message column and the action keys of the level's interface.
#include <nlohmann/json.hpp>

#include "UiFixture.h"
#include "platform/core/Time.h"
#include "platform/input/DeviceInput.h"
#include "platform/input/Input.h"
#include "platform/services/PlayerSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/MessageStack.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace engine;
using nlohmann::json;
using uitest::kDt;

namespace {

// Takes the object by value, so the flag goes on a copy and the caller's JSON is left as it was.
json Hidden(json o) {
    o["active"] = false;
    return o;
}

// Two authored messages (80 and 60 tall) and a banner template 50 tall; at most two posts at once.
class MessageStackTest : public uitest::UiTest {
  protected:
    void SetUp() override {
        json text = {{{"type", "Text"}}};
        // The banner is a hidden child of the stack itself, while the two authored messages are
        // its siblings on the canvas and are reached by reference. LevelUp is listed before
        // Health, which lets a test tell list order from order of arrival.
        json messages =
            uitest::Widget("Messages", {0, 0}, {10, 10},
                           {{{"type", "MessageStack"},
                             {"top", 300},
                             {"gap", 10},
                             {"maxPosted", 2},
                             {"banner", {{"ref", "UI/Messages/Banner"}}},
                             {"messages", {{{"ref", "UI/LevelUp"}}, {{"ref", "UI/Health"}}}}}},
                           json::array({Hidden(uitest::Widget("Banner", {0, 0}, {600, 50}, text))}));
        ASSERT_TRUE(
            w.Load({{"objects",
                     {uitest::CanvasObject(
                         "UI", 0,
                         {Hidden(uitest::Widget("LevelUp", {0, 250}, {600, 80}, text)),
                          Hidden(uitest::Widget("Health", {0, 170}, {600, 60}, text)), messages})}}}));
        stack = MessageStack::Main();
        // A fatal failure in SetUp keeps the test body from running, so the tests use stack
        // without a null check.
        ASSERT_TRUE(stack);
    }
    // Each shown message's top and bottom edge and text, top first.
    struct Row {
        float top, bottom;
        std::string text;
    };
    // The edges are worked out from anchoredPosition.y taken as the centre: a 60 tall message
    // centred at 270 gives top 300 and bottom 240. An authored message here has an empty Text and
    // is reported by its object's name; a post is reported by its text.
    std::vector<Row> Rows() const {
        std::vector<Row> out;
        for (RectTransform* r : stack->Shown()) {
            const float h = r->sizeDelta.y;
            const auto* t = r->GetComponent<Text>();
            out.push_back({r->anchoredPosition.y + h / 2, r->anchoredPosition.y - h / 2,
                           t && !t->text.empty() ? t->text : r->gameObject()->name});
        }
        return out;
    }
    MessageStack* stack = nullptr;
};

// Adds nothing to the shared fixture; a type of its own gives the action key test a suite without
// the message scene that MessageStackTest loads.
class ActionKeyTest : public uitest::UiTest {};

}  // namespace

TEST_F(MessageStackTest, ShownMessagesStackInTheOrderTheyCameAndNeverCoverEachOther) {
    // Health comes up a frame before the others, so it must lead the column although the stack's
    // list names LevelUp first.
    w.Find("UI/Health")->SetActive(true);
    w.Step(1, kDt);
    w.Find("UI/LevelUp")->SetActive(true);
    stack->Post("Hungry", 1.f);
    w.Step(1, kDt);
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, "Health");  // first up, first in the column
    EXPECT_EQ(rows[1].text, "LevelUp");
    EXPECT_EQ(rows[2].text, "Hungry");
    EXPECT_FLOAT_EQ(rows[0].top, 300.f);
    // With a gap of 10 the edges run Health 300 to 240, LevelUp 230 to 150 and Hungry 140 to 90.
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_FLOAT_EQ(rows[i].top, rows[i - 1].bottom - 10.f);

    // One going moves the others up; the authored ones keep their own timing.
    w.Find("UI/Health")->SetActive(false);
    w.Step(1, kDt);
    rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "LevelUp");
    EXPECT_FLOAT_EQ(rows[0].top, 300.f);
    // The post asked for 1 second, so 1.1 seconds outlasts it. LevelUp has to stay active, since
    // the stack places authored messages but does not time them out.
    w.Run(1.1, kDt);
    rows = Rows();
    ASSERT_EQ(rows.size(), 1u) << "the post is gone after its second";
    EXPECT_TRUE(w.Find("UI/LevelUp")->activeSelf());
}

TEST_F(MessageStackTest, PostsBeyondTheLimitWaitAndGetTheirFullTime) {
    // maxPosted is 2, so "three" has to wait until one of the first two goes.
    for (const char* t : {"one", "two", "three"}) stack->Post(t, 1.f);
    w.Step(1, kDt);
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].text, "two");
    // By now "one" and "two" have used up their second and "three" has taken the free place, only
    // a few frames ago.
    w.Run(1.05, kDt);
    rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "three");
    // Almost two seconds have passed since the post, but "three" has been up for a little under
    // one. The further 0.2 seconds below take it past its own second.
    w.Run(0.9, kDt);
    EXPECT_EQ(Rows().size(), 1u) << "shown a second from when it came up, not from when it was posted";
    w.Run(0.2, kDt);
    EXPECT_TRUE(Rows().empty());

    // Game time: a paused level keeps its messages.
    stack->Post("paused", 0.5f);
    Time::timeScale = 0.f;
    // Twice the post's 0.5 seconds goes by in frames, but at time scale 0 none of it counts. The
    // post still comes up, so showing it needs no game time.
    w.Run(1.0, kDt);
    EXPECT_EQ(Rows().size(), 1u);
    Time::timeScale = 1.f;
}

TEST_F(ActionKeyTest, ShowsItsLiveInputsAndClicksOnlyAClickableButton) {
    // The hint refers to the Key child by its full path from the canvas, and the button's click
    // goes to Count on the Receiver, where the test reads it back.
    json tile = uitest::Widget(
        "Eat", {0, -400}, {120, 120},
        {{{"type", "Image"}},
         {{"type", "Button"}, {"onClick", {{{"target", {{"ref", "Receiver"}}}, {"op", "Count"}}}}},
         {{"type", "ActionKey"}, {"action", "E"}, {"clicks", true}, {"hint", {{"ref", "Bar/Eat/Key"}}}}},
        json::array({uitest::Widget("Key", {0, -45}, {110, 30}, {{{"type", "Text"}}})}));
    ASSERT_TRUE(w.Load({{"objects",
                         {uitest::CanvasObject("Bar", 0, json::array({tile})),
                          {{"name", "Receiver"}, {"components", {{{"type", "Receiver"}}}}}}}}));
    w.Step(1, kDt);
    EXPECT_EQ(w.Get<Text>("Bar/Eat/Key")->text, "E / D-pad down");
    // A rebinding shows on the control soon after.
    ASSERT_TRUE(PlayerSettings::Rebind("E", "U"));
    // Twenty frames are a third of a second: the label may lag behind the binding, but no longer
    // than that.
    w.Step(20, kDt);
    EXPECT_EQ(w.Get<Text>("Bar/Eat/Key")->text, "U / D-pad down");
    // Puts E back as the action's key before the taps below, which send E from the device and
    // would press nothing while the action sits on U.
    PlayerSettings::ResetToDefaults();
    w.Step(20, kDt);
    auto* heard = w.Get<uitest::Receiver>("Receiver");
    // Press and release each get a frame of their own, so that the frame loop sees the key go down
    // and come up again.
    auto tap = [&] {
        Input::Device().OnKey("E", true);
        w.Step(1, kDt);
        Input::Device().OnKey("E", false);
        w.Step(1, kDt);
    };
    tap();
    EXPECT_EQ(heard->clicks, 1);
    w.Get<Button>("Bar/Eat")->interactable = false;
    tap();
    // Made clickable again before it is hidden, so that being hidden is the only thing left to
    // stop the third tap.
    w.Get<Button>("Bar/Eat")->interactable = true;
    w.Find("Bar/Eat")->SetActive(false);
    tap();
    EXPECT_EQ(heard->clicks, 1) << "no click on a button that cannot be clicked or is hidden";
}
