#pragma once
// What every harness shares: a quiet engine started once, and a private scratch folder
// for readers that take a file (removed at exit).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace wkfuzz {

// Starts the engine once (seed 1, logging off, content from the source tree).
void StartEngine();
// This process's own empty scratch folder (in /dev/shm when there is one).
const std::filesystem::path& Scratch();
// Writes bytes to a file, replacing it; aborts when it cannot (the harness is broken then).
void WriteBytes(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size);
void WriteBytes(const std::filesystem::path& file, std::string_view data);
// Empties a folder inside the scratch folder, making it if needed.
void EmptyDir(const std::filesystem::path& dir);

}  // namespace wkfuzz
