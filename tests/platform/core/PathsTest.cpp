/*
 * Checks which folder the data directory resolves to for six combinations of XDG_DATA_HOME and
 * HOME, setting both variables for one table row at a time and comparing the resulting path as
 * text.
 */
#include "platform/core/Paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {
// Sets (or with nullopt unsets) an environment variable for one test and puts it back after.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied, because setenv may invalidate the pointer getenv returned; old_
        // stays empty for an unset variable, which the destructor tells apart from one set to "".
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // Just the pointer is kept, so the name must outlive the guard; both uses pass literals.
    const char* name_;
    std::optional<std::string> old_;
};
}  // namespace

// The data folder follows the XDG rules and never lands relative to the working folder.
TEST(Paths, DataDirFollowsXdgAndIgnoresRelativeFolders) {
    const std::string account = getpwuid(getuid())->pw_dir;
    struct Case {
        const char* what;
        std::optional<std::string> xdg, home;
        std::string expected;
    };
    const Case cases[] = {
        {"XDG_DATA_HOME wins", "/tmp/xdg", "/tmp/home", "/tmp/xdg/wildkin"},
        {"an empty XDG_DATA_HOME is unset", "", "/tmp/home", "/tmp/home/.local/share/wildkin"},
        {"a relative XDG_DATA_HOME is ignored", "data", "/tmp/home", "/tmp/home/.local/share/wildkin"},
        {"no XDG_DATA_HOME", std::nullopt, "/tmp/home", "/tmp/home/.local/share/wildkin"},
        {"no HOME: the account's home", std::nullopt, std::nullopt, account + "/.local/share/wildkin"},
        {"a relative HOME: the account's home", "rel", "rel", account + "/.local/share/wildkin"},
    };
    // With no folder set explicitly, the environment decides the result.
    engine::Paths::SetDataDir({});
    for (const Case& c : cases) {
        // Both guards end with the loop pass, so each row starts from the original environment.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(engine::Paths::DataDir().string(), c.expected) << c.what;
    }
}
