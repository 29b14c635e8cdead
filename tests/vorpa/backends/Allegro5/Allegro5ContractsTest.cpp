// The contract suites that the core's doubles pass, on the Allegro 5 classes:
// the doubles must not drift from the real backend. Headless: Allegro's
// system installs without a display.

#include "Allegro5TestSupport.hpp"
#include "EventQueueContract.hpp"
#include "ThreadContract.hpp"
#include "TimerContract.hpp"

#include "Vorpa/backends/Allegro5/Allegro5EventHandler.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Threads.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Timer.hpp"

#include <memory>
#include <string>

namespace {

// Each maker first makes sure Allegro is installed, which the classes need.
struct Allegro5Backend {
    static std::unique_ptr<VorpaThread> MakeThread(const std::string& name)
    {
        a5test::StartedAllegro();
        return std::make_unique<Allegro5Thread>(name);
    }

    static std::unique_ptr<VorpaConditionVar> MakeConditionVar(const std::string& name)
    {
        a5test::StartedAllegro();
        return std::make_unique<Allegro5ConditionVar>(name);
    }

    static std::unique_ptr<VorpaEventHandler> MakeQueue(const std::string& name, bool delay_emitted_events)
    {
        a5test::StartedAllegro();
        return std::make_unique<Allegro5EventHandler>(name, delay_emitted_events);
    }

    static std::unique_ptr<VorpaTimer> MakeTimer(const std::string& name)
    {
        a5test::StartedAllegro();
        return std::make_unique<Allegro5Timer>(name);
    }

    // The timer ticks on its own: it runs until its count has grown by that
    // many. Stop returns once the worker has acted on it, so every tick
    // counted has been emitted by then.
    static void TickTimer(VorpaTimer& timer, int ticks)
    {
        const std::uint64_t target = timer.Count() + static_cast<std::uint64_t>(ticks);
        timer.Start();
        while (timer.Count() < target) {
            timer.WaitForTick(MAIN_THREAD);
        }
        timer.Stop();
    }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Allegro5, VorpaThreadContract, Allegro5Backend);
INSTANTIATE_TYPED_TEST_SUITE_P(Allegro5, VorpaConditionVarContract, Allegro5Backend);
INSTANTIATE_TYPED_TEST_SUITE_P(Allegro5, EventQueueContract, Allegro5Backend);
INSTANTIATE_TYPED_TEST_SUITE_P(Allegro5, TimerContract, Allegro5Backend);
