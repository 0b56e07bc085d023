/*
 * Checks what a Button runs when it is clicked: bindings authored in JSON and listeners added from
 * code. The fixture loads one button whose binding calls Count on a Receiver object, so the
 * receiver's click total shows whether the binding ran, while local counters and logs show the
 * listeners. The tests press the button directly or by message, so no pointer position or hit test
 * affects the results.
 */
#include "UiFixture.h"
#include "platform/core/Scene.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Button.h"

#include <nlohmann/json.hpp>

using namespace engine;
using nlohmann::json;

namespace {

class ButtonTest : public uitest::UiTest {
  protected:
    void SetUp() override {
        json binding = {{"target", {{"ref", "Receiver"}}}, {"op", "Count"}};
        // json::array keeps the lone binding a one-element list; plain braces around a single json
        // value may copy that value instead, depending on the compiler.
        json buttonJson = {{"type", "Button"}, {"onClick", json::array({binding})}};
        json go = uitest::Widget("Go", {0, 0}, {200, 200}, json::array({{{"type", "Image"}}, buttonJson}));
        ASSERT_TRUE(w.Load({{"objects",
                             {{{"name", "Receiver"}, {"components", {{{"type", "Receiver"}}}}},
                              uitest::CanvasObject("UI", 0, json::array({go}))}}}));
        button = w.Get<Button>("UI/Go");
    }
    int Clicks() { return w.Get<uitest::Receiver>("Receiver")->clicks; }
    // Borrowed from the loaded scene and set by SetUp, so it must not outlive the world.
    Button* button = nullptr;
};

}  // namespace

TEST_F(ButtonTest, ListenersRunAfterBindingsAndComeOffByHandle) {
    std::vector<std::string> log;
    ListenerHandle a = button->onClick.AddListener([&] { log.push_back("a:" + std::to_string(Clicks())); });
    ListenerHandle b = button->onClick.AddListener([&] { log.push_back("b"); });
    EXPECT_NE(a, b);
    EXPECT_EQ(button->onClick.AddListener(nullptr), 0u);  // an empty function is refused
    ASSERT_TRUE(button->Click());
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b"}));  // the binding ran first

    EXPECT_TRUE(button->onClick.RemoveListener(a));
    EXPECT_FALSE(button->onClick.RemoveListener(a));
    EXPECT_FALSE(button->onClick.RemoveListener(0));
    // Only b is left, so the log grows from two entries to three.
    button->Click();
    EXPECT_EQ(log.back(), "b");
    EXPECT_EQ(log.size(), 3u);

    button->onClick.RemoveAllListeners();  // authored bindings stay
    button->Click();
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(Clicks(), 3);
}

TEST_F(ButtonTest, ListenerRemovingItselfOrAnotherDuringAClick) {
    int first = 0, second = 0;
    // Both handles exist before the lambdas because these capture them by reference. h2 is still 0
    // when the first listener is added, but has its real value by the time of the click.
    ListenerHandle h2 = 0;
    ListenerHandle h1 = 0;
    h1 = button->onClick.AddListener([&] {
        ++first;
        button->onClick.RemoveListener(h1);  // a one-shot
        button->onClick.RemoveListener(h2);  // and the next one goes before it runs
    });
    h2 = button->onClick.AddListener([&] { ++second; });
    button->Click();
    button->Click();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(ButtonTest, DisabledOrNonInteractableButtonRunsNothing) {
    int calls = 0;
    button->onClick.AddListener([&] { ++calls; });
    button->interactable = false;
    EXPECT_FALSE(button->Click());
    // Each obstacle is lifted before the next is set, so every refusal has a single cause.
    button->interactable = true;
    button->SetEnabled(false);
    EXPECT_FALSE(button->Click());
    button->SetEnabled(true);
    w.Find("UI")->SetActive(false);
    EXPECT_FALSE(button->Click());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Clicks(), 0);
}

TEST_F(ButtonTest, CloneCopiesBindingsButNotListeners) {
    int calls = 0;
    button->onClick.AddListener([&] { ++calls; });
    // The Receiver lies outside the copied subtree, so the copied binding keeps the original as
    // its target.
    SceneObject* copy = Scene::Active().Instantiate(w.Find("UI/Go"), w.Find("UI")->transform());
    Button* b2 = copy->GetComponent<Button>();
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ(b2->onClick.listenerCount(), 0u);
    b2->Click();
    EXPECT_EQ(Clicks(), 1);  // the binding still reaches the receiver outside the clone
    EXPECT_EQ(calls, 0);
}

TEST_F(ButtonTest, ClickByOperationName) {
    // Buttons can be pressed by name too (menus driving other menus).
    w.Find("UI/Go")->SendMessage("Click");
    EXPECT_EQ(Clicks(), 1);
}
