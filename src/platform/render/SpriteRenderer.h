#pragma once
// A flat picture in the x-y plane of its object, for 2D screens such as the kid care
// screen: a sprite (a texture by name, or a plain rounded shape when it has none)
// tinted by colour, `size` world units across before the object's scale, drawn
// after lower sortingOrder values (then farther z first). Picking in the 2D world
// reads sortingOrder, so the item drawn in front is the one a press takes.
#include <array>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/ui/Sprite.h"

namespace engine {

enum class SpriteShape { Rect, Ellipse };
template <>
struct EnumNames<SpriteShape> {
    static constexpr std::array<const char*, 2> names{"Rect", "Ellipse"};
};

class SpriteRenderer : public Behaviour {
  public:
    Sprite sprite;
    glm::vec4 color{1.f};
    glm::vec2 size{1.f};
    SpriteShape shape = SpriteShape::Rect;  // drawn when there is no sprite
    int sortingOrder = 0;
    bool flipX = false, flipY = false;

    // The picture's corners in world space after the object's position, rotation and
    // scale (its parents' too): bottom left, bottom right, top right, top left of the
    // unflipped picture. Drawing maps the texture onto them, so a turned sprite is drawn
    // turned; flips only swap texture coordinates.
    [[nodiscard]] std::array<glm::vec3, 4> WorldCorners() const;

    static void Reflect(TypeInfo<SpriteRenderer>& t);
    // The enabled ones, without looking through every object of the scene (the renderer
    // asks each frame, and a large world has thousands of objects and no sprites).
    static std::vector<SpriteRenderer*> Live();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
