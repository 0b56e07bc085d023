#pragma once
// Shared pieces of the UI tests: a screen the size of the 1920x1080 reference (one
// canvas unit per pixel), and small components that record what reached them.
#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Reflect.h"
#include "platform/ui/Screen.h"
#include "support/World.h"

namespace uitest {

constexpr double kDt = 1.0 / 60.0;

// Operations a button can call, recording their arguments.
class Receiver : public engine::Behaviour {
  public:
    int clicks = 0;
    std::vector<int> levels;
    std::vector<float> scales;
    std::vector<std::string> names;
    void Count() { ++clicks; }
    void SetLevel(int l) { levels.push_back(l); }
    void Scale(float f) { scales.push_back(f); }
    void Named(std::string s) { names.push_back(std::move(s)); }
    static void Reflect(engine::TypeInfo<Receiver>& t);
};

// Counts the world pointer hooks.
class MouseProbe : public engine::Behaviour {
  public:
    int down = 0, drag = 0, up = 0;
    void OnMouseDown() override { ++down; }
    void OnMouseDrag() override { ++drag; }
    void OnMouseUp() override { ++up; }
    static void Reflect(engine::TypeInfo<MouseProbe>&) {}
};

// The window at the reference size for a scope, then back to the default.
struct ReferenceScreen {
    ReferenceScreen() { engine::Screen::SetSize(1920, 1080); }
    ~ReferenceScreen() { engine::Screen::SetSize(1280, 720); }
};

class UiTest : public ::testing::Test {
  protected:
    ReferenceScreen screen;
    wktest::World w{1, false};  // UI needs no saved progress
};

// A UI object: a RectTransform placed at `pos` (pixels from the screen centre) with
// `size`, plus extra components.
nlohmann::json Widget(const std::string& name, glm::vec2 pos, glm::vec2 size, nlohmann::json components,
                      nlohmann::json children = nlohmann::json::array());
nlohmann::json CanvasObject(const std::string& name, int sortingOrder, nlohmann::json children);

}  // namespace uitest
