#pragma once
// Tests that need a process of their own: a kill, a resource limit, dropped privileges.
#include <functional>
#include <string>

namespace wktest {

// Everything read from fd until every writer has closed it.
std::string ReadAll(int fd);

// Runs body in a forked child and returns what it returned; a child that did not finish normally
// adds " (child killed by signal N)" or " (child exited N)".
std::string InChild(const std::function<std::string()>& body);

}  // namespace wktest
