#pragma once
// Frame and game time, set by the frame loop. Seconds as double inside, float at
// the game's interface. At time scale 0 game time stands still and no physics
// step runs.
namespace engine {

struct Time {
    static inline float timeScale = 1.f;
    static inline float fixedDeltaTime = 0.02f;      // physics step length
    static inline float maximumDeltaTime = 0.3333f;  // longest frame counted, against stalls

    static inline float time = 0.f;       // game time at the start of this frame (or step)
    static inline float deltaTime = 0.f;  // scaled frame time (the step length in FixedUpdate)
    static inline float unscaledDeltaTime = 0.f;
    static inline float unscaledTime = 0.f;
    static inline float realtimeSinceStartup = 0.f;
    static inline float smoothDeltaTime = 0.f;
    static inline float fixedTime = 0.f;
    static inline int frameCount = 0;
    static inline bool inFixedTimeStep = false;

    static double timeAsDouble() { return time_; }
    static double realtimeAsDouble() { return realtime_; }

    // Frame loop only.
    static void BeginFrame(double realDelta);
    static void BeginFixedStep();
    static void EndFixedStep();
    static void Reset();

  private:
    static inline double time_ = 0.0, realtime_ = 0.0, fixedTime_ = 0.0, accumulator_ = 0.0, frameTime_ = 0.0;
    static inline float frameDelta_ = 0.f;
    friend class Engine;
};

}  // namespace engine
