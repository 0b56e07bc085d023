/*
 * Registers the text component and its authored fields on top of those of Graphic; caret and the
 * shared textScale are not registered, so reflection does not carry them.
 */
#include "platform/ui/Text.h"

#include "platform/core/Reflect.h"

namespace engine {

void Text::Reflect(TypeInfo<Text>& t) {
    t.base<Graphic>()
        .field("text", &Text::text)
        .field("font", &Text::font)
        .field("fontSize", &Text::fontSize)
        .field("fontStyle", &Text::fontStyle)
        .field("alignment", &Text::alignment)
        .field("richText", &Text::richText)
        .field("lineSpacing", &Text::lineSpacing)
        .field("outline", &Text::outline);
}

ENGINE_COMPONENT(Text);

}  // namespace engine
