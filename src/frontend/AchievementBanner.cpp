/*
 * Queues the name of each achievement raised by Achievements::unlocked while the component is
 * enabled, and shows them one at a time. Update takes the next name once the shown one has had its
 * real seconds, and hides the strip when none is left.
 */
#include "frontend/AchievementBanner.h"

#include "frontend/Achievements.h"
#include "frontend/FrontEnd.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/services/Localization.h"
#include "platform/ui/Text.h"

namespace game {

void AchievementBanner::Reflect(engine::TypeInfo<AchievementBanner>& t) {
    t.field("strip", &AchievementBanner::strip)
        .field("title", &AchievementBanner::title)
        .field("seconds", &AchievementBanner::seconds);
}

void AchievementBanner::Awake() {
    engine::SetActive(strip, false);
}

void AchievementBanner::OnEnable() {
    const engine::Ref<AchievementBanner> self(this);
    // The handler goes through a Ref, so it does nothing if the banner no longer exists.
    unlocked_ = Achievements::unlocked.Subscribe([self](std::string_view name) {
        if (auto* b = self.get()) b->waiting_.emplace_back(name);
    });
}

void AchievementBanner::OnDisable() {
    unlocked_.Release();
}

void AchievementBanner::Update() {
    const double now = engine::Time::realtimeAsDouble();
    if (!showing_.empty() && now < until_) return;
    if (waiting_.empty()) {
        if (!showing_.empty()) {
            showing_.clear();
            engine::SetActive(strip, false);
        }
        return;
    }
    // The next name replaces the last without hiding the strip: at 3.5 s each, two at once keep it
    // up for about 7 s.
    Show(waiting_.front());
    waiting_.pop_front();
    until_ = now + static_cast<double>(seconds);
}

void AchievementBanner::Show(const std::string& name) {
    showing_ = name;
    frontend::SetText(title, engine::Localization::Get("Ach_" + name));
    engine::SetActive(strip, true);
}

ENGINE_COMPONENT(AchievementBanner);

}  // namespace game
