#pragma once
// Puts the text of a localisation term into the UI text on the same object: when enabled,
// when the term is set, and when the language changes.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class Localize : public Behaviour {
  public:
    std::string term;  // empty: the text is left as it is

    static void Reflect(TypeInfo<Localize>& t);

    // Sets the term and writes its text at once, so the caller can read it back.
    void SetTerm(std::string newTerm);
    void Apply();

    void OnEnable() override;

  private:
    bool warnedNoText_ = false;
};

}  // namespace engine
