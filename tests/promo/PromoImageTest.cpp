/*
 * Runs the promo pictures from ad document to tapped link against a loopback server. A test first
 * registers routes for the pictures and for an ad document that lists them, then starts a scene;
 * the component fetches the list, saves the pictures under its own names and draws one at random
 * as a pop-up. Saved progress carries picture names, store links and tap marks from one start to
 * the next, so some tests restart the engine on the same data folder. Addresses opened by a tap
 * land in a vector instead of a browser.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ads/Reader.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/services/DataFiles.h"
#include "platform/services/Http.h"
#include "platform/services/Images.h"
#include "platform/services/Reachability.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "promo/Promo_Image.h"
#include "support/AdDocument.h"
#include "support/LoopbackServer.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using game::Promo_Image;
using game::Reader;
using wktest::Reply;

// Fills all four channels, alpha included, with one shade, so pictures of different shade or size
// encode to different bytes and a test can tell which one was saved.
std::string Png(int w, int h, std::uint8_t shade) {
    engine::RgbaImage img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4), shade)};
    std::vector<std::uint8_t> bytes;
    engine::EncodePng(img, bytes);
    return {bytes.begin(), bytes.end()};
}

// Both arguments are comma-separated lists matched by position: the second store address belongs
// to the second picture. They go into the XML attributes as they are, so an entry must not hold a
// comma, a quote or an ampersand.
std::string Document(const std::string& stores, const std::string& images) {
    return "<Ads><IDs storeLink=\"" + stores + "\" imgLinks=\"" + images + "\"/></Ads>";
}

// Paths are relative to dir and directories themselves are left out, so a test can compare the
// whole folder with a literal set, whatever order the file system lists it in.
std::set<std::string> FilesUnder(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), dir).string());
    return out;
}

// A loopback server for the ad document and pictures, and a browser that only takes notes.
template <class Base>
class ServedPromo : public Base {
  protected:
    // The overrides must be in place before a scene loads, because the component starts its
    // download from the scene. They are static and outlive the fixture, so TearDown has to undo
    // each of them.
    void SetUp() override {
        engine::Reachability::Override(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        Reader::baseAddressOverride = server.Base();
        engine::Application::SetUrlLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        engine::Reachability::Override(std::nullopt);
        Reader::baseAddressOverride.reset();
        // The launcher holds this fixture's address and writes to its vector, so it must be gone
        // before the fixture is destroyed.
        engine::Application::SetUrlLauncher(nullptr);
        engine::Http::SetLimits({});
    }

    // Starts the scene and waits until every listed picture was fetched (and saved).
    void StartScene(bool mainMenu, std::size_t pictures) {
        // ASSERT_TRUE returns from the function it stands in, which is why this helper returns
        // void; if the load fails, the wait below is not reached.
        if (mainMenu)
            ASSERT_TRUE(world.LoadScene("MainMenu"));
        else
            ASSERT_TRUE(world.Load(wktest::RemoteAdsScene()));
        world.Step(1);
        // The link count alone is not enough, since the list is filled from the document while
        // pictures may still be on their way; the wait also needs downloading() to be false. The
        // pointer is checked because the component may not exist yet.
        wktest::PumpUntil(
            [&] {
                auto* p = Promo_Image::ins.get();
                return p && p->img_Links.size() == pictures && !p->downloading();
            },
            8.0);
    }
    // False both when there is no button at the path and when the button itself refuses the click.
    bool Click(const std::string& path) {
        auto* b = world.Get<engine::Button>(path);
        return b && b->Click();
    }
    // Needs a started scene: the instance is dereferenced without a check.
    Promo_Image& promo() { return *Promo_Image::ins.get(); }
    // Reads the picture object's own flag, so a hidden parent makes no difference. The main menu
    // tests look at activeInHierarchy instead, because there the surrounding panel matters too.
    bool PopUpShown() { return promo().promoImage.get()->gameObject()->activeSelf(); }

    wktest::World world;
    wktest::LoopbackServer server;
    std::vector<std::string> opened;
};

// Every check runs on the test scene and on the real main menu.
class PromoImageTest : public ServedPromo<::testing::TestWithParam<std::string>> {
  protected:
    // Only the parameter "MainMenu" picks the real menu; any other value gives the test scene.
    void Start(std::size_t pictures) { StartScene(GetParam() == "MainMenu", pictures); }
};

class MainMenuPromo : public ServedPromo<::testing::Test> {
  protected:
    void StartMenu(std::size_t pictures) { StartScene(true, pictures); }
};

// Entry i is saved as Promo_i.png whatever the served name ends in, and its key holds the path
// relative to the data folder. The first start's bytes are kept for comparison after the second.
TEST_P(PromoImageTest, PicturesAreKeptAsPngAndTheFirstSavedStays) {
    server.Route("/a.png", {.body = Png(32, 16, 40)});
    server.Route("/b.jpg", {.body = Png(16, 16, 200)});  // the name says JPEG, the file is PNG data
    server.Route(wktest::kAdDocumentPath,
                 {.body = Document("https://example.org/a,https://example.org/b",
                                   server.Url("/a.png") + "," + server.Url("/b.jpg"))});
    Start(2);
    EXPECT_EQ(FilesUnder(world.dataDir() / "promo"), (std::set<std::string>{"Promo_0.png", "Promo_1.png"}));
    EXPECT_EQ(engine::SavedProgress::GetString("ImageName_1"), "promo/Promo_1.png");
    EXPECT_EQ(engine::SavedProgress::GetString("storeLink1"), "https://example.org/b");
    engine::Bytes saved;
    ASSERT_TRUE(engine::DataFiles::Read("promo/Promo_0.png", saved, 1 << 20));

    // The next start downloads again but keeps what it saved first.
    const auto dataDir = world.dataDir();
    // Same address, but another size and shade, so overwriting the saved file would change its
    // bytes.
    server.Route("/a.png", {.body = Png(8, 8, 250)});
    // The engine goes first, then the progress store is closed and reopened on the same folder.
    // The second start therefore finds the files and keys of the first.
    engine::Engine::Reset();
    engine::SavedProgress::Close();
    engine::SavedProgress::Open(dataDir, 0, nullptr);
    Start(2);
    // Two hits prove that the second start really fetched the new picture, so the equal bytes
    // below mean it was not written over the old one.
    EXPECT_EQ(server.Hits("/a.png"), 2);
    engine::Bytes again;
    ASSERT_TRUE(engine::DataFiles::Read("promo/Promo_0.png", again, 1 << 20));
    EXPECT_EQ(again, saved);
}

// Whatever the document lists, the only files written are the game's own names in the
// data folder, and a picture that is not one leaves no file and no key.
TEST_P(PromoImageTest, HostileAddressesAndPicturesWriteNothingElse) {
    // Starts with JPEG's start-of-image and APP0 markers, then breaks off in filler: the type can
    // be recognised but there is no picture to decode.
    std::string truncatedJpeg = "\xff\xd8\xff\xe0";
    truncatedJpeg += std::string(40, 'j');
    server.Route("/ok.png", {.body = Png(4, 4, 1)});
    server.Route("/page.png", {.body = "<html>not a picture</html>"});
    // Bytes 16 to 23 of a PNG are the width and height in its header. Each becomes 0x0000ea60, or
    // 60000, while the data is still that of a 4 by 4 picture. The explicit length 8 keeps the
    // zero bytes in the string.
    server.Route("/huge.png",
                 {.body = Png(4, 4, 1).replace(16, 8, std::string("\0\0\xea\x60\0\0\xea\x60", 8))});
    server.Route("/cut.jpg", {.body = truncatedJpeg});
    server.Route("/endless.png", {.kind = Reply::Kind::Endless, .size = 100u << 20});
    const std::vector<std::string> images = {
        server.Url("/ok.png"),
        server.Url("/page.png"),
        server.Url("/huge.png"),
        server.Url("/cut.jpg"),
        server.Url("/endless.png"),
        server.Url("/../../../../tmp/escape.png"),
        server.Url("/%2e%2e/%2e%2e/escape.png"),
        server.Url("/a\\..\\..\\escape.png"),
        server.Url("/" + std::string(300, 'n') + ".png"),
        "file:///etc/passwd",
    };
    std::string imageList, storeList;
    for (std::size_t i = 0; i < images.size(); ++i) {
        imageList += (i ? "," : "") + images[i];
        // Each picture gets a store address, so both lists have ten entries and a refusal must
        // come from the picture side.
        storeList += std::string(i ? "," : "") + "https://example.org/../" + std::to_string(i);
    }
    server.Route(wktest::kAdDocumentPath, {.body = Document(storeList, imageList)});
    Start(images.size());
    std::set<std::string> files = FilesUnder(world.dataDir());
    // Erasing a name that is not in the set does nothing, so the line also suits the test scene.
    files.erase(engine::Analytics::kLogFile);  // the menu reports the game's start
    EXPECT_EQ(files, (std::set<std::string>{"progress.db", "progress.db-wal", "progress.db-shm",
                                            "promo/Promo_0.png"}));
    EXPECT_FALSE(fs::exists("/tmp/escape.png"));
    for (int i = 1; i < static_cast<int>(images.size()); ++i)
        EXPECT_EQ(engine::SavedProgress::GetString("ImageName_" + std::to_string(i)), "") << i;
    // The one picture that came is shown whenever it is drawn; the others show nothing.
    for (int i = 0; i < 50 && !PopUpShown(); ++i) promo().showPopUp();
    // The draw is random, hence up to 50 tries above. Only entry 0 has a picture, so a pop-up that
    // shows must have drawn number 0.
    EXPECT_TRUE(PopUpShown());
    EXPECT_EQ(promo().random_No, 0);
    EXPECT_NE(engine::RuntimeTextures::Find(promo().promoImage.get()->sprite.name).image, nullptr);
}

// Entry 1 is marked as tapped in saved progress before the scene starts, as if in an earlier
// session.
TEST_P(PromoImageTest, TappedEntriesAreRetiredAndATapOpensTheShownEntry) {
    std::string stores, images;
    for (int i = 0; i < 3; ++i) {
        const std::string path = "/p" + std::to_string(i) + ".png";
        server.Route(path, {.body = Png(4, 4, static_cast<std::uint8_t>(i))});
        stores += (i ? "," : "") + std::string("https://example.org/game") + std::to_string(i);
        images += (i ? "," : "") + server.Url(path);
    }
    server.Route(wktest::kAdDocumentPath, {.body = Document(stores, images)});
    engine::SavedProgress::SetInt("Imageclick_1", 1);
    Start(3);
    // A draw of the tapped entry draws again, as often as there are entries over the
    // component's life; after that such a draw shows nothing.
    int shownCount = 0;
    for (int round = 0; round < 20; ++round) {
        promo().showPopUp();
        if (PopUpShown()) {
            ++shownCount;
            EXPECT_NE(promo().random_No, 1);
        }
        promo().destroyPopUp();
    }
    // The bound leaves room for chance: with three entries the redraws run out after three hits on
    // entry 1, and from then on each hit leaves its round empty.
    EXPECT_GE(shownCount, 10);
    while (!PopUpShown()) promo().showPopUp();
    // Noted before the tap, so the checks below compare with the entry that was on screen.
    const int shown = promo().random_No;
    promo().playLink("");
    EXPECT_FALSE(PopUpShown());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://example.org/game" + std::to_string(shown));
    EXPECT_EQ(engine::SavedProgress::GetInt("Imageclick_" + std::to_string(shown)), 1);
}

// A server error leaves the list empty, so neither drawing nor tapping may index into it.
TEST_P(PromoImageTest, NoEntriesNoPopUp) {
    server.Route(wktest::kAdDocumentPath, {.status = 500});
    Start(0);
    promo().showPopUp();
    EXPECT_FALSE(PopUpShown());
    promo().playLink("");
    EXPECT_TRUE(opened.empty());
}

// The parameter doubles as the test name's suffix, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Scenes, PromoImageTest, ::testing::Values("RemoteAdsFixture", "MainMenu"),
                         [](const auto& info) { return info.param; });

// In the main menu the exit question is the panel with the banner: it brings up a picture, a tap
// on it opens that game's page and retires it, and answering the question puts it away.
TEST_F(MainMenuPromo, TheExitQuestionShowsAPictureATapRetiresIt) {
    std::string stores, images;
    for (int i = 0; i < 2; ++i) {
        const std::string path = "/p" + std::to_string(i) + ".png";
        server.Route(path, {.body = Png(8, 4, static_cast<std::uint8_t>(60 * i))});
        stores += (i ? "," : "") + std::string("https://example.org/game") + std::to_string(i);
        images += (i ? "," : "") + server.Url(path);
    }
    server.Route(wktest::kAdDocumentPath, {.body = Document(stores, images)});
    StartMenu(2);
    auto* popup = world.Find("Ads/PromoCanvas/Popup");
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->activeInHierarchy());
    ASSERT_TRUE(Click("MainMenuRoot/MainPanel/Exit"));
    world.Step();
    ASSERT_TRUE(world.Find("MainMenuRoot/Exit")->activeInHierarchy());
    ASSERT_TRUE(popup->activeInHierarchy());
    const int shown = Promo_Image::ins->random_No;
    ASSERT_TRUE(Click("Ads/PromoCanvas/Popup"));
    world.Step();
    EXPECT_FALSE(popup->activeInHierarchy());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://example.org/game" + std::to_string(shown));
    EXPECT_EQ(engine::SavedProgress::GetInt("Imageclick_" + std::to_string(shown)), 1);

    // The tapped game is not offered again; the question closed puts the picture away.
    for (int round = 0; round < 6; ++round) {
        ASSERT_TRUE(Click("MainMenuRoot/Exit/No"));
        world.Step();
        EXPECT_FALSE(popup->activeInHierarchy());
        ASSERT_TRUE(Click("MainMenuRoot/MainPanel/Exit"));
        world.Step();
        // With one of two games retired a draw may come up empty, so a hidden pop-up is accepted
        // here; only showing the tapped game again would fail.
        if (popup->activeInHierarchy()) {
            EXPECT_NE(Promo_Image::ins->random_No, shown);
        }
    }
}

// Offline the menu shows no picture, though pictures and keys from an earlier start are there.
TEST_F(MainMenuPromo, OfflineNothingIsShown) {
    // The first start is online and leaves a saved picture and its key, so the second has
    // something it could show.
    server.Route("/p.png", {.body = Png(8, 4, 9)});
    server.Route(wktest::kAdDocumentPath,
                 {.body = Document("https://example.org/game", server.Url("/p.png"))});
    StartMenu(1);
    ASSERT_FALSE(engine::SavedProgress::GetString("ImageName_0").empty());
    const auto dataDir = world.dataDir();
    engine::Engine::Reset();
    engine::SavedProgress::Close();
    engine::SavedProgress::Open(dataDir, 0, nullptr);
    // Set before the scene loads, so the component is offline from its first frame.
    engine::Reachability::Override(engine::NetworkReachability::NotReachable);
    ASSERT_TRUE(world.LoadScene("MainMenu"));
    // The condition is never true, so this just lets the time pass in which a download could reach
    // the server. The hit count at the end must still be the 1 from the online start.
    wktest::PumpUntil([] { return false; }, 0.2);
    ASSERT_TRUE(Click("MainMenuRoot/MainPanel/Exit"));
    world.Step();
    ASSERT_TRUE(world.Find("MainMenuRoot/Exit")->activeInHierarchy());
    EXPECT_FALSE(world.Find("Ads/PromoCanvas/Popup")->activeInHierarchy());
    EXPECT_EQ(server.Hits("/p.png"), 1);
}

}  // namespace
