#pragma once
// The program: parses the command line, opens the store, runs headless or in a window.
#include <iosfwd>
#include <string>
#include <vector>

#include "app/Options.h"

namespace wildkin {

// The scene a run starts in when --scene is not given: the first of the build list
// (content/scenes/build.json), else Sandbox.
std::string DefaultScene();

int AppMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// Log level, folders, a fresh engine and the store; false (message on err) on bad options.
bool Setup(const Options& o, std::ostream& err);
// Loads the first scene and runs frames at a fixed frame time; returns the exit status.
int RunHeadless(const Options& o, std::ostream& out, std::ostream& err);
// --check-content: loads every scene and prefab; 0 when all load, 1 (and every error) otherwise.
int CheckContent(const Options& o, std::ostream& out, std::ostream& err);
// The window front end (returns 1 with a message when built without one).
int RunWindow(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace wildkin
