#include "platform/services/DataFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>

#include "platform/core/Paths.h"

namespace engine {
namespace {
constexpr std::size_t kMaxName = 128;

bool SafeSegment(std::string_view s) {
    if (s.empty() || s.size() > kMaxName || s.front() == '.') return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string Errno(const char* what) {
    return std::string(what) + " (" + std::strerror(errno) + ")";
}

bool WriteAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}
}  // namespace

bool WriteFileAtomic(const std::filesystem::path& file, const void* data, std::size_t size,
                     std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = file.string() + ": " + why;
        return false;
    };
    std::string tmp = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return fail(Errno("cannot create a temporary file"));
    const bool written = WriteAll(fd, static_cast<const std::uint8_t*>(data), size) && ::fsync(fd) == 0;
    const std::string why = written ? "" : Errno("cannot write");
    ::close(fd);
    if (!written) {
        ::unlink(tmp.c_str());
        return fail(why);
    }
    if (::chmod(tmp.c_str(), 0644) != 0 || ::rename(tmp.c_str(), file.c_str()) != 0) {
        const std::string e = Errno("cannot replace the file");
        ::unlink(tmp.c_str());
        return fail(e);
    }
    const std::string folder = file.parent_path().empty() ? "." : file.parent_path().string();
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool ReadFileBytes(const std::filesystem::path& file, Bytes& out, std::uintmax_t maxBytes, std::string* error,
                   bool* missing) {
    if (missing) *missing = false;
    auto fail = [&](const std::string& why) {
        if (error) *error = file.string() + ": " + why;
        return false;
    };
    // Non-blocking, so opening a FIFO returns at once; fstat then refuses it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (missing) *missing = errno == ENOENT;
        return fail(errno == ENOENT ? std::string("no such file") : Errno("cannot open"));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(Errno("cannot read"));
    if (S_ISDIR(st.st_mode)) return fail("is a folder, not a file");
    if (!S_ISREG(st.st_mode)) return fail("not a regular file (a device, FIFO or socket); not read");
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    if (size > maxBytes)
        return fail("file too large (" + std::to_string(size) + " bytes, at most " +
                    std::to_string(maxBytes) + ")");
    // Read to the end, never past the cap, in case the file grows meanwhile.
    Bytes bytes(static_cast<std::size_t>(size));
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() >= maxBytes) break;
            bytes.resize(std::min<std::uintmax_t>(maxBytes, bytes.size() + 4096));
        }
        const ssize_t r = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return fail(Errno("cannot read"));
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    bytes.resize(got);
    out = std::move(bytes);
    return true;
}

std::string KeepAside(const std::filesystem::path& file, std::string* error) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
    const std::string base = file.string() + ".broken-" + stamp;
    std::string target = base;
    std::error_code ec;
    for (int n = 2;
         std::filesystem::symlink_status(target, ec).type() != std::filesystem::file_type::not_found; ++n)
        target = base + "-" + std::to_string(n);
    std::filesystem::rename(file, target, ec);
    if (ec) {
        if (error) *error = "cannot move " + file.string() + " aside: " + ec.message();
        return "";
    }
    return std::filesystem::path(target).filename().string();
}

bool DataFiles::IsSafeName(std::string_view name) {
    const std::size_t slash = name.find('/');
    if (slash == std::string_view::npos) return SafeSegment(name);
    return SafeSegment(name.substr(0, slash)) && SafeSegment(name.substr(slash + 1));
}

std::optional<std::filesystem::path> DataFiles::PathOf(std::string_view name) {
    if (!IsSafeName(name)) return std::nullopt;
    return Paths::DataDir() / std::string(name);
}

std::optional<std::filesystem::path> DataFiles::Checked(std::string_view name, std::string* error) {
    auto path = PathOf(name);
    if (!path && error) *error = "\"" + std::string(name.substr(0, 64)) + "\" is not a data file name";
    return path;
}

bool DataFiles::Exists(std::string_view name) {
    auto path = PathOf(name);
    std::error_code ec;
    return path && std::filesystem::is_regular_file(*path, ec);
}

bool DataFiles::Write(std::string_view name, const Bytes& bytes, std::string* error) {
    auto path = Checked(name, error);
    if (!path) return false;
    std::error_code ec;
    std::filesystem::create_directories(path->parent_path(), ec);
    return WriteFileAtomic(*path, bytes.data(), bytes.size(), error);
}

bool DataFiles::Read(std::string_view name, Bytes& out, std::uintmax_t maxBytes, std::string* error) {
    auto path = Checked(name, error);
    if (!path) return false;
    return ReadFileBytes(*path, out, maxBytes, error);
}

bool DataFiles::AppendLine(std::string_view name, std::string_view line, std::string* error) {
    auto path = Checked(name, error);
    if (!path) return false;
    std::error_code ec;
    std::filesystem::create_directories(path->parent_path(), ec);
    std::ofstream out(*path, std::ios::app | std::ios::binary);
    out << line << '\n';
    out.flush();
    if (!out) {
        if (error) *error = path->string() + ": cannot append";
        return false;
    }
    return true;
}

}  // namespace engine
