/*
 * Turns a checked name into a path in the data folder and reads, replaces or extends the file
 * there. DataFiles checks the name before anything touches the disk, then hands the path to free
 * functions that take any path and check no names. WriteFileAtomic fills a dot-named temporary and
 * renames it into place; RemoveStaleTemporaries finds leftovers by that same naming pattern, so
 * the two must change together. AppendLine instead edits the file in place, using LastLineEnd to
 * cut off a torn tail first. The readers and writers return false on failure and fill *error when
 * the caller gave one.
 */
#include "platform/services/DataFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/core/Paths.h"

namespace engine {
namespace {
// Bytes in one segment, not in the whole name: with a sub-folder a name can reach 128 + 1 + 128 =
// 257.
constexpr std::size_t kMaxName = 128;

// Refusing a leading dot rules out "." and "..", and also keeps game files apart from the
// temporaries, whose names start with a dot. The slash is not in the allowed set, so a segment can
// never add a folder level.
bool SafeSegment(std::string_view s) {
    if (s.empty() || s.size() > kMaxName || s.front() == '.') return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Reads errno, so it must run before close, unlink or any other call that may change it.
std::string Errno(const char* what) {
    return std::string(what) + " (" + std::strerror(errno) + ")";
}

// Creates the folder and its parents; says why not (an immutable or read-only folder, a file in the
// way) instead of leaving the next open to report "No such file or directory".
bool MakeFolder(const std::filesystem::path& dir, std::string* why) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // create_directories also returns false when the folder is already there, so only the error
    // code tells failure.
    if (!ec) return true;
    *why = "cannot create the folder " + dir.string() + " (" + ec.message() + ")";
    return false;
}

// Where the last whole line of the file ends: its size when it ends in a line break (or is empty),
// else just after the last line break (0 when there is none). A kill in the middle of an append
// leaves such a tail.
off_t LastLineEnd(const std::filesystem::path& file, off_t size) {
    if (size == 0) return 0;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // When the file cannot be read the answer is its full size, so the caller cuts nothing.
    if (fd < 0) return size;
    char buf[4096];
    off_t end = size;
    bool last = true;
    // Reads blocks from the end backwards, so a long log costs only its tail. With "a\nbc" (size
    // 4) the scan passes 'c' and 'b', meets the break at index 1 and returns 2, the length of
    // "a\n".
    while (end > 0) {
        const off_t from = std::max<off_t>(0, end - static_cast<off_t>(sizeof buf));
        const ssize_t n = ::pread(fd, buf, static_cast<std::size_t>(end - from), from);
        if (n <= 0) break;
        for (ssize_t i = n - 1; i >= 0; --i) {
            if (buf[i] == '\n') {
                ::close(fd);
                // `last` is still true only at the file's very last byte. A break that ends an
                // earlier block has torn text after it, so it must give the cut position and not
                // the size.
                return last && i == n - 1 ? size : from + i + 1;
            }
            last = false;
        }
        end = from;
    }
    ::close(fd);
    // Reaching 0 means there is no line break at all, so the whole file is one torn line; stopping
    // earlier means a read failed, and then nothing may be cut.
    return end == 0 ? 0 : size;
}

// Closes the descriptor on every return path; the holder must not close it as well.
struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

// write may take only part of the buffer or be interrupted by a signal, so it goes on from where
// it stopped until n reaches 0.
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
    // The temporary sits in the target's own folder because rename cannot cross file systems.
    std::string tmp = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    // mkstemp replaces the X's inside tmp, so from here on tmp holds the real name that chmod,
    // rename and unlink need.
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return fail(Errno("cannot create a temporary file"));
    // The data is flushed before the rename; otherwise a power cut could leave the new name on a
    // file whose contents never reached the disk.
    const bool written = WriteAll(fd, static_cast<const std::uint8_t*>(data), size) && ::fsync(fd) == 0;
    // The message is built before close, which may overwrite errno.
    const std::string why = written ? "" : Errno("cannot write");
    ::close(fd);
    if (!written) {
        ::unlink(tmp.c_str());
        return fail(why);
    }
    // mkstemp creates the file readable by its owner only, so the usual mode is set while it still
    // has its temporary name.
    if (::chmod(tmp.c_str(), 0644) != 0 || ::rename(tmp.c_str(), file.c_str()) != 0) {
        const std::string e = Errno("cannot replace the file");
        ::unlink(tmp.c_str());
        return fail(e);
    }
    // A bare file name has an empty parent path, which means the current folder. The sync makes
    // the rename itself durable; its failure is not reported, since the new file is already in
    // place.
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
    const FileCloser closer{fd};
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
        // A read into a full buffer would ask for 0 bytes and look like the end of the file, so
        // room is made first. A 10-byte file with a cap of 100 fills its buffer, grows it to
        // min(100, 4106) = 100, reads 0 and is trimmed back to 10.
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
    // `out` is touched only here, so a failed read leaves the caller's bytes as they were.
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
    // rename would replace an existing file, so a free name is sought first: the second file put
    // aside within one second gets "-2". symlink_status does not follow links, so a dangling link
    // counts as taken too.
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

// ".<name>.XXXXXX", as WriteFileAtomic names its temporary file (mkstemp fills the X's).
bool IsOurTemporary(std::string_view file) {
    constexpr std::size_t kSuffix = 7;  // ".XXXXXX"
    // The shortest match is a dot, one character and the 7-byte suffix. For ".Promo_0.png.a1B2c3"
    // (19 bytes) the middle part is 19 - 1 - 7 = 11 bytes, "Promo_0.png", which must itself be a
    // valid segment.
    if (file.size() < 2 + kSuffix || file.front() != '.') return false;
    const std::string_view suffix = file.substr(file.size() - kSuffix);
    if (suffix.front() != '.') return false;
    for (const char c : suffix.substr(1))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return SafeSegment(file.substr(1, file.size() - 1 - kSuffix));
}

std::size_t RemoveStaleTemporaries(const std::filesystem::path& dir, std::chrono::seconds olderThan) {
    namespace fs = std::filesystem;
    std::size_t removed = 0;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    // The lambda receives itself as `self` in order to recurse, and depth stops it one level down,
    // as deep as a data file name can go.
    auto sweep = [&](const fs::path& folder, auto& self, int depth) -> void {
        std::error_code e;
        for (fs::directory_iterator it(folder, e), end; !e && it != end; it.increment(e)) {
            const std::string name = it->path().filename().string();
            // Links are not followed, so a linked folder is never entered and a linked file never
            // removed.
            const fs::file_status st = it->symlink_status(e);
            // An entry that fails is skipped; increment sets `e` afresh, so the loop goes on.
            if (e) continue;
            if (depth == 0 && fs::is_directory(st) && SafeSegment(name)) {
                self(it->path(), self, 1);
                continue;
            }
            if (!fs::is_regular_file(st) || !IsOurTemporary(name)) continue;
            const auto written = fs::last_write_time(it->path(), e);
            // A time in the future gives a negative age, so such a file stays.
            if (e || now - written < olderThan) continue;
            if (fs::remove(it->path(), e)) ++removed;
        }
    };
    if (fs::is_directory(dir, ec)) sweep(dir, sweep, 0);
    return removed;
}

bool DataFiles::IsSafeName(std::string_view name) {
    const std::size_t slash = name.find('/');
    if (slash == std::string_view::npos) return SafeSegment(name);
    // Only the first slash splits the name. In "promo/a/b" the second part is "a/b", which
    // SafeSegment refuses; a leading slash leaves an empty first part, refused too.
    return SafeSegment(name.substr(0, slash)) && SafeSegment(name.substr(slash + 1));
}

std::optional<std::filesystem::path> DataFiles::PathOf(std::string_view name) {
    // The check must precede the join: an absolute path on the right of operator/ would replace
    // the data folder.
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
    if (std::string why; !MakeFolder(path->parent_path(), &why)) {
        if (error) *error = path->string() + ": " + why;
        return false;
    }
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
    auto fail = [&](const std::string& why) {
        if (error) *error = path->string() + ": " + why;
        return false;
    };
    // Line breaks are what LastLineEnd uses to tell whole lines from torn ones, so one inside a
    // line would break the repair.
    if (line.find('\n') != std::string_view::npos) return fail("a line cannot hold a line break");
    if (std::string why; !MakeFolder(path->parent_path(), &why)) return fail(why);
    // With O_APPEND each write lands at the current end, so after a cut the new line starts right
    // at `start`. O_NOFOLLOW refuses a link in the file's place.
    const int fd = ::open(path->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return fail(Errno("cannot open"));
    const FileCloser closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(Errno("cannot append"));
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    // LastLineEnd opens the file again by path, because this descriptor is write-only. `start` is
    // also the point to return to if the write fails.
    const off_t start = LastLineEnd(*path, st.st_size);
    if (start < st.st_size && ::ftruncate(fd, start) != 0) return fail(Errno("cannot cut back a torn line"));
    std::string text(line);
    text += '\n';
    if (!WriteAll(fd, reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) {
        const std::string why = Errno("cannot append");
        // Whatever part of the line got in is cut back: every line stays whole.
        if (::ftruncate(fd, start) != 0) return fail(why + "; " + Errno("and cannot cut it back"));
        return fail(why);
    }
    return true;
}

}  // namespace engine
