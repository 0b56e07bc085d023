#pragma once
// The player bot behind `wildkin --autoplay`.
//
// Before every frame it looks at the scene the way a person looks at the screen: the buttons
// that are on screen, interactable and not covered (hit-tested through the UI at their
// centres), the running quest and its target label, the need bars, the animals, carcasses,
// water and check points around the player. It answers only through the input service: the
// movement axes, the attack and Escape keys, the Jump button, taps on buttons and drags on
// the care screen. It never calls an operation of the game and never moves anything itself.
//
// Its plan: read the tutorial and the instructions and confirm them, play the quest chain
// (hunt for experience in free play, then the quest's targets), eat when hungry, drink when
// thirsty, take revives and the double reward, and once the chain is over (or a quest has
// made no progress for a long while) go home and play the daily mission. Each decision is
// one line at debug level. Decisions draw from its own generator (seeded), so a headless run
// with a fixed frame time is repeatable.
#include <cstdint>
#include <glm/glm.hpp>
#include <random>
#include <string>
#include <vector>

namespace engine {
class Button;
class SceneObject;
}  // namespace engine

namespace wildkin {

class Autoplay {
  public:
    // How long a quest may go without progress before the bot gives up on the chain, in seconds
    // of game time in play.
    static constexpr double kGiveUpSeconds = 300.0;

    explicit Autoplay(unsigned long long seed);
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    // Looks at the scene and feeds the input service for the coming frame.
    void Tick();
    // Lets go of everything it holds; later ticks do nothing (a person took over).
    void Stop();
    // The chain was played as far as it goes and the daily mission is done for the day.
    [[nodiscard]] bool finished() const noexcept { return finished_; }
    [[nodiscard]] bool stopped() const noexcept { return stopped_; }
    // Quests seen completed, daily missions completed, quests given up.
    [[nodiscard]] int questsDone() const noexcept { return questsDone_; }
    [[nodiscard]] int missionsDone() const noexcept { return missionsDone_; }
    [[nodiscard]] int questsGivenUp() const noexcept { return givenUp_; }

    // The input source the bot holds keys and axes under.
    static constexpr std::uint64_t kSource = 0xB07B07B07ull;

  private:
    struct Seen {
        engine::Button* button;
        std::string path;
        glm::vec2 at;
    };

    std::vector<Seen> VisibleButtons() const;
    const Seen* Find(const std::vector<Seen>& seen, const std::string& pathPart) const;
    bool TapIfSeen(const std::vector<Seen>& seen, const std::string& pathPart, const std::string& why);
    void Tap(glm::vec2 at, const std::string& what, const std::string& why);
    void Say(const std::string& line);
    void SayButtons(const std::vector<Seen>& seen);
    void PressKey(int key, const std::string& why);
    void SetMove(float h, float v);
    void SetTurn(float mouseX);
    void Halt();
    void HoldAttack(bool on);
    void HoldStalk(bool on);
    void ReleaseAll();

    void MenuTick(const std::vector<Seen>& seen);
    void LevelTick(const std::vector<Seen>& seen);
    bool PanelTick(const std::vector<Seen>& seen);
    bool CareTick(const std::vector<Seen>& seen);
    // The family, as a player minds it: true when it took the frame.
    bool FamilyTick(engine::SceneObject* player);
    void HoldCarry(bool on);
    void WorldTick(const std::vector<Seen>& seen);
    void GoHome(const std::vector<Seen>& seen, const std::string& why);
    // Steers towards a point (tank controls: turn, then run); true when within `reach`.
    bool Steer(engine::SceneObject* player, glm::vec3 goal, float reach);
    void TrackProgress();

    std::mt19937_64 rng_;
    bool stopped_ = false, finished_ = false;
    bool chainDone_ = false;  // the end panel was seen, or the bot gave up
    std::string scene_;
    std::uint64_t level_ = 0;  // the quest controller of the level on screen
    double uiReadyAt_ = 0;     // unscaled time before which no button is tapped
    std::string panel_;        // the panel last being read, and since when
    double panelSince_ = 0;
    bool pointerDown_ = false;
    // Drag on the care screen: the frames still to move, from and to (screen pixels).
    int dragFrames_ = 0;
    glm::vec2 dragFrom_{0.f}, dragTo_{0.f};
    double careWaitUntil_ = 0;
    int lastDragged_ = -1;  // the item type of the last drag, and the care screen's state before it
    int careState_ = 0;
    int refused_[8] = {};  // drags per item type that changed nothing
    bool tookDouble_ = false;
    bool triedVideoRevive_ = false;
    bool goingHome_ = false;
    int pauseTaps_ = 0;
    std::uint64_t prey_ = 0;  // the animal being chased
    // Movement
    float h_ = 0.f, v_ = 0.f, turn_ = 0.f;
    bool attacking_ = false;
    bool carrying_ = false;        // "Carry" is held
    double familySince_ = -1;      // when the running family errand began
    double familyPauseUntil_ = 0;  // a family errand that failed is left alone until then
    bool stalking_ = false;
    std::string goal_;
    glm::vec3 lastPos_{0.f};
    double lastPosAt_ = 0;
    double unstickUntil_ = 0;
    float unstickTurn_ = 0.f;
    int stuckCount_ = 0;
    double atGoalSince_ = -1;
    double runToggleAt_ = 0;
    std::vector<std::pair<std::uint64_t, double>> avoid_;  // object ids left alone until then
    // Progress of the running quest
    std::string progress_;
    double progressAt_ = 0;
    double inPlay_ = 0;  // seconds of game time the bot has had the player in play
    int questsDone_ = 0, missionsDone_ = 0, givenUp_ = 0;
    bool successSeen_ = false;
    std::string lastLine_;
};

}  // namespace wildkin
