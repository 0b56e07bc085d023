// A run that ends while a download is still open exits cleanly: the worker is stopped and joined
// before libcurl and its TLS library clean up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/Child.h"
#include "support/World.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;

// Accepts on 127.0.0.1 and never says a word: a TLS handshake with it stays open for ever.
class SilentServer {
  public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(fd_, 64) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            for (;;) {
                const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0) return;
                if (stop_) {
                    ::close(c);
                    return;
                }
                held_.push_back(c);
                ++accepted_;
            }
        });
    }
    ~SilentServer() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);  // wakes the accept
        if (thread_.joinable()) thread_.join();
        for (const int c : held_) ::close(c);
        ::close(fd_);
    }
    int port() const { return port_; }
    int accepted() const { return accepted_; }

  private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::vector<int> held_;
    std::thread thread_;
};

// The exit status, or 128 + the signal that ended it, as a shell shows it.
int RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(NetworkExit, RunsThatEndWithAnHttpsRequestOpenAllExitCleanly) {
    SilentServer server;
    ASSERT_NE(server.port(), 0);
    const fs::path dir = wktest::MakeTempDir("wildkin-exit");
    const std::string base = "https://127.0.0.1:" + std::to_string(server.port());
    std::vector<int> statuses;
    // 30 s of frame time is about a tenth of a second: long enough for the worker to connect,
    // far too short for the handshake's time limits.
    for (int i = 0; i < 12; ++i)
        statuses.push_back(RunProgram({wktest::BuiltProgram("wildkin").string(), "--headless", "--scene",
                                       "tests/RemoteAdsFixture", "--ads-base", base, "--seconds", "30",
                                       "--data-dir", (dir / std::to_string(i)).string()}));
    EXPECT_EQ(statuses, std::vector<int>(12, 0));
    EXPECT_GE(server.accepted(), 10) << "the runs ended before their requests were open";
    fs::remove_all(dir);
}

}  // namespace
