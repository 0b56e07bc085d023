#include <gtest/gtest.h>

#include <string>

#include "platform/services/Http.h"
#include "support/LoopbackServer.h"
#include "support/World.h"

namespace {

using engine::Http;
using engine::HttpResponse;
using engine::Request;
using engine::RequestStatus;
using wktest::LoopbackServer;
using wktest::Reply;

class HttpTest : public ::testing::Test {
  protected:
    // Short limits keep the failing cases quick. TearDown puts the defaults back, because the
    // limits are shared by all requests.
    void SetUp() override { Http::SetLimits({1.0, 2.0, 5}); }
    void TearDown() override { Http::SetLimits({}); }

    // Pumps frames until the request has ended, for at most 10 s. When longest is given, it
    // receives the length of the longest frame, which the trickle test needs.
    Request<HttpResponse> Fetch(const std::string& url, std::size_t cap = Http::kDocumentBytes,
                                double* longest = nullptr) {
        auto r = Http::Get(nullptr, url, cap);
        EXPECT_TRUE(wktest::PumpUntil([&] { return !r.pending(); }, 10.0, longest)) << url;
        return r;
    }

    wktest::World world;
    LoopbackServer server;
};

TEST_F(HttpTest, GoodAnswerArrivesOnTheFrameThread) {
    server.Route("/doc.xml", {.body = "<Ads/>", .type = "application/xml"});
    auto r = Fetch(server.Url("/doc.xml"));
    ASSERT_EQ(r.status(), RequestStatus::Done) << r.error();
    EXPECT_EQ(r.value()->status, 200);
    EXPECT_EQ(r.value()->text(), "<Ads/>");
}

// Everything a server or an address can do wrong ends as a failure with a reason, never
// as a body the caller would take for the answer.
TEST_F(HttpTest, HostileAnswersFail) {
    server.Route("/404", {.status = 404, .body = "gone"});
    // The body looks like a proper document, so only the status can tell the caller that this is a
    // failure.
    server.Route("/500", {.status = 500, .body = "<Ads><IDs MainMenu=\"VELDTADS\"/></Ads>"});
    server.Route("/loop", {.kind = Reply::Kind::Redirect, .location = "/loop"});
    server.Route("/passwd", {.kind = Reply::Kind::Redirect, .location = "file:///etc/passwd"});
    server.Route("/never", {.kind = Reply::Kind::Never});
    server.Route("/huge", {.kind = Reply::Kind::Endless, .size = 100u << 20});
    struct Case {
        std::string url;
        std::string why;
    };
    // Each reason is a fragment of the expected error. "rotocol" leaves out its first letter so
    // that it matches in either case, and the explicit length of 20 keeps the zero byte and the b
    // after it in the address.
    const Case cases[] = {
        {server.Url("/404"), "404"},
        {server.Url("/500"), "500"},
        {server.Url("/loop"), "redirect"},
        {server.Url("/passwd"), "rotocol"},
        {server.Url("/never"), "timed out"},
        {server.Url("/huge"), "larger than"},
        {"file:///etc/passwd", "only http and https"},
        {"ftp://127.0.0.1/x", "only http and https"},
        {"http:///nohost", "no host"},
        {server.Url("/a b"), "space"},
        {std::string("http://127.0.0.1/a\0b", 20), "control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = Fetch(c.url);
        EXPECT_EQ(r.status(), RequestStatus::Failed);
        EXPECT_EQ(r.value(), nullptr);
        EXPECT_NE(r.error().find(c.why), std::string::npos) << r.error();
    }
    // The 100 MB body was cut off near the cap, not read to its end.
    EXPECT_LT(server.BytesSent(), 40u << 20);
    // One first request plus the 5 redirects allowed in SetUp makes 6.
    EXPECT_LE(server.Hits("/loop"), 6);
}

TEST_F(HttpTest, TricklingServerNeverHoldsUpAFrame) {
    Http::SetLimits({1.0, 2.0, 5});
    server.Route("/slow",
                 {.kind = Reply::Kind::Trickle, .body = std::string(100, 'a'), .trickleSeconds = 1.0});
    double longest = 0.0;
    auto r = Fetch(server.Url("/slow"), Http::kDocumentBytes, &longest);
    // The transfer runs into the time limit, so the part of the body that did arrive is not handed
    // over as an answer.
    EXPECT_EQ(r.status(), RequestStatus::Failed);
    std::printf("longest frame while a download trickled: %.2f ms\n", longest * 1000.0);
    // A blocking transfer would take the whole 2 s in one frame.
    EXPECT_LT(longest, 0.5);
}

// A headless run races through its frames; a download still takes the time it takes.
TEST_F(HttpTest, AFastHeadlessRunDoesNotTimeOutADownload) {
    server.Route("/slow", {.kind = Reply::Kind::Trickle, .body = "abcd", .trickleSeconds = 0.1});
    auto r = Http::Get(nullptr, server.Url("/slow"), Http::kDocumentBytes);
    world.Run(60.0);  // a minute of frames in a moment, far past the request's own limit
    EXPECT_NE(r.status(), RequestStatus::TimedOut) << r.error();
    EXPECT_TRUE(wktest::PumpUntil([&] { return !r.pending(); }, 10.0));
    ASSERT_EQ(r.status(), RequestStatus::Done) << r.error();
    EXPECT_EQ(r.value()->text(), "abcd");
}

TEST_F(HttpTest, AnAnswerForAGoneAskerIsDropped) {
    server.Route("/doc", {.body = "x"});
    auto r = Http::Get(nullptr, server.Url("/doc"), 16);
    // No frame is pumped between the request and the reset, so the answer has not been delivered
    // yet. The handle stays readable and reports Dropped instead of staying pending.
    engine::Engine::Reset();
    EXPECT_EQ(r.status(), RequestStatus::Dropped);
}

}  // namespace
