/*
 * Binds the names "snow", "autumn" and "wetness" to the floats that hold those amounts.
 */
#include "platform/render/SeasonLook.h"

#include "platform/core/Reflect.h"

namespace engine {

void SeasonLook::Reflect(TypeInfo<SeasonLook>& t) {
    t.field("snow", &SeasonLook::snow)
        .field("autumn", &SeasonLook::autumn)
        .field("wetness", &SeasonLook::wetness);
}

ENGINE_COMPONENT(SeasonLook);

}  // namespace engine
