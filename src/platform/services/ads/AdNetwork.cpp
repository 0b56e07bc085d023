/*
 * Simulates ad networks with a job queue ordered by due time and one detached thread that raises
 * the events. Calls on a unit change its shared State and push jobs; WorkerLoop takes a job once
 * the run clock has reached it, updates the State and calls the listener unlocked. AdvanceClock
 * moves that clock and blocks until the due jobs are done, which ties events to frame time instead
 * of real time. Global::m guards the queue, the settings and the unit states, except for a
 * banner's view, which belongs to the frame thread. A unit works only in the engine run it was
 * made in.
 */
#include "platform/services/ads/AdNetwork.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "platform/content/SceneLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/services/ads/AdOverlay.h"

namespace engine::ads {

// Owned by the AdUnit; queued jobs and the overlay's callback hold it weakly, so neither keeps a
// dropped unit alive.
struct AdUnit::State {
    std::string network;
    AdFormat format = AdFormat::Interstitial;
    AdListener listener;
    std::string unitId;
    std::uint64_t run = 0;
    bool loading = false, loaded = false, showing = false, destroyed = false;
    bool autoReload = false;
    AdRequest request;
    Ref<SceneObject> view;  // a banner strip on screen (frame thread only)
};

namespace {

struct NetState {
    NetworkSettings settings;
    bool initialized = false, testMode = false;
    int shows = 0;
    // Seeded from the network's name, so the same draws in the same order repeat, and one
    // network's draws do not shift another's.
    std::mt19937_64 rng;
};

// Stamped with the engine run of its unit: a job of an earlier run is never raised.
struct Job {
    std::weak_ptr<AdUnit::State> unit;
    AdEvent event;  // for a load: decided when it answers, by the settings of that moment
    std::uint64_t run = 0;
    bool load = false;
};

// Never destroyed: the network's thread may still be waiting while the program exits.
struct Global {
    std::mutex m;
    std::condition_variable work, done;
    std::map<std::string, std::unique_ptr<AdNetwork>, std::less<>> networks;
    std::map<std::string, NetState, std::less<>> state;
    std::vector<std::string> order;
    bool settingsRead = false;
    // A key of (2.0, 7) comes before (2.0, 8), and both before (2.5, 3): events due at the same
    // moment keep the order in which they were queued.
    std::multimap<std::pair<double, std::uint64_t>, Job> jobs;  // by due time, then order queued
    double clock = 0.0;
    std::uint64_t seq = 0;
    int inFlight = 0;
    bool threadStarted = false;
};

Global& G() {
    static Global* g = new Global();
    return *g;
}

// Hashes the bytes of the name with wrapping 64-bit arithmetic. Unlike std::hash, the result does
// not depend on the standard library, so a name keeps its seed.
std::uint64_t SeedFor(const std::string& name) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Caller holds the lock.
NetState& StateOf(const std::string& name);
void StartLoad(const std::shared_ptr<AdUnit::State>& st, double now);

// A self-reloading unit whose load failed tries again after this long at the least.
constexpr double kRetryDelay = 5.0;

void ReadSettingsLocked() {
    Global& g = G();
    if (g.settingsRead) return;
    // Set before the read, so a missing or broken file is tried and logged once, not at every
    // lookup.
    g.settingsRead = true;
    const auto file = Paths::ContentDir() / "ads" / "networks.json";
    nlohmann::json doc;
    std::string error;
    std::vector<NetworkSettings> parsed;
    if (!content::ReadJsonFile(file, doc, &error) || !ParseNetworkSettings(doc, parsed, &error)) {
        Log::Error("ad networks: " + file.string() + ": " + error + "; every network serves with defaults");
        parsed.clear();
    }
    for (auto& s : parsed) {
        NetState& ns = g.state[s.name];
        ns.rng.seed(SeedFor(s.name));
        g.order.push_back(s.name);
        // Moved last, because the lines above still need s.name.
        ns.settings = std::move(s);
    }
}

// The reference survives the adding of other names (map nodes do not move) but not a clear of the
// map by ConfigureNetworks or a reset, so use it only while the lock is held.
NetState& StateOf(const std::string& name) {
    Global& g = G();
    ReadSettingsLocked();
    auto it = g.state.find(name);
    if (it == g.state.end()) {
        // Not in the settings: it exists but never fills.
        NetState ns;
        ns.settings.name = name;
        ns.settings.fillRate = 0.f;
        ns.rng.seed(SeedFor(name));
        // Not added to g.order, so Names() does not list a network that was merely asked for.
        it = g.state.emplace(name, std::move(ns)).first;
    }
    return it->second;
}

const char* FormatName(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::Banner:
            return "banner";
    }
    return "";
}

// Draws from 0 up to but not including 1, so the test `Roll < rate` passes at rate 1 and fails at
// rate 0.
float Roll(NetState& ns) {
    return std::uniform_real_distribution<float>(0.f, 1.f)(ns.rng);
}

// Caller holds the lock.
AdEvent LoadAnswer(AdUnit::State& st) {
    NetState& ns = StateOf(st.network);
    // Answered before the roll, so an empty id does not use up a draw.
    if (st.unitId.empty()) return {AdEventType::FailedToLoad, "Invalid ad unit id"};
    if (Roll(ns) < ns.settings.FillRate(FormatName(st.format))) return {AdEventType::Loaded, {}};
    return {AdEventType::FailedToLoad, "No fill"};
}

void WorkerLoop() {
    Global& g = G();
    std::unique_lock lock(g.m);
    for (;;) {
        // Due means reached by g.clock; real time plays no part. A job pushed for later leaves the
        // thread asleep until AdvanceClock gets there.
        g.work.wait(lock, [&] { return !g.jobs.empty() && g.jobs.begin()->first.first <= g.clock; });
        Job job = std::move(g.jobs.begin()->second);
        g.jobs.erase(g.jobs.begin());
        // Raised under the same lock as the erase. Otherwise AdvanceClock could find the queue
        // empty while this job's listener has yet to run.
        ++g.inFlight;
        auto unit = job.unit.lock();
        AdListener listener;
        if (unit && !unit->destroyed && job.run == Engine::RunNumber() && unit->run == job.run) {
            if (job.load) job.event = LoadAnswer(*unit);
            switch (job.event.type) {
                case AdEventType::Loaded:
                    unit->loading = false;
                    unit->loaded = true;
                    break;
                case AdEventType::FailedToLoad:
                    unit->loading = false;
                    // StartLoad adds loadDelay itself, so it is taken off here. With a loadDelay
                    // of 1.5 the retry starts at clock + 3.5 and answers at clock + 5; with 8 it
                    // starts at once and answers at clock + 8. The unit counts as loading from now
                    // on, so a Load in between does nothing.
                    if (unit->autoReload)
                        StartLoad(
                            unit,
                            g.clock + std::max(0.0, kRetryDelay - StateOf(unit->network).settings.loadDelay));
                    break;
                default:
                    break;
            }
            listener = unit->listener;
        }
        // The mutex is not recursive: a listener that asks its unit IsLoaded() would deadlock if
        // it were called under the lock.
        lock.unlock();
        if (listener) {
            try {
                listener(job.event);
            } catch (const std::exception& e) {
                Log::Error(std::string("ad network listener failed: ") + e.what());
            } catch (...) {
                Log::Error("ad network listener failed");
            }
        }
        // Both are released before relocking, since what the listener captured may run destructors
        // that need the mutex, and before inFlight drops, so a waiter knows the callback is really
        // finished.
        listener = nullptr;
        unit.reset();
        lock.lock();
        --g.inFlight;
        g.done.notify_all();
    }
}

// Caller holds the lock.
void Push(Job job, double due) {
    Global& g = G();
    if (!g.threadStarted) {
        g.threadStarted = true;
        std::thread(WorkerLoop).detach();
    }
    g.jobs.emplace(std::make_pair(due, g.seq++), std::move(job));
    g.work.notify_one();
}

// Caller holds the lock; frame thread (the network's thread counts from the clock alone).
double Now() {
    // The larger of the two, so nothing is queued for a moment the clock has already passed, as
    // when AdvanceClock was called with a time ahead of the frame's.
    return std::max(G().clock, static_cast<double>(Time::unscaledTime));
}

// Caller holds the lock.
void Queue(const std::shared_ptr<AdUnit::State>& unit, AdEvent event, double due) {
    Job job;
    job.unit = unit;
    job.event = std::move(event);
    job.run = unit->run;
    Push(std::move(job), due);
}

// Caller holds the lock. The load answers `loadDelay` after `now`.
void StartLoad(const std::shared_ptr<AdUnit::State>& st, double now) {
    st->loading = true;
    Job job;
    job.unit = st;
    job.run = st->run;
    job.load = true;
    // The delay is fixed here, by the settings at the start of the load; whether it fills is
    // decided only when it answers.
    Push(std::move(job), now + StateOf(st->network).settings.loadDelay);
}

// The end of a shown ad (frame thread): rewarded when watched, closed, and a self-reloading
// unit loads the next.
void Finish(const std::shared_ptr<AdUnit::State>& st, bool watched) {
    Global& g = G();
    std::lock_guard lock(g.m);
    // The showing test also makes a second end of the same ad do nothing.
    if (st->destroyed || st->run != Engine::RunNumber() || !st->showing) return;
    st->showing = false;
    const double now = Now();
    // Rewarded, Closed and the reload can share one due time; the sequence number keeps them in
    // this order, even with a loadDelay of 0.
    if (watched && st->format == AdFormat::Rewarded) Queue(st, {AdEventType::Rewarded, {}}, now);
    Queue(st, {AdEventType::Closed, {}}, now);
    if (st->autoReload && !st->loading && !st->loaded) StartLoad(st, now);
}

[[maybe_unused]] const bool g_hooks = [] {
    // Before the dispatcher drains (order 0), so events due by now are heard this frame.
    Engine::AddHook(
        Phase::Dispatch, -10, [] { AdvanceClock(Time::unscaledTime); }, "ads.clock");
    // Reset keeps g.networks, so references from Get and the pointers inside units stay valid,
    // while settings, counters and random state start afresh at the next lookup.
    Engine::AddHook(
        Phase::Reset, 0,
        [] {
            Global& g = G();
            std::unique_lock lock(g.m);
            // Waits out a listener still running, so that no callback of the old run overlaps the
            // clearing.
            g.done.wait(lock, [&] { return g.inFlight == 0; });
            g.jobs.clear();
            // The one place where the clock goes back; AdvanceClock only raises it.
            g.clock = 0.0;
            g.state.clear();
            g.order.clear();
            g.settingsRead = false;
        },
        "ads.reset");
    return true;
}();

}  // namespace

std::string MaskId(std::string_view id) {
    constexpr std::size_t kShown = 4;
    // Eight characters or fewer are hidden entirely, since four shown would be half the id or
    // more. "abcdefghi" has nine and becomes "*****fghi".
    if (id.size() <= kShown * 2) return std::string(id.size(), '*');
    return std::string(id.size() - kShown, '*') + std::string(id.substr(id.size() - kShown));
}

void AdvanceClock(double now) {
    Global& g = G();
    std::unique_lock lock(g.m);
    g.clock = std::max(g.clock, now);
    // The thread starts with the first Push, so until then there is nothing to raise or wait for.
    if (!g.threadStarted) return;
    g.work.notify_one();
    // An empty queue is not enough, because a job leaves it before its listener runs. A listener
    // must therefore never call AdvanceClock or wait for the frame thread: the two would wait for
    // each other.
    g.done.wait(lock,
                [&] { return g.inFlight == 0 && (g.jobs.empty() || g.jobs.begin()->first.first > g.clock); });
}

bool ConfigureNetworks(const nlohmann::json& doc, std::string* error) {
    std::vector<NetworkSettings> parsed;
    if (!ParseNetworkSettings(doc, parsed, error)) return false;
    Global& g = G();
    std::lock_guard lock(g.m);
    // Marks the settings as read so that the file does not replace these at the next lookup. The
    // clear also drops the shows count, the initialised flag and the random state; jobs already
    // queued stay and answer by the new settings.
    g.settingsRead = true;
    g.state.clear();
    g.order.clear();
    for (auto& s : parsed) {
        NetState& ns = g.state[s.name];
        ns.rng.seed(SeedFor(s.name));
        g.order.push_back(s.name);
        ns.settings = std::move(s);
    }
    return true;
}

void ConfigureNetwork(const NetworkSettings& settings) {
    Global& g = G();
    std::lock_guard lock(g.m);
    // StateOf reads the file first if need be, so its networks keep their place in the order ahead
    // of a name added here. Only the settings are replaced; counters and random state go on.
    NetState& ns = StateOf(settings.name);
    if (std::find(g.order.begin(), g.order.end(), settings.name) == g.order.end())
        g.order.push_back(settings.name);
    ns.settings = settings;
}

// --- AdNetwork -------------------------------------------------------------------------

AdNetwork::AdNetwork(std::string name) : name_(std::move(name)) {}

// Creates the instance on first use and never removes it, so the reference holds for the life of
// the program and units can keep a plain pointer.
AdNetwork& AdNetwork::Get(std::string_view name) {
    Global& g = G();
    std::lock_guard lock(g.m);
    auto it = g.networks.find(name);
    if (it == g.networks.end())
        it = g.networks.emplace(std::string(name), std::make_unique<AdNetwork>(std::string(name))).first;
    return *it->second;
}

std::vector<std::string> AdNetwork::Names() {
    Global& g = G();
    std::lock_guard lock(g.m);
    ReadSettingsLocked();
    return g.order;
}

NetworkSettings AdNetwork::settings() const {
    Global& g = G();
    std::lock_guard lock(g.m);
    return StateOf(name_).settings;
}

void AdNetwork::Initialize(const std::string& appId, bool testMode) {
    Global& g = G();
    std::lock_guard lock(g.m);
    NetState& ns = StateOf(name_);
    ns.initialized = true;
    ns.testMode = testMode;
    Log::Info(name_ + ": initialised with " + MaskId(appId) + (testMode ? " (test mode)" : ""));
}

bool AdNetwork::initialized() const {
    Global& g = G();
    std::lock_guard lock(g.m);
    return StateOf(name_).initialized;
}

bool AdNetwork::testMode() const {
    Global& g = G();
    std::lock_guard lock(g.m);
    return StateOf(name_).testMode;
}

int AdNetwork::shows() const {
    Global& g = G();
    std::lock_guard lock(g.m);
    return StateOf(name_).shows;
}

std::shared_ptr<AdUnit> AdNetwork::CreateUnit(AdFormat format, std::string unitId, AdListener listener) {
    // AdUnit's constructor is private, which std::make_shared could not reach.
    return std::shared_ptr<AdUnit>(new AdUnit(this, format, std::move(unitId), std::move(listener)));
}

// --- AdUnit ----------------------------------------------------------------------------

AdUnit::AdUnit(AdNetwork* network, AdFormat format, std::string unitId, AdListener listener)
    : network_(network), format_(format), unitId_(std::move(unitId)), state_(std::make_shared<State>()) {
    state_->network = network_->name();
    state_->unitId = unitId_;
    state_->format = format;
    state_->listener = std::move(listener);
    std::lock_guard lock(G().m);
    state_->run = Engine::RunNumber();
}

// Destroy may take a banner out of the scene, so the last reference has to be dropped on the frame
// thread.
AdUnit::~AdUnit() {
    Destroy();
}

void AdUnit::Load(std::string unitId, AdRequest request) {
    Global& g = G();
    std::lock_guard lock(g.m);
    if (state_->destroyed || state_->loading || state_->loaded || state_->run != Engine::RunNumber()) return;
    // A given id replaces the unit's own for good: later loads with an empty id, and automatic
    // reloads, use it too.
    if (!unitId.empty()) unitId_ = std::move(unitId);
    state_->unitId = unitId_;
    state_->request = std::move(request);
    StartLoad(state_, Now());
}

void AdUnit::SetAutoReload(bool on) {
    std::lock_guard lock(G().m);
    // Only sets the flag, which is read at the next failure or close. Turning it on starts no
    // load, and turning it off does not cancel a retry already queued.
    state_->autoReload = on;
}

AdRequest AdUnit::lastRequest() const {
    std::lock_guard lock(G().m);
    return state_->request;
}

bool AdUnit::IsLoaded() const {
    std::lock_guard lock(G().m);
    return state_->loaded && !state_->destroyed;
}

bool AdUnit::IsShowing() const {
    std::lock_guard lock(G().m);
    return state_->showing;
}

bool AdUnit::Show() {
    Global& g = G();
    std::unique_lock lock(g.m);
    if (state_->destroyed || state_->run != Engine::RunNumber()) return false;
    NetState& ns = StateOf(state_->network);
    if (format_ == AdFormat::Banner) {
        if (!state_->loaded) return false;
        // Scene work is done without the lock; `ns` must not be used past this point.
        lock.unlock();
        if (state_->view.get()) return true;
        std::string error;
        AdBanner* b = AdBanner::Present(banner, network_->name(), &error);
        if (!b) {
            Log::Error(network_->name() + ": banner not shown: " + error);
            return false;
        }
        state_->view = b->gameObject();
        return true;
    }
    if (!state_->loaded || AdOverlay::Current()) return false;
    // Cleared before the failure roll, so a failed show uses the ad up as well.
    state_->loaded = false;
    if (Roll(ns) < ns.settings.failureRate) {
        Queue(state_, {AdEventType::FailedToShow, "The ad failed to play"}, Now());
        // Queued after FailedToShow, so the listener hears of the failure before the answer of the
        // new load.
        if (state_->autoReload) StartLoad(state_, Now());
        return false;
    }
    OverlayShow show;
    show.network = network_->name();
    show.format = format_;
    show.length = ns.settings.videoLength;
    show.closableEarly = ns.settings.closableEarly;
    show.closeDelay = ns.settings.closeDelay;
    std::weak_ptr<State> weak = state_;
    show.onEnd = [weak](bool watched) {
        if (auto st = weak.lock()) Finish(st, watched);
    };
    // Finish takes the lock and ignores a unit that is not showing, so the flag goes up first and
    // the lock is released before the overlay gets the callback.
    state_->showing = true;
    lock.unlock();
    std::string error;
    if (!AdOverlay::Present(std::move(show), &error)) {
        lock.lock();
        state_->showing = false;
        Queue(state_, {AdEventType::FailedToShow, error}, Now());
        return false;
    }
    lock.lock();
    // Looked up again, since the map may have been cleared while the lock was released.
    ++StateOf(state_->network).shows;
    Queue(state_, {AdEventType::Opened, {}}, Now());
    return true;
}

void AdUnit::Hide() {
    // Qualified because a plain Destroy would name the member function.
    if (SceneObject* v = state_->view.get()) engine::Destroy(v);
    state_->view.reset();
}

void AdUnit::Destroy() {
    {
        std::lock_guard lock(G().m);
        // Lets the destructor follow an explicit Destroy without doing the work twice.
        if (state_->destroyed) return;
        state_->destroyed = true;
        state_->loaded = state_->loading = false;
    }
    Hide();
}

}  // namespace engine::ads
