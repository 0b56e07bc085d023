/*
 * Advances the shared static clocks. BeginFrame adds real time in full and game time capped and
 * scaled, and saves the frame's values. BeginFixedStep then puts the step's values in time and
 * deltaTime, and EndFixedStep must follow to bring the saved ones back.
 */
#include "platform/core/Time.h"

#include <algorithm>

namespace engine {

void Time::BeginFrame(double realDelta) {
    realDelta = std::max(0.0, realDelta);
    realtime_ += realDelta;
    realtimeSinceStartup = static_cast<float>(realtime_);
    // With the default cap, a 2 s stall adds 2 s to realtime_ but 0.3333 s to unscaledTime, and at
    // timeScale 0.5 about 0.1667 s to time_.
    double counted = std::min(realDelta, static_cast<double>(maximumDeltaTime));
    unscaledDeltaTime = static_cast<float>(counted);
    unscaledTime += unscaledDeltaTime;
    double scaled = counted * std::max(0.f, timeScale);
    time_ += scaled;
    frameTime_ = time_;
    time = static_cast<float>(time_);
    deltaTime = static_cast<float>(scaled);
    frameDelta_ = deltaTime;
    smoothDeltaTime = frameCount == 0 ? deltaTime : smoothDeltaTime * 0.8f + deltaTime * 0.2f;
    accumulator_ += scaled;
    ++frameCount;
}

void Time::BeginFixedStep() {
    fixedTime_ += fixedDeltaTime;
    fixedTime = static_cast<float>(fixedTime_);
    time = fixedTime;
    deltaTime = fixedDeltaTime;
    inFixedTimeStep = true;
}

void Time::EndFixedStep() {
    time = static_cast<float>(frameTime_);
    deltaTime = frameDelta_;
    inFixedTimeStep = false;
}

void Time::Reset() {
    timeScale = 1.f;
    fixedDeltaTime = 0.02f;
    time = deltaTime = unscaledDeltaTime = unscaledTime = realtimeSinceStartup = smoothDeltaTime = fixedTime =
        0.f;
    frameCount = 0;
    inFixedTimeStep = false;
    time_ = realtime_ = fixedTime_ = accumulator_ = frameTime_ = 0.0;
    frameDelta_ = 0.f;
}

}  // namespace engine
