#pragma once
// The frame loop. One frame:
//   pending scene load -> Input -> Dispatch (worker callbacks) -> Start of new behaviours
//   -> fixed steps while the scaled-time accumulator allows (FixedUpdate, then PhysicsStep)
//   -> Update -> timed sequences -> AfterUpdate (animation) -> LateUpdate
//   -> GUI (OnGUI, then GUI hooks) -> Render -> end-of-frame removals -> EndOfFrame (store commit).
// Engine modules plug into the phases with AddHook; they never call each other's loops.
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

enum class Phase {
    Input,
    Dispatch,
    PhysicsStep,  // once per fixed step, after FixedUpdate
    AfterUpdate,
    GUIBegin,  // before OnGUI
    GUI,       // after OnGUI
    Render,
    EndOfFrame,
    Reset,  // Engine::Reset: clear module state
    Count
};

class Engine {
  public:
    // Lower `order` runs first within a phase. Safe to call from static initialisers.
    static void AddHook(Phase phase, int order, std::function<void()> fn, std::string name = {});
    static void RunHooks(Phase phase);

    // Runs one frame of `realDelta` seconds of wall-clock time.
    static void Frame(double realDelta);
    // Destroys every object, sequence and piece of module state; time and random start over.
    static void Reset(unsigned long long seed = 1);
    // Changes on every Reset, first of all; any thread may read it. Work started off the
    // frame thread carries the run it was started in, so its answer can be refused later.
    [[nodiscard]] static std::uint64_t RunNumber() noexcept;

    static void Quit();  // asks the front end or the runner to stop after this frame
    [[nodiscard]] static bool QuitRequested();
};

}  // namespace engine
