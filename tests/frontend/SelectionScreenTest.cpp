/*
 * Opens the character selection screen from the menu and checks which hat and texture are shown,
 * saved, owned and paid for. Tests either click the screen's widgets or call the component
 * directly, then compare the model in the scene with saved progress. The two can differ: a hat on
 * offer is shown on the animal at once, but its index is saved only when it is owned or bought.
 * Each opening resets the chosen indexes and keeps the ownership keys.
 */
#include <gtest/gtest.h>

#include "FrontendFixture.h"
#include "frontend/selectionScreen.h"
#include "platform/render/AnimalModel.h"

using fetest::Front;
using fetest::kSel;

namespace {
// The selection screen of the real menu, opened through the quest chain button.
struct Selection : Front {
    explicit Selection(fetest::Saved saved = {}, int coins = 0) : Front("MainMenu", saved, coins) {
        Click("MainMenuRoot/MainPanel/chooseGame/QuestChain", 2);
    }
    // The scene must hold this component, as the pointer is dereferenced at once.
    game::selectionScreen& s() const { return *w.Get<game::selectionScreen>(kSel); }
    bool HatShown(const std::string& hat) const { return Active("Platform/Animal/" + hat); }
    // Reads the texture from the model, not the saved index, so a choice that was saved but not
    // applied is noticed.
    std::string Coat() const { return w.Get<engine::AnimalModel>("Platform/Animal")->look.bodyTexture; }
    std::string Path(const std::string& child) const { return std::string(kSel) + "/" + child; }
};
}  // namespace

TEST(SelectionScreen, EveryOpeningStartsFromTheFirstTextureAndHat) {
    Selection sel({{"setTexture", 3}, {"setHat", 2}, {"setP", 1}});
    // The fallback 9 shows that opening wrote 0 over the saved 3, 2 and 1.
    EXPECT_EQ(Front::Int("setTexture", 9), 0);
    EXPECT_EQ(Front::Int("setHat", 9), 0);
    EXPECT_EQ(Front::Int("setP", 9), 0);
    // The items at index 0 are marked as owned during opening, which is why Play is available
    // straight away.
    EXPECT_EQ(Front::Int("coat_leopard"), 1);
    EXPECT_EQ(Front::Int("NoHat"), 1);
    EXPECT_EQ(sel.Coat(), "coat_leopard");
    EXPECT_TRUE(sel.Active(sel.Path("Play")));
}

TEST(SelectionScreen, AHatWithoutEnoughCoinsIsRefusedAndCostsNothing) {
    Selection sel({}, 500);
    sel.Click(sel.Path("Hat2"));  // 800 coins
    EXPECT_TRUE(sel.HatShown("BlueBeret")) << "shown on the animal while on offer";
    EXPECT_FALSE(sel.HatShown("NoHat"));
    EXPECT_EQ(sel.Text(sel.Path("Price")), "800");
    EXPECT_TRUE(sel.Active(sel.Path("Buy")));
    EXPECT_FALSE(sel.Active(sel.Path("Play")));
    // With 500 coins against a price of 800 the purchase changes no saved value; the hat stays on
    // offer, so Play stays hidden.
    sel.Click(sel.Path("Buy"));
    EXPECT_EQ(engine::SavedProgress::GetCoins(), 500);
    EXPECT_EQ(Front::Int("BlueBeret"), 0);
    EXPECT_EQ(Front::Int("setHat"), 0);
    EXPECT_EQ(sel.Text(sel.Path("Price")), "Not enough coins");
    EXPECT_FALSE(sel.Active(sel.Path("Play")));
}

TEST(SelectionScreen, ABoughtHatStaysBought) {
    {
        Selection sel({}, 1000);
        sel.Click(sel.Path("Hat1"));  // 400 coins
        sel.Click(sel.Path("Buy"));
        EXPECT_EQ(engine::SavedProgress::GetCoins(), 600);
        EXPECT_EQ(Front::Int("RedCap"), 1);
        EXPECT_EQ(Front::Int("setHat"), 1);
        EXPECT_TRUE(sel.Active(sel.Path("Play")));
        EXPECT_FALSE(sel.Active(sel.Path("Buy")));
        EXPECT_EQ(sel.Text(sel.Path("Coins")), "600");
        // Choosing it again does not charge again.
        sel.Click(sel.Path("Hat0"));
        // RedCap is already 1, so this choice is saved directly and the balance stays at 1000 -
        // 400 = 600.
        sel.Click(sel.Path("Hat1"));
        EXPECT_EQ(engine::SavedProgress::GetCoins(), 600);
        EXPECT_EQ(Front::Int("setHat"), 1);
        engine::SavedProgress::CommitFrame();
        // A later opening of the screen still owns it.
        engine::SceneManager::LoadScene("MainMenu");
        sel.w.Step(2);
        sel.Click("MainMenuRoot/MainPanel/chooseGame/QuestChain", 2);
        // The reload resets the choice but not the ownership, so the hat has to be chosen again,
        // free of charge.
        EXPECT_EQ(Front::Int("setHat", 9), 0);
        sel.Click(sel.Path("Hat1"));
        EXPECT_EQ(Front::Int("setHat"), 1);
        EXPECT_EQ(engine::SavedProgress::GetCoins(), 600);
        EXPECT_EQ(sel.Text(sel.Path("Price")), "Owned");
    }
}

TEST(SelectionScreen, HatsSwapAndTexturesWrapAfterThePlatformMoves) {
    Selection sel({}, 5000);
    sel.s().ChooseHat(2);
    sel.s().BuyItem();
    sel.s().ChooseHat(2);
    EXPECT_TRUE(sel.HatShown("BlueBeret"));
    EXPECT_FALSE(sel.HatShown("NoHat"));

    sel.Click(sel.Path("Previous"));  // from texture 0 to the last one
    EXPECT_EQ(sel.s().textureNo, 0) << "the texture changes 0.4 s later";
    // Buying acts on the texture just chosen, not on the one still shown: setTexture becomes 4
    // while textureNo is still 0.
    sel.s().BuyItem();
    EXPECT_EQ(Front::Int("setTexture"), 4);
    // Half a second covers the 0.4 s delay, after which the shown texture catches up with the
    // saved one.
    sel.w.Run(0.5);
    EXPECT_EQ(sel.s().textureNo, 4);
    EXPECT_EQ(sel.Coat(), "coat_gold");
    sel.Click(sel.Path("Next"));  // wraps to 0, owned from the start
    EXPECT_EQ(Front::Int("setTexture"), 0);
    sel.w.Run(0.5);
    EXPECT_EQ(sel.Coat(), "coat_leopard");
}

TEST(SelectionScreen, PlayClearsAnAbandonedDailyMissionOnly) {
    // Each pair is the saved progress before and after Play: 1 is cleared to 0, while 2 is kept.
    for (const auto& [before, after] : {std::pair{1, 0}, std::pair{2, 2}}) {
        Selection sel({{"DM_Progress", before}});
        sel.Click(sel.Path("Play"));
        EXPECT_EQ(Front::Int("DM_Progress"), after);
        EXPECT_EQ(Front::SceneName(), "Loading");
    }
}

TEST(SelectionScreen, FreeModeWorldChoiceAndLanguagePanelOnce) {
    {
        Selection sel({{"FreeMode", 1}});
        EXPECT_TRUE(sel.Active(sel.Path("LanguagePnl")));
        // Opening the screen stores Lang as it shows the panel, so the panel comes only once; the
        // next block starts with Lang set and sees none.
        EXPECT_EQ(Front::Int("Lang"), 1);
        sel.s().GoToFreeMode(2);
        EXPECT_EQ(Front::Int("FreeMode", 9), 0);
    }
    {
        Selection sel({{"Lang", 1}});
        EXPECT_FALSE(sel.Active(sel.Path("LanguagePnl")));
        // World 5 is saved without leaving the scene, whereas world 1 leads to StuntsSelection.
        sel.s().chooseWorld(5);
        sel.w.Step();
        EXPECT_EQ(Front::Int("World"), 5);
        EXPECT_EQ(Front::SceneName(), "MainMenu");
        sel.s().chooseWorld(1);
        sel.w.Step();
        EXPECT_EQ(Front::SceneName(), "StuntsSelection");
    }
}

TEST(SelectionScreen, CoinsForAVideoOnlyWithTheCompletedVideo) {
    Selection sel;
    sel.Click(sel.Path("GetCoins"));
    EXPECT_TRUE(sel.Active(sel.Path("WatchVideoPanel")));
    // Agreeing to watch closes the panel but pays nothing; the 1000 coins come with the completion
    // call below.
    sel.Click(sel.Path("WatchVideoPanel/Yes"));
    EXPECT_FALSE(sel.Active(sel.Path("WatchVideoPanel")));
    EXPECT_EQ(engine::SavedProgress::GetCoins(), 0);
    Front::VideoCompleted();
    EXPECT_EQ(sel.s().scorecount, 1000);
    EXPECT_EQ(engine::SavedProgress::GetCoins(), 1000);
}
