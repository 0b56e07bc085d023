/*
 * Forces files and folders to disk through descriptors opened for one call, and formats the clock
 * for file names; no state is kept between calls.
 */
#include "platform/store/FileSync.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <ctime>

namespace engine::filesync {

void SyncFolder(const std::filesystem::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the caller never learns that the folder was not synced.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool SyncFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Resolution is one second, so two calls within the same second give equal stamps.
std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::array<char, 32> buf{};
    std::strftime(buf.data(), buf.size(), "%Y%m%dT%H%M%SZ", &tm);
    return buf.data();
}

}  // namespace engine::filesync
