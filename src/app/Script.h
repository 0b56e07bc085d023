#pragma once
// Input scripts for headless runs: one timed command a line.
//
//   # times are seconds of run time from the start (they still pass while the game is paused)
//   0.5 hold Vertical 1 for 3        axis Vertical reads 1 from 0.5 s for 3 s
//   1.0 key A down                   logical key A (also by number: key 97 down)
//   1.2 key A up
//   2 press Jump                     button down for one frame
//   2 press Senses for 3             button held down for 3 s
//   4 click UI/InstructionPanel/Confirm   a click on a UI object by path, through the event system
//   6 tap 640 360                    a tap at a screen point (pixels, bottom-left origin)
//   6.5 pointer 100 200 down         finger 0 to a point, down, move or up (for drags)
//   7 send Player StatusC.OnDamage 10 0   call an operation of a component, with arguments
//   7.5 hold "Mouse X" 0.5 for 1     words with blanks go in double quotes
//   8 wait-until QuestManager.isCompleted [for 5]   stop with status 3 unless true within 5 s
//                                                   (or by the end of the run)
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wildkin {

struct WaitUntil {
    double from = 0;
    std::optional<double> within;  // seconds after `from`; none: until the run ends
    std::string value;             // a trace name (see Trace.h)
    int line = 0;
};

struct Script {
    struct Command {
        double time = 0;
        int line = 0;
        std::vector<std::string> words;  // the command and its arguments
    };
    std::vector<Command> commands;
    std::vector<WaitUntil> waits;
    double lastTime = 0;
    int lastLine = 0;  // the line of lastTime
};

// Parses a script; false with "FILE:LINE: what was expected" in *error.
bool ParseScript(std::string_view text, const std::string& file, Script& out, std::string* error);
bool LoadScript(const std::string& file, Script& out, std::string* error);
// False with "FILE:LINE: ..." when a line's time is after the end of a run of `runSeconds`.
bool ScriptFitsRun(const Script& s, const std::string& file, double runSeconds, std::string* error);
// Queues every input command on the scripted input source.
void ScheduleScript(const Script& s);

}  // namespace wildkin
