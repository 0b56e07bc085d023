/*
 * Copies the current text for a term into the Text on the same object. Enabling, SetTerm and a
 * language switch in Localization all end in Apply, which looks the text up afresh each time.
 */
#include "platform/services/Localize.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Localization.h"
#include "platform/ui/Text.h"

namespace engine {

void Localize::Reflect(TypeInfo<Localize>& t) {
    t.field("term", &Localize::term).op("SetTerm", &Localize::SetTerm);
}
ENGINE_COMPONENT(Localize);

void Localize::SetTerm(std::string newTerm) {
    term = std::move(newTerm);
    Apply();
}

void Localize::Apply() {
    if (term.empty()) return;
    Text* text = GetComponent<Text>();
    if (!text) {
        // The flag is not cleared again, so a component warns at most once however often Apply
        // runs.
        if (!warnedNoText_) {
            warnedNoText_ = true;
            Log::Warning("Localize on \"" + (gameObject() ? gameObject()->Path() : std::string("?")) +
                         "\": no Text on the object for term \"" + term + "\"");
        }
        return;
    }
    text->text = Localization::Get(term);
}

void Localize::OnEnable() {
    Apply();
}

}  // namespace engine
