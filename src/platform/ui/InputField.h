#pragma once
// A one-line text entry. A click focuses it; while focused, typed text is added, Backspace
// takes the last character away and Return ends the entry. The text shows in `textComponent`.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/PointerEvents.h"

namespace engine {

class Text;

class InputField : public Behaviour, public IPointerClickHandler {
  public:
    Ref<Text> textComponent;
    std::string text;
    int characterLimit = 0;  // characters (not bytes); 0: no limit

    [[nodiscard]] bool isFocused() const noexcept { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    // Sets the text (cut to the limit) and shows it.
    void SetText(std::string value);

    void OnPointerClick(const PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Reflect(TypeInfo<InputField>& t);

  private:
    void Show();
    bool focused_ = false;
};

}  // namespace engine
