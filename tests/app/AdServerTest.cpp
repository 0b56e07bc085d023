// wildkin-adserver under a crowd of clients that connect and say nothing.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Child.h"

// POSIX leaves it to the program to declare this; the spawned server inherits the environment
// through it.
extern char** environ;

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The server on a free port, stopped at the end.
class AdServer {
  public:
    // Any failure here leaves the port at 0, which the test asserts against, since a constructor
    // has no result to return.
    AdServer() {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // The child's standard output becomes the write end of the pipe, which is how the chosen
        // port gets back to the test.
        posix_spawn_file_actions_adddup2(&files, out[1], 1);
        posix_spawn_file_actions_addclose(&files, out[0]);
        const std::string bin = wktest::BuiltProgram("wildkin-adserver").string();
        // Port 0 asks the system for a free port, so parallel runs do not collide.
        std::vector<char*> argv = {const_cast<char*>(bin.c_str()), const_cast<char*>("--port"),
                                   const_cast<char*>("0"), nullptr};
        const int rc = posix_spawn(&pid_, bin.c_str(), &files, nullptr, argv.data(), environ);
        // The parent's copy of the write end is closed next. While it stayed open, reading from a
        // server that died early would never see the end of the pipe.
        posix_spawn_file_actions_destroy(&files);
        ::close(out[1]);
        // After a failed spawn the pid has no defined value, so it is reset to keep the destructor
        // from signalling some other process.
        if (rc != 0) {
            pid_ = 0;
            ::close(out[0]);
            return;
        }
        // "wildkin-adserver: serving <root> on http://127.0.0.1:<port>"
        std::string line;
        // Reading single bytes stops exactly at the line break, or at the end of the pipe if the
        // server exits first.
        char c;
        while (line.find('\n') == std::string::npos && ::read(out[0], &c, 1) == 1) line += c;
        ::close(out[0]);
        // The last colon precedes the port: a line ending in ":8080" gives 8080, and atoi stops at
        // the line break.
        if (const auto colon = line.rfind(':'); colon != std::string::npos)
            port_ = std::atoi(line.c_str() + colon + 1);
    }
    ~AdServer() {
        // A pid of 0 would make kill signal the test's own process group.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        // Waiting reaps the child, so no zombie remains and the server is gone before the next
        // test.
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    int port() const { return port_; }

  private:
    pid_t pid_ = 0;
    int port_ = 0;
};

// Returns a connected loopback socket that the caller must close, or -1 with nothing left open.
int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// What the server sends until it closes the connection or `seconds` pass.
std::string ReadFor(int fd, double seconds) {
    std::string got;
    // The deadline is fixed once, so a server that trickles bytes cannot stretch the wait.
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        // The marker tells running out of time from a closed connection, which returns the bytes
        // alone.
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return got + "<no end>";
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // Zero is an orderly close and a negative result an error such as a reset; both count as
        // the server letting go.
        if (n <= 0) return got;
        got.append(buf, static_cast<std::size_t>(n));
    }
}

TEST(AdServer, ClientsThatSayNothingNeitherStarveARealOneNorStay) {
    AdServer server;
    ASSERT_GT(server.port(), 0);
    std::vector<int> idle;
    for (int i = 0; i < 300; ++i) {
        const int fd = Connect(server.port());
        ASSERT_GE(fd, 0) << "connection " << i << " refused";
        // The sockets are kept open and silent, since closing them would free the server of the
        // crowd.
        idle.push_back(fd);
    }
    // One that starts a request and stops half-way.
    const int slow = Connect(server.port());
    ASSERT_GE(slow, 0);
    // Breaks off inside a header name, so the server is left waiting for the rest of the request.
    const std::string half = "GET /AdsXML/ZID/com.wildkin.animalfamily.xml HTTP/1.1\r\nHo";
    // MSG_NOSIGNAL turns a connection already closed by the server into a failed assertion instead
    // of a SIGPIPE that kills the test program.
    ASSERT_EQ(::send(slow, half.data(), half.size(), MSG_NOSIGNAL), static_cast<ssize_t>(half.size()));

    const int real = Connect(server.port());
    ASSERT_GE(real, 0);
    // Asking for the connection to be closed lets ReadFor return as soon as the answer is
    // complete.
    const std::string request =
        "GET /AdsXML/ZID/com.wildkin.animalfamily.xml HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: "
        "close\r\n\r\n";
    ASSERT_EQ(::send(real, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    // Far longer than a loopback answer takes; the crowd used to hold it up for a minute.
    const std::string answer = ReadFor(real, 10.0);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 200);
    EXPECT_EQ(ReadFor(slow, 10.0).find("<no end>"), std::string::npos) << "the slow client was never let go";
    // The first idle client is the oldest, and the two reads before this one have already added to
    // its waiting time.
    EXPECT_EQ(ReadFor(idle.front(), 10.0).find("<no end>"), std::string::npos)
        << "an idle client was never let go";
    for (const int fd : idle) ::close(fd);
    ::close(slow);
    ::close(real);
}

}  // namespace
