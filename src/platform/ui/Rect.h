#pragma once
// An axis-aligned rectangle in pixels (or viewport units). Which corner (x, y) is
// depends on the user: GUI rects are top-left, screen and UI rects bottom-left.
#include <glm/glm.hpp>

#include "platform/core/ReflectFwd.h"

namespace engine {

struct Rect {
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;

    [[nodiscard]] glm::vec2 min() const { return {x, y}; }
    [[nodiscard]] glm::vec2 max() const { return {x + width, y + height}; }
    [[nodiscard]] glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    [[nodiscard]] glm::vec2 size() const { return {width, height}; }
    // Edges inclusive; a rect of zero or negative size contains nothing.
    [[nodiscard]] bool Contains(glm::vec2 p) const {
        return width > 0.f && height > 0.f && p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    friend bool operator==(const Rect&, const Rect&) = default;

    static void Reflect(TypeInfo<Rect>& t);
};

}  // namespace engine
