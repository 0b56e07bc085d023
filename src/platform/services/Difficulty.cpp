/*
 * Turns a difficulty setting into three shared factors, setting all of them each time so nothing
 * lingers from an earlier level.
 */
#include "platform/services/Difficulty.h"

namespace engine {

void Difficulty::Set(std::string_view level) {
    if (level == "easy") {
        damageTaken = 0.6f, alertness = 0.8f, needsDrain = 0.6f;
    } else if (level == "hard") {
        damageTaken = 1.5f, alertness = 1.2f, needsDrain = 1.4f;
    } else {
        damageTaken = alertness = needsDrain = 1.f;
    }
}

}  // namespace engine
