/*
 * Checks how a remote XML document sets up ad lists and identifiers, by loading a scene against a
 * loopback server and reading back the results. The fixture points the reader at that server, a
 * test routes a reply, and Start runs frames until the request has ended. The tests tell apart a
 * document that is applied, an answered one that is unusable and leaves the lists empty, and a
 * failed request that brings in fallback lists and stored identifiers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdsSequence.h"
#include "ads/Reader.h"
#include "platform/services/Http.h"
#include "platform/services/Reachability.h"
#include "platform/store/SavedProgress.h"
#include "support/AdDocument.h"
#include "support/LoopbackServer.h"
#include "support/World.h"

namespace {

using game::AdsSequence;
using game::MyInterstitialAdsMediation;
using game::MyNativeAdsMediation;
using game::MyRewardedVideoAdsMediation;
using game::Reader;
using wktest::Reply;
using I = MyInterstitialAdsMediation;
using R = MyRewardedVideoAdsMediation;

// The space that ends a raw string keeps its last attribute apart from the next one; without it
// the joined XML would not be well-formed.
const std::string kIdsAttributes =
    R"(AdmobInterstitialAdUnitID="doc-admob-i" AdmobRewardedVideoAdUnitID="doc-admob-r" )"
    R"(AdmobBannerAdUnitID="doc-admob-b" AdmobNativeAdUnitID="doc-admob-n" ApplovinID="doc-applovin" )"
    R"(VeldtadsAppID="doc-veldt")";
const std::string kLists =
    R"(MainMenu="ADMOBINTERSTITIAL,VELDTADS,APPLOVININTERSTITIAL" OnSuccess="VELDTADS" OnFailure="" )"
    R"(LoadingScene1="APPLOVININTERSTITIAL,NOSUCHNETWORK" onReward="ADMOBREWARDEDVIDEO,VELDTADSREWARDEDVIDEO" )"
    R"(onNative="AdmobNative")";

// The Other record comes first and also has a MainMenu, so a reader that took the list from the
// wrong record would give placement 0 just VELDTADS.
std::string Document(const std::string& attributes) {
    return "<?xml version=\"1.0\"?><Ads><Other MainMenu=\"VELDTADS\"/><IDs " + attributes + "/></Ads>";
}

class ReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Reachability::Override(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        Reader::baseAddressOverride = server.Base();
    }
    // These settings are static and outlive the test; left in place, the address would send the
    // next test to a server that is already gone.
    void TearDown() override {
        engine::Reachability::Override(std::nullopt);
        Reader::baseAddressOverride.reset();
        engine::Http::SetLimits({});
    }

    // Starts the scene and waits until the document was answered and applied.
    void Start(double* longest = nullptr) {
        ASSERT_TRUE(world.Load(wktest::RemoteAdsScene()));
        world.Step(1);
        wktest::PumpUntil([] { return false; }, 0.3);
        auto* reader = world.Get<Reader>("Ads");
        ASSERT_NE(reader, nullptr);
        // The url check keeps the wait from ending before a request has been set up, when
        // waiting() alone could already be false. Only this wait is timed into longest.
        wktest::PumpUntil([&] { return !reader->url.empty() && !reader->waiting(); }, 6.0, longest);
    }
    AdsSequence& ads() { return *AdsSequence::instance.get(); }
    std::vector<I> Interstitials(int p) {
        return ads().scenesArray[p].interstialScene.interstitialAndVideoDetails;
    }
    std::vector<R> Rewarded() { return ads().scenesArray[3].rewardedScene.RewardedVideoDetails; }

    wktest::World world;
    wktest::LoopbackServer server;
};

TEST_F(ReaderTest, GoodDocumentConfiguresListsAndStoresIdentifiers) {
    server.Route(wktest::kAdDocumentPath, {.body = Document(kLists + " " + kIdsAttributes)});
    Start();
    EXPECT_TRUE(AdsSequence::Internet_Available);
    EXPECT_EQ(server.Hits(wktest::kAdDocumentPath), 1);
    ASSERT_NE(Reader::xmlObj, nullptr);
    EXPECT_EQ(Interstitials(0), (std::vector<I>{I::ADMOBINTERSTITIAL, I::VELDTADS, I::APPLOVININTERSTITIAL}));
    EXPECT_EQ(Interstitials(1), (std::vector<I>{I::VELDTADS}));
    // An empty list is one empty name, an unknown name value 0; only IDs records count.
    EXPECT_EQ(Interstitials(2), (std::vector<I>{I::FACEBOOKINTERSTITIAL}));
    EXPECT_EQ(Interstitials(4), (std::vector<I>{I::APPLOVININTERSTITIAL, I::FACEBOOKINTERSTITIAL}));
    EXPECT_EQ(Rewarded(), (std::vector<R>{R::ADMOBREWARDEDVIDEO, R::VELDTADSREWARDEDVIDEO}));
    EXPECT_EQ(ads().scenesArray[3].nativeAdScene.NativeDetails,
              (std::vector<MyNativeAdsMediation>{MyNativeAdsMediation::AdmobNative}));
    EXPECT_EQ(engine::SavedProgress::GetString("ID_0"), "doc-admob-i");
    EXPECT_EQ(engine::SavedProgress::GetString("ID_5"), "doc-veldt");
    // The document gives just six identifiers, yet key 14 must exist too; only its presence is
    // checked.
    EXPECT_TRUE(engine::SavedProgress::HasKey("ID_14"));
    EXPECT_EQ(ads().AdIdList.ApplovinID, "doc-applovin");
}

// Documents that are answered but unusable configure nothing and take no fallback.
TEST_F(ReaderTest, UnusableDocumentsConfigureNothing) {
    struct Case {
        const char* what;
        std::string body;
    };
    // The second case is well-formed and has good lists, but in a record the reader must ignore. A
    // fallback would fill placement 0 with four entries, so an empty list proves none was taken.
    const Case cases[] = {
        {"not well-formed", "<Ads><IDs MainMenu=\"VELDTADS\"></Ads"},
        {"no IDs record", "<Ads><Other " + kLists + "/></Ads>"},
        {"not XML at all", std::string(2000, '\x01')},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wktest::World fresh;
        server.Route(wktest::kAdDocumentPath, {.body = c.body});
        Start();
        EXPECT_TRUE(Interstitials(0).empty());
        EXPECT_TRUE(Rewarded().empty());
        EXPECT_FALSE(engine::SavedProgress::HasKey("ID_0"));
    }
}

TEST_F(ReaderTest, MissingAttributeEndsTheRecordThere) {
    std::string ids = kIdsAttributes;
    ids.replace(ids.find("ApplovinID"), std::string("ApplovinID=\"doc-applovin\"").size(), "");
    server.Route(wktest::kAdDocumentPath, {.body = Document(kLists + " " + ids)});
    Start();
    // The lists are applied before the gap is met, so they survive. The identifiers do not: ID_0
    // is left unsaved although its own attribute is present.
    EXPECT_EQ(Rewarded(), (std::vector<R>{R::ADMOBREWARDEDVIDEO, R::VELDTADSREWARDEDVIDEO}));
    EXPECT_FALSE(engine::SavedProgress::HasKey("ID_0"));
    EXPECT_TRUE(ads().AdIdList.AdmobInterstitialAdUnitID.empty());
}

// A failed request (error status, dead server, one too slow) takes the fallback lists and
// the identifiers an earlier run stored; the frames keep their pace meanwhile.
TEST_F(ReaderTest, FailedRequestFallsBackToStoredIdentifiers) {
    struct Case {
        const char* what;
        Reply reply;
    };
    // The 404 and 500 replies carry a good document, so a reader that ignored the status would
    // show three entries for placement 0 instead of four. The redirect must not be followed to a
    // local file. At one byte a second the trickled document, over 200 bytes long, would need
    // minutes, far past the 6 s that Start waits, so the request has to be cut off.
    const Case cases[] = {
        {"404", {.status = 404, .body = Document(kLists + " " + kIdsAttributes)}},
        {"500", {.status = 500, .body = Document(kLists + " " + kIdsAttributes)}},
        {"redirect to a file", {.kind = Reply::Kind::Redirect, .location = "file:///etc/passwd"}},
        {"100 MB body", {.kind = Reply::Kind::Endless, .size = 100u << 20}},
        {"trickling a byte a second",
         {.kind = Reply::Kind::Trickle, .body = Document(kLists), .trickleSeconds = 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wktest::World fresh;
        engine::SavedProgress::SetString("ID_0", "stored-admob-i");
        engine::SavedProgress::SetString("ID_4", "stored-applovin");
        server.Route(wktest::kAdDocumentPath, c.reply);
        double longest = 0.0;
        Start(&longest);
        if (std::string(c.what).find("trickl") != std::string::npos)
            std::printf("longest frame while the ad document trickled: %.2f ms\n", longest * 1000.0);
        EXPECT_LT(longest, 0.5);
        EXPECT_TRUE(AdsSequence::Internet_Available);
        for (int p = 0; p < AdsSequence::kPlacements; ++p) EXPECT_EQ(Interstitials(p).size(), 4u);
        // The fallback order begins with VELDTADSREWARDEDVIDEO and the document's with
        // ADMOBREWARDEDVIDEO, so the two cannot be confused.
        EXPECT_EQ(Rewarded(),
                  (std::vector<R>{R::VELDTADSREWARDEDVIDEO, R::ADMOBREWARDEDVIDEO, R::FACEBOOKREWARDED}));
        EXPECT_EQ(ads().AdIdList.AdmobInterstitialAdUnitID, "stored-admob-i");
        EXPECT_EQ(ads().AdIdList.ApplovinID, "stored-applovin");
        EXPECT_EQ(engine::SavedProgress::GetString("ID_0"), "stored-admob-i");
    }
}

TEST_F(ReaderTest, SecondStartWithTheNetworkGoneUsesTheStoredIdentifiers) {
    const auto dataDir = world.dataDir();
    server.Route(wktest::kAdDocumentPath, {.body = Document(kLists + " " + kIdsAttributes)});
    Start();
    ASSERT_EQ(engine::SavedProgress::GetString("ID_1"), "doc-admob-r");
    // The next start: same saved progress, and nothing listening where the server was.
    engine::Engine::Reset();
    // Reopening the same folder carries over what the first start saved, while the reset before it
    // drops what the engine held in memory.
    engine::SavedProgress::Close();
    engine::SavedProgress::Open(dataDir, 0, nullptr);
    Reader::baseAddressOverride = "http://127.0.0.1:9";
    Start();
    EXPECT_EQ(ads().AdIdList.AdmobRewardedVideoAdUnitID, "doc-admob-r");
    EXPECT_EQ(ads().AdIdList.VeldtadsAppID, "doc-veldt");
    // Four entries mean the fallback list; the document's would have three.
    EXPECT_EQ(Interstitials(0).size(), 4u);
}

TEST_F(ReaderTest, WithoutNetworkOrAddressNothingIsAskedOrConfigured) {
    for (bool noAddress : {true, false}) {
        SCOPED_TRACE(noAddress ? "no base address" : "no network");
        wktest::World fresh;
        server.Route(wktest::kAdDocumentPath, {.body = Document(kLists + " " + kIdsAttributes)});
        // This value must stay unused: with no request sent there is no failure to fall back from,
        // so AdIdList remains empty.
        engine::SavedProgress::SetString("ID_0", "stored-admob-i");
        if (noAddress)
            Reader::baseAddressOverride = "";
        else
            engine::Reachability::Override(engine::NetworkReachability::NotReachable);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(world.Load(wktest::RemoteAdsScene()));
        wktest::PumpUntil([] { return false; }, 0.3);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Internet Not Available..."), std::string::npos);
        EXPECT_FALSE(AdsSequence::Internet_Available);
        EXPECT_EQ(server.Hits(wktest::kAdDocumentPath), 0);
        EXPECT_TRUE(Interstitials(0).empty());
        EXPECT_TRUE(ads().AdIdList.AdmobInterstitialAdUnitID.empty());
        // Both are put back on each pass, since the second pass takes away only the network and
        // needs a valid address.
        Reader::baseAddressOverride = server.Base();
        engine::Reachability::Override(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    }
}

TEST(ReaderAddressTest, AddressIsBuiltFromPlainParts) {
    EXPECT_EQ(game::AdDocumentAddress("http://127.0.0.1:8089/", "com.wildkin.animalfamily"),
              "http://127.0.0.1:8089/AdsXML/ZID/com.wildkin.animalfamily.xml");
    // Each id is empty or holds characters that could alter the path or query, so no address is
    // built. Dots between names are fine, as the id above shows.
    for (const char* id : {"../x", "a/b", "a?b", "a%2e", ""})
        EXPECT_EQ(game::AdDocumentAddress("http://127.0.0.1", id), "") << id;
    // The id is valid here, so the refusal comes from the base: a scheme other than http, or no
    // host after it.
    for (const char* base : {"file:///etc", "ftp://x", "javascript:alert(1)", "http://"})
        EXPECT_EQ(game::AdDocumentAddress(base, "com.wildkin"), "") << base;
}

}  // namespace
