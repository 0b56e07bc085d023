/*
 * Edits one line of UTF-8 text from keyboard input while focused and mirrors the text and focus
 * state into a Text component. Each frame's edit is built on a copy and handed to SetText, which
 * filters, trims and shows it. Focus changes also end in Show, so the caret follows them.
 */
#include "platform/ui/InputField.h"

#include "platform/core/EnableOrder.h"
#include "platform/core/Reflect.h"
#include "platform/input/Input.h"
#include "platform/ui/Text.h"

namespace engine {
namespace {
// UTF-8 bytes after a character's first have the form 10xxxxxx; counting the other bytes counts
// characters.
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}
std::size_t CountChars(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += IsContinuation(c) ? 0 : 1;
    return n;
}
// Control characters never enter a name.
std::string Printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s)
        if (c >= 0x20 && c != 0x7F) out += static_cast<char>(c);
    return out;
}
}  // namespace

void InputField::Reflect(TypeInfo<InputField>& t) {
    t.field("textComponent", &InputField::textComponent)
        .field("text", &InputField::text)
        .field("characterLimit", &InputField::characterLimit)
        .op("ActivateInputField", &InputField::ActivateInputField)
        .op("DeactivateInputField", &InputField::DeactivateInputField);
}

void InputField::ActivateInputField() {
    focused_ = true;
    Show();
}

void InputField::DeactivateInputField() {
    focused_ = false;
    Show();
}

void InputField::SetText(std::string value) {
    text = Printable(value);
    if (characterLimit > 0) {
        while (CountChars(text) > static_cast<std::size_t>(characterLimit)) {
            // Steps back to the last character's first byte so it goes whole: in "aé" (3 bytes)
            // cut moves from 2 to 1, leaving "a".
            std::size_t cut = text.size() - 1;
            while (cut > 0 && IsContinuation(static_cast<unsigned char>(text[cut]))) --cut;
            text.erase(cut);
        }
    }
    Show();
}

void InputField::OnPointerClick(const PointerEventData&) {
    ActivateInputField();
}

void InputField::OnEnable() {
    EnableOrder<InputField>::Add(this);
    Show();
}

void InputField::OnDisable() {
    EnableOrder<InputField>::Remove(this);
    focused_ = false;
    Show();
}

void InputField::Update() {
    if (!focused_) return;
    std::string next = text;
    if (Input::GetKeyDown(KeyCode::Backspace) && !next.empty()) {
        std::size_t cut = next.size() - 1;
        while (cut > 0 && IsContinuation(static_cast<unsigned char>(next[cut]))) --cut;
        next.erase(cut);
    }
    // Added after the Backspace, so both in one frame replace the last character.
    next += Input::inputString();
    if (next != text) SetText(std::move(next));
    // Comes after the edit, so text typed in the frame of the Return is kept.
    if (Input::GetKeyDown(KeyCode::Return)) DeactivateInputField();
}

void InputField::Show() {
    if (auto* t = textComponent.get()) {
        t->text = text;
        t->caret = focused_;
    }
}

ENGINE_COMPONENT(InputField);

}  // namespace engine
