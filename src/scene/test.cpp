/*
 * Exposes two operations by name through reflection; Scene loads build index 0 and Scene1 loads
 * index 1.
 */
#include "scene/test.h"

#include "platform/core/Reflect.h"
#include "platform/core/SceneManager.h"

namespace game {

void test::Reflect(engine::TypeInfo<test>& t) {
    t.op("Scene", &test::Scene).op("Scene1", &test::Scene1);
}

void test::Scene() {
    engine::SceneManager::LoadScene(0);
}

void test::Scene1() {
    engine::SceneManager::LoadScene(1);
}

ENGINE_COMPONENT(test);

}  // namespace game
