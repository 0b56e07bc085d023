/*
 * Keeps enabled focus roles in the shared EnableOrder list, entering on enable and leaving on
 * disable, and registers their three flags for reflection.
 */
#include "platform/ui/FocusRole.h"

#include "platform/core/EnableOrder.h"
#include "platform/core/Reflect.h"

namespace engine {

void FocusRole::OnEnable() {
    EnableOrder<FocusRole>::Add(this);
}

void FocusRole::OnDisable() {
    EnableOrder<FocusRole>::Remove(this);
}

void FocusRole::Reflect(TypeInfo<FocusRole>& t) {
    t.field("primary", &FocusRole::primary)
        .field("cancel", &FocusRole::cancel)
        .field("skip", &FocusRole::skip);
}

ENGINE_COMPONENT(FocusRole);

}  // namespace engine
