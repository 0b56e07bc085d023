/*
 * Looks up a graphic's screen rectangle and its canvas from its object on every call, so nothing
 * cached here goes stale when the object moves.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace engine {

Rect Graphic::ScreenRect() const {
    return ScreenRectOf(gameObject());
}

Canvas* Graphic::canvas() const {
    return gameObject()->GetComponentInParent<Canvas>();
}

void Graphic::Reflect(TypeInfo<Graphic>& t) {
    t.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace engine
