#pragma once
// The slot screen of the main menu: the three animals, each with its name, level and coins. A
// slot is continued or, empty, started anew (the menu then asks for the new animal's name); a
// used one can be deleted after a confirmation. Choosing another slot reloads the menu from that
// slot's progress; the settings stay as they are.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

struct SlotRow {
    engine::Ref<engine::Text> info;
    engine::Ref<engine::Button> play;    // its label reads "Continue" or "New animal"
    engine::Ref<engine::Button> remove;  // hidden for an empty slot

    static void Reflect(engine::TypeInfo<SlotRow>& t);
};

class SlotScreen : public engine::Behaviour {
  public:
    std::vector<SlotRow> rows = std::vector<SlotRow>(3);
    engine::Ref<engine::SceneObject> confirm;  // "Delete this animal?"
    engine::Ref<engine::SceneObject> menu;     // hidden while the screen is open

    void OnEnable() override;

    void Open();
    void Close();
    void Choose(int slot);     // 1-3
    void AskDelete(int slot);  // opens the confirmation
    void ConfirmDelete();
    void CancelDelete();
    void Refresh();

    static void Reflect(engine::TypeInfo<SlotScreen>& t);

  private:
    int pending_ = 0;  // the slot the confirmation is about
};

}  // namespace game
