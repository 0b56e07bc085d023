/*
 * Checks the save slot screen from the main menu: choosing a slot, starting a new animal in an
 * empty one, and deleting with a question first. SavedProgress reads and writes whichever slot
 * SaveSlots has active, so the same keys give different answers after a switch. A test first fills
 * the harness's single store, then Start turns it into slot 1 and reloads the menu. From then on
 * clicks on the slot panel change the active slot, and the checks read both the labels and the
 * store.
 */
#include "frontend/SlotScreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FrontendFixture.h"
#include "frontend/MainMenu.h"
#include "frontend/gameStartPoint.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/services/PlayerSettings.h"
#include "platform/store/SaveSlots.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace {

using engine::SavedProgress;
using engine::SaveSlots;

constexpr const char* kMenu = "MainMenuRoot";
constexpr const char* kSlots = "MainMenuRoot/SlotsPnl";

// The main menu over save slots: the harness's store is the one of a version without slots,
// moved into slot 1 as the game does at its start, and the menu loaded again from it.
class SlotScreenTest : public ::testing::Test {
  protected:
    fetest::Front f;

    // The order matters: the store is closed before it is moved, slot 1 is opened after the move,
    // and the menu loads last so that it reads the slot. Progress meant for slot 1 can therefore
    // be set before this call.
    void Start() {
        SavedProgress::Close();
        ASSERT_TRUE(SaveSlots::MigrateSingleStore(f.w.dataDir()));
        ASSERT_TRUE(SaveSlots::Use(f.w.dataDir(), 1));
        engine::SceneManager::LoadScene("MainMenu");
        f.w.Step(2);
    }
    void TearDown() override { SavedProgress::Close(); }

    // A failed assertion here leaves only this helper; the test is marked as failed but goes on
    // with its next line.
    void Click(const std::string& path, int frames = 2) { ASSERT_TRUE(f.Click(path, frames)) << path; }
    void OpenSlots() {
        f.w.Get<game::SlotScreen>(kSlots)->Open();
        f.w.Step();
        ASSERT_TRUE(f.Active(kSlots));
    }
};

TEST_F(SlotScreenTest, ASecondSlotStartsEmptyWhileTheFirstKeepsEverything) {
    SavedProgress::SetString("PlayerName", "Kira");
    SavedProgress::SetInt("Started", 1);
    SavedProgress::SetInt("Level", 6);
    SavedProgress::SetInt("CurrentQuest", 5);
    SavedProgress::AddCoins(320);
    Start();

    Click(std::string(kMenu) + "/MainPanel/Slots");
    ASSERT_TRUE(f.Active(kSlots));
    EXPECT_FALSE(f.Active(std::string(kMenu) + "/MainPanel"));
    const std::string first = f.Text(std::string(kSlots) + "/Slot1/Info");
    // Only fragments are searched for, so the wording around the name, the level and the coins may
    // change freely.
    for (const char* shown : {"Kira", "6", "320"}) EXPECT_NE(first.find(shown), std::string::npos) << first;
    EXPECT_EQ(f.Text(std::string(kSlots) + "/Slot1/Play/Label"), "Continue");
    EXPECT_EQ(f.Text(std::string(kSlots) + "/Slot2/Play/Label"), "New animal");
    EXPECT_FALSE(f.Active(std::string(kSlots) + "/Slot2/Delete")) << "nothing to delete in an empty slot";

    // A new animal: the menu comes back from slot 2's progress and asks for a name.
    Click(std::string(kSlots) + "/Slot2/Play", 3);
    EXPECT_EQ(SaveSlots::Active(), 2);
    EXPECT_EQ(engine::PlayerSettings::Current().slot, 2);
    EXPECT_EQ(SavedProgress::GetCoins(), 0);
    // The fallback 1 is what a new animal reads, whereas slot 1 still holds level 6.
    EXPECT_EQ(SavedProgress::GetInt("Level", 1), 1);
    EXPECT_FALSE(SavedProgress::HasKey("CurrentQuest"));
    EXPECT_TRUE(f.Active(std::string(kMenu) + "/NamePnl"));
    auto* field = f.w.Get<engine::InputField>(std::string(kMenu) + "/NamePnl/Field");
    ASSERT_NE(field, nullptr);
    field->SetText("Odo");
    Click(std::string(kMenu) + "/NamePnl/Save");
    EXPECT_EQ(SavedProgress::GetString("PlayerName"), "Odo");
    f.w.Get<game::MainMenu>(kMenu)->start->gotoMainMenu();  // back from the selection screen
    f.w.Step();

    // And back to the first, with everything it had.
    OpenSlots();
    EXPECT_NE(f.Text(std::string(kSlots) + "/Slot2/Info").find("Odo"), std::string::npos);
    // Three frames instead of the usual two, because choosing a slot also loads the menu again.
    Click(std::string(kSlots) + "/Slot1/Play", 3);
    EXPECT_EQ(SaveSlots::Active(), 1);
    EXPECT_EQ(SavedProgress::GetString("PlayerName"), "Kira");
    EXPECT_EQ(SavedProgress::GetInt("Level"), 6);
    EXPECT_EQ(SavedProgress::GetInt("CurrentQuest"), 5);
    EXPECT_EQ(SavedProgress::GetCoins(), 320);
    EXPECT_FALSE(f.Active(std::string(kMenu) + "/NamePnl"));
}

TEST_F(SlotScreenTest, DeletingAsksFirstAndRemovesOnlyThatAnimal) {
    SavedProgress::SetString("PlayerName", "Kira");
    SavedProgress::SetInt("Started", 1);
    Start();
    // Writes go to the active slot, so a second animal is made by switching to slot 3, saving
    // there and switching back. Slot 2 stays empty in between.
    ASSERT_TRUE(SaveSlots::Use(f.w.dataDir(), 3));
    SavedProgress::SetString("PlayerName", "Odo");
    SavedProgress::SetInt("Started", 1);
    ASSERT_TRUE(SaveSlots::Use(f.w.dataDir(), 1));
    engine::SceneManager::LoadScene("MainMenu");
    f.w.Step(2);
    // Slot 1 exists by now, so this second migration must succeed without disturbing what the
    // slots hold.
    Start();
    OpenSlots();

    Click(std::string(kSlots) + "/Slot3/Delete");
    EXPECT_TRUE(f.Active(std::string(kSlots) + "/Confirm"));
    // Calls the harness's Click, not the fixture's, since a refused click is the expected result
    // and the fixture's would fail on it.
    EXPECT_FALSE(f.Click(std::string(kSlots) + "/Slot2/Play")) << "the question comes first";
    Click(std::string(kSlots) + "/Confirm/No");
    EXPECT_FALSE(f.Active(std::string(kSlots) + "/Confirm"));
    // Peek looks into slot 3 while slot 1 stays the active one.
    EXPECT_TRUE(SaveSlots::Peek(f.w.dataDir(), 3).used) << "No keeps the animal";

    Click(std::string(kSlots) + "/Slot3/Delete");
    Click(std::string(kSlots) + "/Confirm/Yes");
    EXPECT_FALSE(SaveSlots::Peek(f.w.dataDir(), 3).used);
    EXPECT_EQ(f.Text(std::string(kSlots) + "/Slot3/Play/Label"), "New animal");
    EXPECT_EQ(SaveSlots::Active(), 1);
    EXPECT_EQ(SavedProgress::GetString("PlayerName"), "Kira");

    // The animal being played: the menu starts over with its slot empty.
    Click(std::string(kSlots) + "/Slot1/Delete");
    Click(std::string(kSlots) + "/Confirm/Yes", 3);
    // The slot number stays 1 although its animal is gone; the missing progress is what makes the
    // menu ask for a name again.
    EXPECT_EQ(SaveSlots::Active(), 1);
    EXPECT_EQ(SavedProgress::GetString("PlayerName"), "");
    EXPECT_TRUE(f.Active(std::string(kMenu) + "/NamePnl"));
}

}  // namespace
