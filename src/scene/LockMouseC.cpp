#include "scene/LockMouseC.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"

namespace game {

void LockMouseC::Start() {
    engine::Cursor::lockState = engine::CursorLockMode::Locked;
    engine::Cursor::visible = false;
}

void DontDestroyOnloadC::Awake() {
    engine::DontDestroyOnLoad(gameObject());
}

void test::Reflect(engine::TypeInfo<test>& t) {
    t.op("Scene", &test::Scene).op("Scene1", &test::Scene1);
}

void test::Scene() {
    engine::SceneManager::LoadScene(0);
}

void test::Scene1() {
    engine::SceneManager::LoadScene(1);
}

ENGINE_COMPONENT(LockMouseC);
ENGINE_COMPONENT(DontDestroyOnloadC);
ENGINE_COMPONENT(test);

}  // namespace game
