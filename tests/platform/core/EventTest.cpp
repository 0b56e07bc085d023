/*
 * Exercises Event, which calls its handlers on Raise, and Subscription, the handle that keeps a
 * handler on the list. Destroying, releasing or overwriting the handle takes the handler off. The
 * tests cover call order, changes made during a Raise, handles that outlast their event, and
 * subscribing from several threads.
 */
#include "platform/core/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::Event;
using engine::Subscription;

TEST(Event, HandlersRunByOrderThenBySubscriptionAndLeaveWhenTheirSubscriptionGoes) {
    Event<int> event;
    std::vector<std::string> calls;
    // Subscribed first but given order 1, so it runs after the handlers with the default order.
    Subscription late = event.Subscribe([&](int v) { calls.push_back("late " + std::to_string(v)); }, 1);
    Subscription a = event.Subscribe([&](int v) { calls.push_back("a " + std::to_string(v)); });
    {
        Subscription b = event.Subscribe([&](int v) { calls.push_back("b " + std::to_string(v)); });
        event.Raise(7);
        EXPECT_EQ(calls, (std::vector<std::string>{"a 7", "b 7", "late 7"}));
    }
    calls.clear();
    event.Raise(8);
    EXPECT_EQ(calls, (std::vector<std::string>{"a 8", "late 8"}));

    // Overwriting a subscription releases the old one; a moved-from one releases nothing.
    a = event.Subscribe([&](int) { calls.push_back("a2"); });
    Subscription moved = std::move(late);
    EXPECT_FALSE(late.active());
    late.Release();
    calls.clear();
    event.Raise(9);
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "late 9"}));
    EXPECT_EQ(event.size(), 2u);
}

TEST(Event, AHandlerListChangedDuringTheEventTakesEffectNextTime) {
    Event<> event;
    std::vector<std::string> calls;
    Subscription second, added;
    Subscription first = event.Subscribe([&] {
        calls.push_back("first");
        second.Release();  // leaves during the event: still called this time
        // The active() test keeps the second Raise from subscribing again. A handler added here
        // isn't called by the Raise in progress, so "late" first shows up in the next one.
        if (!added.active()) added = event.Subscribe([&] { calls.push_back("late"); });
    });
    second = event.Subscribe([&] { calls.push_back("second"); });
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST(Event, ASubscriptionOutlivingItsEventOrAClearIsHarmless) {
    Subscription kept;
    {
        Event<> event;
        kept = event.Subscribe([] {});
        event.Clear();
        EXPECT_EQ(event.size(), 0u);
        kept.Release();
        // Subscribes again so that the handle is still bound when the event is destroyed at the
        // brace.
        kept = event.Subscribe([] {});
    }
    kept.Release();  // the event is gone
    EXPECT_FALSE(kept.active());
}

TEST(Event, SubscribersOnManyThreadsAreAllKept) {
    Event<> event;
    std::atomic<int> calls{0};
    // Sized before the threads start, and a thread touches only its own slot, so the vectors need
    // no lock.
    std::vector<std::vector<Subscription>> kept(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                Subscription s = event.Subscribe([&] { ++calls; });
                // Even i are kept, 100 per thread and 800 over 8 threads; the other handlers leave
                // when s goes out of scope.
                if (i % 2 == 0) kept[static_cast<std::size_t>(t)].push_back(std::move(s));
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(event.size(), 800u);
    event.Raise();
    EXPECT_EQ(calls.load(), 800);
}

}  // namespace
