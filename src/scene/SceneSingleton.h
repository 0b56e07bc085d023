#pragma once
// The maker's small singleton helpers: one instance of a component type per scene, or one
// for the whole run that survives scene loads.
#include <string>
#include <typeinfo>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace game::MireworksLibrary {

namespace Utilities {

// The stored instance; else one found in the scene; else a new object made for it.
template <class T>
T* FindOrMake(engine::Ref<T>& stored) {
    if (auto* t = stored.get()) return t;
    T* found = engine::FindObjectOfType<T>();
    if (!found) found = engine::Scene::Active().CreateObject(typeid(T).name())->template AddComponent<T>();
    stored = found;
    return found;
}

template <class T>
class SceneSingleton : public engine::Behaviour {
  public:
    static inline engine::Ref<T> _instance;

    // The stored instance; else one found in the scene; else a new object made for it.
    static T* Instance() {
        if (auto* t = _instance.get()) return t;
        T* found = engine::FindObjectOfType<T>();
        if (!found)
            found = engine::Scene::Active().CreateObject(typeid(T).name())->template AddComponent<T>();
        _instance = found;
        return found;
    }
};

template <class T>
class SceneSingletonPersistent : public engine::Behaviour {
  public:
    static inline engine::Ref<T> instance;

    static T* Instance() {
        if (auto* t = instance.get()) return t;
        T* found = engine::FindObjectOfType<T>();
        if (!found)
            found = engine::Scene::Active().CreateObject(typeid(T).name())->template AddComponent<T>();
        instance = found;
        return found;
    }

    void Awake() override {
        engine::DontDestroyOnLoad(gameObject());
        if (auto* first = instance.get(); first && first != this) {
            engine::Destroy(gameObject());
            return;
        }
        instance = static_cast<T*>(this);
    }
};

}  // namespace Utilities

namespace Managers {

// Game-wide hooks are engine events: a listener keeps the subscription it is given.
template <class... Args>
using EventHook = engine::Event<Args...>;
using EventInt = EventHook<int>;

// Hooks for game-wide events; nothing in the game raises or listens to them yet.
class EventManagerSingleton : public Utilities::SceneSingletonPersistent<EventManagerSingleton> {
  public:
    EventHook<> OnGameStarted, OnGameExited, OnMainMenuStart, OnAnyLevelStarted;
    EventInt OnLevelStarted;
    EventHook<> OnAnyLevelCompleted;
    EventInt OnLevelCompleted;
    EventHook<> OnLevelWon, OnLevelLose, OnTutorialStarted, OnTutorialCompleted, OnAdShown, OnRewardedAdShown,
        OnRewardedAdAvailable, OnRewardedAdCompletelyWatched;

    static void Reflect(engine::TypeInfo<EventManagerSingleton>&) {}
};

}  // namespace Managers

}  // namespace game::MireworksLibrary
