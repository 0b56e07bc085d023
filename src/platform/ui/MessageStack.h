#pragma once
// Messages that must never cover each other ("Level up!", "Health +5", a need's warning, a
// found achievement) share one column: the stack places the shown ones top down, in the order
// they appeared, each its own height plus `gap` below the one before.
//
// Authored messages (`messages`) keep their own showing and hiding (the stack only places
// them while they are active). Code posts the others: Post() shows a copy of `banner` with the
// text for that many seconds of game time; at most `maxPosted` posts are up at once and the
// rest wait their turn, each getting its full time once shown.
//
// The stack places its messages in the frame of its own object's centre: they and the stack
// are anchored at one point, the centre of the same rectangle.
#include <deque>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace engine {

class RectTransform;

class MessageStack : public Behaviour {
  public:
    std::vector<Ref<RectTransform>> messages;
    Ref<SceneObject> banner;  // an inactive template; its Text (on it or a child) gets the text
    float top = 300.f;        // canvas units above the centre where the first message's top edge sits
    float gap = 10.f;
    int maxPosted = 3;

    static void Reflect(TypeInfo<MessageStack>& t);
    // The first active, enabled stack of the scene, or nullptr.
    [[nodiscard]] static MessageStack* Main();

    void Post(const std::string& text, float seconds);
    // Shown messages, top first.
    [[nodiscard]] std::vector<RectTransform*> Shown() const;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

  private:
    struct Waiting {
        std::string text;
        float seconds;
    };
    struct Posted {
        Ref<SceneObject> obj;
        double until;
    };
    void ShowWaiting();
    std::deque<Waiting> waiting_;
    std::vector<Posted> posted_;
    std::vector<Ref<RectTransform>> order_;  // active messages in the order they appeared
};

}  // namespace engine
