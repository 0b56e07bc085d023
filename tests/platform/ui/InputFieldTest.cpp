/*
 * Drives one object that carries both a Text and an InputField through the frame loop with queued
 * characters and scripted keys, and checks what reaches the text before, during and after focus.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "support/World.h"

TEST(InputField, TypingBackspaceLimitAndFocus) {
    wktest::World w;
    ASSERT_TRUE(w.Load(
        {{"objects",
          {{{"name", "Field"},
            {"components",
             {{{"type", "Text"}},
              {{"type", "InputField"}, {"textComponent", {{"ref", "Field"}}}, {"characterLimit", 5}}}}}}}}));
    w.Step();
    auto* f = w.Get<engine::InputField>("Field");
    auto* t = w.Get<engine::Text>("Field");
    engine::Input::QueueText("ab");
    w.Step();
    EXPECT_EQ(f->text, "") << "not focused";
    f->ActivateInputField();
    // The "ab" queued before activation must be dropped, not held back: the text expected next is
    // "Löwe" alone.
    engine::Input::QueueText("Lö\twe");  // a tab is no part of a name
    w.Step();
    EXPECT_EQ(t->text, "Löwe");
    EXPECT_TRUE(t->caret) << "a cursor while it takes typing";
    // Four characters are in, so only the n fits under the limit of 5. In UTF-8 "Löwe" is already
    // five bytes, so a byte count would refuse it.
    engine::Input::QueueText("nzahn");
    w.Step();
    EXPECT_EQ(f->text, "Löwen") << "five characters, not bytes";
    engine::ScriptedInput::KeyDown(engine::KeyCode::Backspace, engine::Time::unscaledTime);
    engine::ScriptedInput::KeyUp(engine::KeyCode::Backspace, engine::Time::unscaledTime + 0.02f);
    w.Step(3);
    EXPECT_EQ(f->text, "Löwe");
    engine::ScriptedInput::KeyDown(engine::KeyCode::Return, engine::Time::unscaledTime);
    w.Step();
    EXPECT_FALSE(f->isFocused());
    EXPECT_FALSE(t->caret);
}
