#pragma once
// Tests that need a process of their own: a kill, a resource limit, dropped privileges.
#include <filesystem>
#include <functional>
#include <string>

namespace wktest {

// Everything read from fd until every writer has closed it.
std::string ReadAll(int fd);

// Runs body in a forked child and returns what it returned; a child that did not finish normally
// adds " (child killed by signal N)" or " (child exited N)".
std::string InChild(const std::function<std::string()>& body);

// A program of this build (wildkin, wildkin-adserver): in $WILDKIN_BIN_DIR, else beside tests/.
std::filesystem::path BuiltProgram(const std::string& name);

}  // namespace wktest
