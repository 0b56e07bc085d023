/*
 * Gives the harnesses their engine and their files. StartEngine puts the data folder inside
 * Scratch, so the first engine start also makes the scratch folder. A harness then writes its
 * input there with WriteBytes and hands the path to the reader under test. A folder or file that
 * can't be made aborts the process with a message on stderr.
 */
#include "support/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace wkfuzz {
namespace fs = std::filesystem;

void StartEngine() {
    // The static's initializer runs on the first call only, so repeated calls don't reset the
    // engine.
    static const bool started = [] {
        engine::Log::SetLevel(engine::LogLevel::Off);
        engine::Paths::SetContentDir(fs::path(WILDKIN_SOURCE_DIR) / "content");
        engine::Paths::SetDataDir(Scratch() / "data");
        engine::Engine::Reset(1);
        return true;
    }();
    (void)started;
}

const fs::path& Scratch() {
    static const fs::path dir = [] {
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        // The process id keeps fuzzing processes that run side by side out of each other's files.
        fs::path d = base / ("wildkin-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(d, ec);
        fs::create_directories(d, ec);
        // Creating the folder overwrites the error of the removal before it, so only a failed
        // creation aborts.
        if (ec) {
            std::fprintf(stderr, "fuzz: cannot make %s: %s\n", d.c_str(), ec.message().c_str());
            std::abort();
        }
        std::atexit([] {
            std::error_code e;
            fs::remove_all(Scratch(), e);
        });
        return d;
    }();
    return dir;
}

void WriteBytes(const fs::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closed before the check, so that bytes which fail only when the buffer is flushed are
    // noticed too.
    out.close();
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", file.c_str());
        std::abort();
    }
}

void WriteBytes(const fs::path& file, std::string_view data) {
    WriteBytes(file, reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
}

void EmptyDir(const fs::path& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "fuzz: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
        std::abort();
    }
}

}  // namespace wkfuzz
