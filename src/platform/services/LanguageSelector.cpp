#include "platform/services/LanguageSelector.h"

#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"

namespace engine {

void LanguageSelector::Reflect(TypeInfo<LanguageSelector>& t) {
    t.field("hideOnChoice", &LanguageSelector::hideOnChoice)
        .op("SetLanguage", &LanguageSelector::SetLanguage);
}
ENGINE_COMPONENT(LanguageSelector);

void LanguageSelector::SetLanguage(std::string code) {
    // A refused language leaves the panel open, so the player can pick another.
    if (Localization::SetLanguage(code) && hideOnChoice && gameObject()) gameObject()->SetActive(false);
}

}  // namespace engine
