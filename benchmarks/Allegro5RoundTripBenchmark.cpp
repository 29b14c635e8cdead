// From a push on one thread to the wake-up of a waiter on another: through
// the backend's event queue, and through a bare Allegro 5 queue. Each
// iteration is a round trip (ping to an echo thread, its pong back), so both
// figures hold two wake-ups.

#include "Vorpa/EventQueue.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/backends/Allegro5/Allegro5EventHandler.hpp"
#include "Vorpa/backends/Allegro5/Allegro5MessageChannel.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <allegro5/allegro.h>
#include <benchmark/benchmark.h>

#include <thread>

namespace {

constexpr int kPing = VORPA_EVENT_USER_START + 1;
constexpr int kQuit = VORPA_EVENT_USER_START + 2;

bool StartAllegro()
{
    DisableLog();
    Allegro5System* sys = GetAllegro5System();
    return sys && (sys->SystemUp() || sys->InitializeSystem());
}

// A bare Allegro queue with one user source feeding it: the backend's
// message channel.
class RawLine {
public:
    RawLine() { channel.Open(); }

    void Push(int type) { channel.Send(0, type); }
    int Wait() { return static_cast<int>(channel.WaitForEvent().type); }

private:
    Allegro5MessageChannel channel;
};

// The backend's queue, waited on as the library's callers do.
class VorpaLine {
public:
    VorpaLine()
        : queue("bench", false)
    {
        queue.Create();
        queue.ListenTo(&nothing);
    }

    void Push(int type)
    {
        VorpaEvent e;
        e.type = type;
        queue.PushEvent(e, NOT_A_THREAD);
    }
    int Wait() { return queue.WaitForEvent(NOT_A_THREAD).type; }

protected:
    VorpaEventSource nothing;
    Allegro5EventHandler queue;
};

// The same queue fed as a device feeds it: a native event, converted and
// pushed by the queue's own event thread, a third thread on the way.
class NativeFedVorpaLine : public VorpaLine {
public:
    NativeFedVorpaLine()
    {
        al_init_user_event_source(&native);
        al_register_event_source(queue.AllegroQueue(), &native);
    }
    ~NativeFedVorpaLine() { al_destroy_user_event_source(&native); }
    NativeFedVorpaLine(const NativeFedVorpaLine&) = delete;
    NativeFedVorpaLine& operator=(const NativeFedVorpaLine&) = delete;

    void Push(int type)
    {
        ALLEGRO_EVENT e{};
        e.user.type = static_cast<ALLEGRO_EVENT_TYPE>(type);
        al_emit_user_event(&native, &e, nullptr);
    }

private:
    ALLEGRO_EVENT_SOURCE native{};
};

template <class Line>
void RoundTrip(benchmark::State& state)
{
    if (!StartAllegro()) {
        state.SkipWithError("Allegro did not start");
        return;
    }
    Line ping;
    Line pong;
    std::thread echo([&] {
        while (ping.Wait() == kPing) {
            pong.Push(kPing);
        }
    });
    for (auto _ : state) {
        ping.Push(kPing);
        benchmark::DoNotOptimize(pong.Wait());
    }
    ping.Push(kQuit);
    echo.join();
}

void BM_RoundTrip_RawAllegroQueue(benchmark::State& state)
{
    RoundTrip<RawLine>(state);
}
BENCHMARK(BM_RoundTrip_RawAllegroQueue)->UseRealTime();

void BM_RoundTrip_Allegro5EventHandler(benchmark::State& state)
{
    RoundTrip<VorpaLine>(state);
}
BENCHMARK(BM_RoundTrip_Allegro5EventHandler)->UseRealTime();

void BM_RoundTrip_Allegro5EventHandler_NativeFed(benchmark::State& state)
{
    RoundTrip<NativeFedVorpaLine>(state);
}
BENCHMARK(BM_RoundTrip_Allegro5EventHandler_NativeFed)->UseRealTime();

} // namespace
