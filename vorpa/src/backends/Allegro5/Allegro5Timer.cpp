/*
 * Runs an Allegro timer on its own worker thread, which reads ticks and requests from one queue.
 * The owner sends a request (create, start, stop, close) on worker_channel and blocks on
 * reply_channel until the worker sends the same value back. Each tick counted by the worker goes
 * to Tick and wakes the threads blocked in WaitForTick through tick_guard and tick_counted. Start
 * and Stop do nothing until Create has a running worker. Destroy closes the worker, ends all waits
 * and waits for waiters to leave before it frees the thread, the channels and the timer.
 */
#include "Vorpa/backends/Allegro5/Allegro5Timer.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/StringWork.hpp"

Allegro5Timer::Allegro5Timer(std::string objname)
    : VorpaTimer("Allegro5Timer", std::move(objname))
{
}

Allegro5Timer::~Allegro5Timer()
{
    Allegro5Timer::Destroy();
}

bool Allegro5Timer::Create(double seconds_per_tick)
{
    // A zero or negative period is refused before Destroy runs, so a timer that already exists is
    // left as it was.
    VORPA_REQUIRE_OR(seconds_per_tick > 0.0, false);
    Destroy();
    VorpaInfo() << StringPrintF("Allegro5Timer::Create this=%p", static_cast<void*>(this)) << std::endl;
    if (MakeNativeParts(seconds_per_tick)) {
        return true;
    }
    LogCreateFailure();
    Destroy();
    return false;
}

bool Allegro5Timer::MakeNativeParts(double seconds_per_tick)
{
    // All four parts are made before any check, so LogCreateFailure can report each one that is
    // missing, and Destroy frees whichever ones exist.
    timer = al_create_timer(seconds_per_tick);
    const bool reply_open = reply_channel.Open();
    const bool worker_open = worker_channel.Open();
    ethread = std::make_unique<Allegro5Thread>("Nemo");
    if (!timer || !reply_open || !worker_open) {
        return false;
    }
    spt = seconds_per_tick;
    // Both counters start from the timer's own count, so the first WaitForTick compares against
    // it.
    previous_ticks = current_ticks = static_cast<std::uint64_t>(al_get_timer_count(timer));
    // Ticks join the request queue, so the worker handles ticks and requests one at a time, in the
    // order they arrive.
    al_register_event_source(worker_channel.Queue(), al_get_timer_event_source(timer));
    if (!ethread->Create(TimerProcess, this)) {
        return false;
    }
    ethread->SetStopMessage(&worker_channel, VORPA_MESSAGE_CLOSE_TIMER);
    ethread->Start();
    // This round trip means the worker is reading its queue before Create returns true.
    SendTimerProcessMessage(VORPA_MESSAGE_CREATE_TIMER);
    WaitForAcknowledgement(VORPA_MESSAGE_CREATE_TIMER);
    return true;
}

void Allegro5Timer::LogCreateFailure()
{
    const char* const failed = "Allegro5Timer::Create - Could not create an Allegro 5 Timer - ";
    if (!reply_channel.IsOpen()) {
        VorpaError() << failed << "Couldn't create timer_queue." << std::endl;
    }
    if (!worker_channel.IsOpen()) {
        VorpaError() << failed << "Couldn't create process_queue." << std::endl;
    }
    if (!timer) {
        VorpaError() << failed << "Couldn't create an ALLEGRO_TIMER." << std::endl;
    }
    // With the timer and both channels present, only the thread can have failed.
    if (timer && reply_channel.IsOpen() && worker_channel.IsOpen()) {
        VorpaError() << "Allegro5Timer::Create - ethread is not valid." << std::endl;
    }
}

// The worker goes before the channel it reads; Close has ended it already
// unless it never ran.
void Allegro5Timer::Destroy()
{
    VorpaInfo() << StringPrintF("Allegro5Timer::Destroy this=%p", static_cast<void*>(this)) << std::endl;
    StopBroadcasting();
    Close();
    EndWaits();
    AwaitWaitersGone();
    ethread.reset();
    reply_channel.Close();
    worker_channel.Close();
    if (timer) {
        al_destroy_timer(timer);
        timer = nullptr;
    }
    spt = 0.0;
}

void Allegro5Timer::SendTimerProcessMessage(int message)
{
    worker_channel.Send(message);
}

// Anything else taken meanwhile (the reply to a stop request sent when the
// worker was asked to stop) is dropped.
void Allegro5Timer::WaitForAcknowledgement(int message)
{
    while (reply_channel.WaitForMessage() != message) {
    }
}

// Only a running worker answers: without one the request would wait for good.
bool Allegro5Timer::Exchange(int message)
{
    if (!ethread || !ethread->Running()) {
        VorpaWarn() << StringPrintF("Allegro5Timer : message %d ignored, the worker does not run; Create starts it.",
                                    message)
                    << std::endl;
        return false;
    }
    SendTimerProcessMessage(message);
    WaitForAcknowledgement(message);
    return true;
}

void Allegro5Timer::Start()
{
    if (Exchange(VORPA_MESSAGE_START_TIMER)) {
        running = true;
    }
}

void Allegro5Timer::Stop()
{
    if (Exchange(VORPA_MESSAGE_STOP_TIMER)) {
        EndWaits();
    }
}

void Allegro5Timer::Close()
{
    if (!ethread || !ethread->Running()) {
        return;
    }
    SendTimerProcessMessage(VORPA_MESSAGE_CLOSE_TIMER);
    WaitForAcknowledgement(VORPA_MESSAGE_CLOSE_TIMER);
    // The worker's result is its tick count carried as a pointer. After three ticks TimerProcess
    // returns 3, and closed_tick_count becomes 3.
    closed_tick_count = reinterpret_cast<std::intptr_t>(ethread->FinishThread());
    // No more ticks will come after close, so any waiter left is released.
    EndWaits();
}

// A timer that does not run has no next tick: nothing to wait for.
bool Allegro5Timer::WaitForTick(VorpaThread*)
{
    std::unique_lock<std::mutex> lock(tick_guard);
    if (!running) {
        return false;
    }
    // A waiter records both counters. A tick changes current_ticks and EndWaits changes wait_ends,
    // so either one ends the wait. With seen at 5, a tick to 6 returns true, while a Stop returns
    // false.
    const std::uint64_t seen = current_ticks;
    const std::uint64_t ends_seen = wait_ends;
    ++waiters;
    tick_counted.wait(lock, [&] { return current_ticks != seen || wait_ends != ends_seen; });
    --waiters;
    const bool ticked = current_ticks != seen;
    if (waiters == 0) {
        tick_counted.notify_all(); // Destroy may be waiting for the last one
    }
    return ticked;
}

// Under the guard, so a waiter either sees the timer stopped or is woken.
void Allegro5Timer::EndWaits()
{
    {
        std::lock_guard<std::mutex> lock(tick_guard);
        running = false;
        ++wait_ends;
    }
    tick_counted.notify_all();
}

int Allegro5Timer::Waiters()
{
    std::lock_guard<std::mutex> lock(tick_guard);
    return waiters;
}

void Allegro5Timer::AwaitWaitersGone()
{
    std::unique_lock<std::mutex> lock(tick_guard);
    tick_counted.wait(lock, [this] { return waiters == 0; });
}

void Allegro5Timer::CountTick(const ALLEGRO_EVENT& tick, VorpaThread* worker)
{
    Tick(tick.any.timestamp, worker);
    {
        // The empty locked block makes the notify come after any waiter has checked its condition
        // under the guard, so a waiter cannot miss the wake-up between its check and its wait.
        std::lock_guard<std::mutex> lock(tick_guard);
    }
    tick_counted.notify_all();
}

void* Allegro5Timer::Source()
{
    return timer ? al_get_timer_event_source(timer) : nullptr;
}

void Allegro5Timer::RefreshTimer(VorpaThread*)
{
    if (!timer || !reply_channel.IsOpen()) {
        return;
    }
    al_flush_event_queue(reply_channel.Queue());
}

bool Allegro5Timer::Valid()
{
    return timer && reply_channel.IsOpen() && worker_channel.IsOpen() && ethread && ethread->Valid();
}

long long Allegro5Timer::Count()
{
    // A value of -1 means there is no Allegro timer.
    return timer ? static_cast<long long>(al_get_timer_count(timer)) : -1;
}

void Allegro5Timer::RegisterTimerInput(VorpaEventHandler* queue)
{
    if (queue) {
        queue->ListenTo(this);
    }
}

void* TimerProcess(VorpaThread* thread, void* data)
{
    auto* vorpa_a5_timer = static_cast<Allegro5Timer*>(data);
    VORPA_ASSERT(vorpa_a5_timer);
    ALLEGRO_TIMER* const timer = vorpa_a5_timer->AllegroTimer();
    Allegro5MessageChannel& requests = vorpa_a5_timer->worker_channel;
    Allegro5MessageChannel& replies = vorpa_a5_timer->reply_channel;
    VORPA_ASSERT(timer);
    VORPA_ASSERT(requests.IsOpen());
    void* const tick_source = al_get_timer_event_source(timer);

    std::intptr_t ticks = 0;
    bool close = false;
    // The loop ends on a close request or on the stop flag set by SignalToStop. The stop message
    // set by MakeNativeParts also wakes the blocked WaitForEvent.
    while (!thread->ShouldStop() && !close) {
        const ALLEGRO_EVENT event = requests.WaitForEvent();
        // Only ticks from this timer are counted. Other events that are not messages are dropped.
        if (event.type == ALLEGRO_EVENT_TIMER && event.any.source == tick_source) {
            ++ticks;
            vorpa_a5_timer->CountTick(event, thread);
        } else if (requests.IsMessage(event)) {
            switch (event.user.data1) {
            case VORPA_MESSAGE_CREATE_TIMER: break;
            case VORPA_MESSAGE_START_TIMER: al_start_timer(timer); break;
            case VORPA_MESSAGE_STOP_TIMER: al_stop_timer(timer); break;
            case VORPA_MESSAGE_CLOSE_TIMER: close = true; break;
            // An unknown request fails the assertion but is still sent back below.
            default: VORPA_ASSERT(0); break;
            }
            // Each request, close included, is sent back before the loop can end, so the owner's
            // WaitForAcknowledgement returns.
            replies.Send(event.user.data1);
        }
    }
    return reinterpret_cast<void*>(ticks);
}
