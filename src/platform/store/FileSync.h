#pragma once
// What the store and the save slots share when they move files about: durable renames and the
// time stamp of a file kept aside.
#include <filesystem>
#include <string>

namespace engine::filesync {

// fsync of a folder, so a rename or a new file in it survives a crash.
void SyncFolder(const std::filesystem::path& dir);
// fsync of a file's contents; false when it cannot be opened or synced.
bool SyncFile(const std::filesystem::path& file);
// Now in UTC as 20270102T030405Z, for names of files kept aside.
std::string UtcStamp();

}  // namespace engine::filesync
