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
    al_init_user_event_source(&timer_event_source);
    al_init_user_event_source(&process_event_source);
    sources_ready = true;
    timer = al_create_timer(seconds_per_tick);
    timer_queue = al_create_event_queue();
    process_queue = al_create_event_queue();
    ethread = std::make_unique<Allegro5Thread>("Nemo");
    if (!timer || !timer_queue || !process_queue) {
        return false;
    }
    spt = seconds_per_tick;
    previous_ticks = current_ticks = static_cast<std::uint64_t>(al_get_timer_count(timer));
    al_register_event_source(process_queue, al_get_timer_event_source(timer));
    al_register_event_source(process_queue, &timer_event_source);
    al_register_event_source(timer_queue, &process_event_source);
    if (!ethread->Create(TimerProcess, this)) {
        return false;
    }
    ethread->SetStopMessage(&timer_event_source, VORPA_MESSAGE_CLOSE_TIMER);
    ethread->Start();
    SendTimerProcessMessage(VORPA_MESSAGE_CREATE_TIMER);
    WaitForAcknowledgement(VORPA_MESSAGE_CREATE_TIMER);
    return true;
}

void Allegro5Timer::LogCreateFailure()
{
    const char* const failed = "Allegro5Timer::Create - Could not create an Allegro 5 Timer - ";
    if (!timer_queue) {
        VorpaError() << failed << "Couldn't create timer_queue." << std::endl;
    }
    if (!process_queue) {
        VorpaError() << failed << "Couldn't create process_queue." << std::endl;
    }
    if (!timer) {
        VorpaError() << failed << "Couldn't create an ALLEGRO_TIMER." << std::endl;
    }
    if (timer && timer_queue && process_queue) {
        VorpaError() << "Allegro5Timer::Create - ethread is not valid." << std::endl;
    }
}

// The worker goes before the queues it reads; Close has ended it already
// unless it never ran.
void Allegro5Timer::Destroy()
{
    VorpaInfo() << StringPrintF("Allegro5Timer::Destroy this=%p", static_cast<void*>(this)) << std::endl;
    StopBroadcasting();
    Close();
    EndWaits();
    AwaitWaitersGone();
    ethread.reset();
    if (timer_queue) {
        al_destroy_event_queue(timer_queue);
        timer_queue = nullptr;
    }
    if (process_queue) {
        al_destroy_event_queue(process_queue);
        process_queue = nullptr;
    }
    if (sources_ready) {
        al_destroy_user_event_source(&process_event_source);
        al_destroy_user_event_source(&timer_event_source);
        sources_ready = false;
    }
    if (timer) {
        al_destroy_timer(timer);
        timer = nullptr;
    }
    spt = 0.0;
}

void Allegro5Timer::SendTimerProcessMessage(int message)
{
    EmitBackendMessage(&timer_event_source, message);
}

// Anything else taken meanwhile (the reply to a stop request sent when the
// worker was asked to stop) is dropped.
void Allegro5Timer::WaitForAcknowledgement(int message)
{
    ALLEGRO_EVENT reply{};
    do {
        al_wait_for_event(timer_queue, &reply);
    } while (reply.type != VORPA_EVENT_USER_START || reply.user.data1 != message);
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
    closed_tick_count = reinterpret_cast<std::intptr_t>(ethread->FinishThread());
    EndWaits();
}

// A timer that does not run has no next tick: nothing to wait for.
bool Allegro5Timer::WaitForTick(VorpaThread*)
{
    std::unique_lock<std::mutex> lock(tick_guard);
    if (!running) {
        return false;
    }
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
    if (!timer || !timer_queue) {
        return;
    }
    ALLEGRO_EVENT stale;
    while (al_get_next_event(timer_queue, &stale)) {
    }
}

bool Allegro5Timer::Valid()
{
    return timer && timer_queue && process_queue && ethread && ethread->Valid();
}

long long Allegro5Timer::Count()
{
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
    ALLEGRO_EVENT_QUEUE* const queue = vorpa_a5_timer->AllegroEventQueue();
    ALLEGRO_EVENT_SOURCE* const event_source = vorpa_a5_timer->AllegroEventSource();
    VORPA_ASSERT(timer);
    VORPA_ASSERT(queue);
    VORPA_ASSERT(event_source);
    void* const tick_source = al_get_timer_event_source(timer);

    std::intptr_t ticks = 0;
    bool close = false;
    while (!thread->ShouldStop() && !close) {
        ALLEGRO_EVENT event;
        al_wait_for_event(queue, &event);
        if (event.type == ALLEGRO_EVENT_TIMER && event.any.source == tick_source) {
            ++ticks;
            vorpa_a5_timer->CountTick(event, thread);
        } else if (event.type == VORPA_EVENT_USER_START) {
            switch (event.user.data1) {
            case VORPA_MESSAGE_CREATE_TIMER: break;
            case VORPA_MESSAGE_START_TIMER: al_start_timer(timer); break;
            case VORPA_MESSAGE_STOP_TIMER: al_stop_timer(timer); break;
            case VORPA_MESSAGE_CLOSE_TIMER: close = true; break;
            default: VORPA_ASSERT(0); break;
            }
            al_emit_user_event(event_source, &event, nullptr);
        }
    }
    return reinterpret_cast<void*>(ticks);
}
