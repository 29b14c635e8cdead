#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5TIMER_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5TIMER_HPP

// The periodic timer on an ALLEGRO_TIMER. Its worker thread "Nemo" is the
// only reader of the worker channel, whose queue also reads the native
// ticks, and the only one to start and stop the native timer: the owner sends
// a numbered message on the worker channel and waits on the reply channel
// until the worker sends the same message back. Every native tick is counted
// by the worker through the core's Tick, which emits the timer event to the
// listeners on the worker thread.

#include "Vorpa/Timer.hpp"
#include "Vorpa/backends/Allegro5/Allegro5MessageChannel.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Threads.hpp"

#include <allegro5/allegro.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

enum VORPA_TIMER_MESSAGE_TYPE {
    VORPA_MESSAGE_CREATE_TIMER = 0,
    VORPA_MESSAGE_START_TIMER = 1,
    VORPA_MESSAGE_STOP_TIMER = 2,
    VORPA_MESSAGE_CLOSE_TIMER = 3
};

class Allegro5Timer : public VorpaTimer {
public:
    explicit Allegro5Timer(std::string objname);
    ~Allegro5Timer() override;

    // Builds the native timer, both queues and the worker, and returns once
    // the worker answers; the native timer does not tick yet.
    bool Create(double seconds_per_tick) override;
    void Destroy() override;
    // Each returns once the worker has acted on the message.
    void Start() override;
    void Stop() override;
    // Ends the worker; its result is the number of ticks it handled.
    void Close() override;
    // Returns after the next tick the worker counts, or once Stop, Close or
    // Destroy end the wait (false). Any thread may wait.
    bool WaitForTick(VorpaThread* thread) override;
    void* Source() override;
    void RefreshTimer(VorpaThread* thread) override;
    bool Valid() override;
    void RegisterTimerInput(VorpaEventHandler* queue) override;

    long long Count();

    // What the worker's last Close returned; -1 before any.
    std::intptr_t ClosedTickCount() const { return closed_tick_count; }
    // Threads inside WaitForTick now.
    int Waiters();

protected:
    ALLEGRO_TIMER* AllegroTimer() const { return timer; }

private:
    friend void* TimerProcess(VorpaThread* thread, void* data);

    void SendTimerProcessMessage(int message);
    void WaitForAcknowledgement(int message);
    // Sends the message and waits for its answer, when the worker runs.
    bool Exchange(int message);
    bool MakeNativeParts(double seconds_per_tick);
    void LogCreateFailure();
    // On the worker.
    void CountTick(const ALLEGRO_EVENT& tick, VorpaThread* worker);
    // The timer no longer runs: every waiter returns.
    void EndWaits();
    void AwaitWaitersGone();

    ALLEGRO_TIMER* timer = nullptr;
    // The worker's acknowledgements, for the owner.
    Allegro5MessageChannel reply_channel;
    // The owner's messages and the native ticks, for the worker.
    Allegro5MessageChannel worker_channel;
    std::unique_ptr<Allegro5Thread> ethread;

    std::intptr_t closed_tick_count = -1;

    // WaitForTick's wake-up: the worker counts a tick, then signals; Stop,
    // Close and Destroy move wait_ends on. Destroy returns only once no
    // thread waits, so the destructor never frees the two under a waiter.
    std::mutex tick_guard;
    std::condition_variable tick_counted;
    std::uint64_t wait_ends = 0;
    int waiters = 0;
};

void* TimerProcess(VorpaThread* thread, void* data);

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5TIMER_HPP
