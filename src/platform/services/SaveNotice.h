#pragma once
// The notice that progress is not being saved: a strip at the top of the screen, over every
// scene, that names the reason in the player's language (disk full, read-only, another copy of
// the game holding the store). No scene carries it: the first time the store reports trouble,
// the engine spawns the prefab ui/SaveNotice and keeps it across scene loads. It shows while
// the trouble lasts and hides as soon as saving works again.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/ReflectFwd.h"
#include "platform/store/SavedProgress.h"

namespace engine {

class Localize;
class SceneObject;

class SaveNotice : public Behaviour {
  public:
    static constexpr const char* kPrefab = "ui/SaveNotice";
    // A commit that fails now and then (a second copy writing at the same moment) is retried at
    // the next frame; only trouble that lasts this long is shown.
    static constexpr double kShowAfterSeconds = 1.0;  // real seconds

    Ref<SceneObject> strip;  // shown while progress is not saved
    Ref<Localize> reason;

    static void Reflect(TypeInfo<SaveNotice>& t);
    // The term that tells the player why, or nullptr for None.
    [[nodiscard]] static const char* TermFor(SavedProgress::Trouble trouble);
    // The live notice, if one was made.
    [[nodiscard]] static SaveNotice* Current();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    SavedProgress::Trouble shown_ = SavedProgress::Trouble::None;
    double troubleSince_ = -1.0;  // Time::realtimeSinceStartup when it began, -1: none
};

}  // namespace engine
