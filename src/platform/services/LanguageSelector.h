#pragma once
// The language panel's controller: its buttons bind {"op": "SetLanguage", "arg": "<code>"}.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/services/Localization.h"

namespace engine {

class LanguageSelector : public Behaviour {
  public:
    bool hideOnChoice = true;  // close the panel (this object) once a language was taken

    static void Reflect(TypeInfo<LanguageSelector>& t);

    // What the panel offers.
    [[nodiscard]] std::vector<LanguageInfo> Languages() const { return Localization::Languages(); }
    void SetLanguage(std::string code);
};

}  // namespace engine
