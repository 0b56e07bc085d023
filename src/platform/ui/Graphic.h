#pragma once
// A drawn UI element (Image, Text): colour, and whether it catches the pointer.
// Disabled graphics and graphics on inactive objects neither draw nor catch it.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/ui/Rect.h"

namespace engine {

class Canvas;

class Graphic : public Behaviour {
  public:
    glm::vec4 color{1.f, 1.f, 1.f, 1.f};  // r, g, b, a in 0..1
    bool raycastTarget = true;

    [[nodiscard]] Rect ScreenRect() const;
    [[nodiscard]] Canvas* canvas() const;

    static void Reflect(TypeInfo<Graphic>& t);
};

}  // namespace engine
