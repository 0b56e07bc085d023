// wildkin-adserver: serves a folder (default: the ad document and promotion pictures of
// content/ads) over HTTP on the loopback interface, so the game can be pointed at it with
// --ads-base. In .xml files "{base}" is replaced by the server's own address, so the
// sample document's picture addresses follow whatever port it runs on.
//
// Each connection holds one of the server's threads while it is read, so a crowd of clients that
// connect and say nothing would starve a real one: idle and slow connections are dropped after a
// second without a byte, there are many threads, and a long queue of connections waits to be taken.
#include <httplib.h>
#include <sys/socket.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {
// The library listens with a backlog of 5, fixed when it was built: a burst of connections then
// waits out SYN retries for seconds. Listening again on the bound socket takes a longer queue.
class Server : public httplib::Server {
  public:
    bool LongerQueue(int backlog) { return ::listen(svr_sock_, backlog) == 0; }
};

Server* g_server = nullptr;
constexpr int kBacklog = 1024;

constexpr std::size_t kThreads = 256;
// A client on this machine sends its request at once; one that does not is let go.
constexpr time_t kReadSeconds = 1;
constexpr time_t kWriteSeconds = 5;
constexpr time_t kKeepAliveSeconds = 1;

// Stopping the server makes listen_after_bind return, so main ends normally with 0.
void Stop(int) {
    if (g_server) g_server->stop();
}

// Returns the exit code for main to pass on: 2 with a reason, 0 for a plain help request, which
// passes null.
int Usage(const char* why) {
    if (why) std::cerr << "wildkin-adserver: " << why << "\n";
    std::cerr << "usage: wildkin-adserver [--root DIR] [--port N] [--host 127.0.0.1|::1|localhost]\n"
                 "  --root DIR   folder to serve (default: content/ads of the source tree)\n"
                 "  --port N     port to listen on (default 8089; 0 picks a free one)\n"
                 "  --host H     loopback address to listen on (default 127.0.0.1)\n";
    return why ? 2 : 0;
}

// Binary mode keeps pictures byte for byte. When the file cannot be opened, out is left untouched.
bool ReadText(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path root = std::filesystem::path(WILDKIN_SOURCE_DIR) / "content" / "ads";
    std::string host = "127.0.0.1";
    int port = 8089;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--help" || a == "-h") return Usage(nullptr);
        if (a == "--root") {
            const char* v = next();
            if (!v) return Usage("--root needs a folder");
            root = v;
        } else if (a == "--port") {
            const char* v = next();
            try {
                std::size_t used = 0;
                port = v ? std::stoi(v, &used) : -1;
                if (used != std::string(v).size()) port = -1;
            } catch (...) {
                port = -1;
            }
            if (port < 0 || port > 65535) return Usage("--port needs a number from 0 to 65535");
        } else if (a == "--host") {
            const char* v = next();
            if (!v) return Usage("--host needs an address");
            host = v;
            // Ad documents and test pictures are for this machine only.
            if (host == "localhost") host = "127.0.0.1";
            if (host != "127.0.0.1" && host != "::1") return Usage("--host must be a loopback address");
        } else {
            return Usage(("unknown option " + a).c_str());
        }
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) return Usage(("no folder " + root.string()).c_str());
    root = std::filesystem::canonical(root, ec);

    Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    server.set_read_timeout(kReadSeconds, 0);
    server.set_write_timeout(kWriteSeconds, 0);
    server.set_keep_alive_timeout(kKeepAliveSeconds);
    server.set_keep_alive_max_count(100);
    std::string base;
    // Files under the root only; documents get their "{base}" filled in.
    server.Get(R"(/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
        const std::filesystem::path file = std::filesystem::weakly_canonical(root / req.matches[1].str());
        const std::string rel = file.lexically_relative(root).string();
        std::string body;
        std::error_code ec;
        if (rel.empty() || rel == "." || rel.rfind("..", 0) == 0 ||
            !std::filesystem::is_regular_file(file, ec) || !ReadText(file, body)) {
            res.status = 404;
            return;
        }
        const std::string ext = file.extension().string();
        if (ext == ".xml")
            for (std::size_t at = 0; (at = body.find("{base}", at)) != std::string::npos; at += base.size())
                body.replace(at, 6, base);
        const char* type = ext == ".xml"    ? "application/xml"
                           : ext == ".png"  ? "image/png"
                           : ext == ".jpg"  ? "image/jpeg"
                           : ext == ".json" ? "application/json"
                                            : "application/octet-stream";
        res.set_content(body, type);
    });
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::cout << res.status << " " << req.method << " " << req.path << std::endl;
    });

    const int asked = port;
    if (port == 0)
        port = server.bind_to_any_port(host);
    else if (!server.bind_to_port(host, port))
        port = -1;
    if (port < 0) {
        std::cerr << "wildkin-adserver: cannot listen on " << host << ":" << asked << "\n";
        return 1;
    }
    if (!server.LongerQueue(kBacklog))
        std::cerr << "wildkin-adserver: cannot lengthen the connection queue; bursts may wait\n";
    base = "http://" + (host == "::1" ? "[::1]" : host) + ":" + std::to_string(port);
    std::cout << "wildkin-adserver: serving " << root.string() << " on " << base << std::endl;
    g_server = &server;
    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);
    server.listen_after_bind();
    return 0;
}
