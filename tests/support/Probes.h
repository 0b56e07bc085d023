#pragma once
// Small components that record what the engine calls on them.
#include <string>
#include <vector>

#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"

namespace wktest {

// Every hook appends "<object>.<Hook>" to one shared log.
std::vector<std::string>& CallLog();

class Probe : public engine::Behaviour {
  public:
    int value = 0;
    engine::Ref<engine::SceneObject> other;
    engine::Ref<Probe> peer;
    std::vector<engine::Ref<engine::SceneObject>> list;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(this);
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Add(int n) { value += n; }
    void Ping() { Note("Ping"); }

    std::function<void(Probe*)> onUpdate;
    static void Reflect(engine::TypeInfo<Probe>& t);

  private:
    void Note(const char* hook) { CallLog().push_back(gameObject()->name + "." + hook); }
};

// No Update override: must never be on the update list.
class Quiet : public engine::Behaviour {
  public:
    float speed = 1.f;
    static void Reflect(engine::TypeInfo<Quiet>& t);
};

}  // namespace wktest
