#include "Vorpa/EventQueue.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/Threads.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// ----------------------------------------------------------------- wiring

// Who listens to whom, and which calls into listeners are in progress, for
// every source and listener of the process under one lock. One lock, because
// a leaving listener must see the calls of every thread and what each of
// those threads waits for: two threads that would wait for each other's calls
// find out here, and one of them does not wait.
class VorpaEventWiring {
public:
    class Emission;
    class Call;

    static VorpaEventWiring& Get()
    {
        // Never destroyed: sources and listeners with static storage may go
        // after it at exit.
        static VorpaEventWiring* const wiring = new VorpaEventWiring;
        return *wiring;
    }

    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(guard); }

    // With the lock held: takes l off s, then waits for the calls from s into
    // l that were in progress, except those this thread's return is needed
    // for.
    void Leave(VorpaEventSource* s, VorpaEventListener* l, std::unique_lock<std::mutex>& lock);
    // With the lock held: takes l off every source, then waits as Leave does
    // for every call into l, whichever source made it. A source that has
    // already taken l off its list (a queue on its way out) may still have a
    // call into l running.
    void LeaveForGood(VorpaEventListener* l, std::unique_lock<std::mutex>& lock);
    // With the lock held: the emissions of s in progress call no one more.
    void EndEmissions(const VorpaEventSource* s);

private:
    struct CallRecord {
        std::uint64_t id;
        const VorpaEventSource* source;
        const VorpaEventListener* listener;
        std::thread::id thread;
        // Set when the source stops broadcasting while the call runs: the
        // emission that made it calls no one more.
        bool source_stopped;
    };
    // A thread waiting in Leave, with the calls it waits for.
    struct Wait {
        std::thread::id thread;
        std::vector<std::uint64_t> calls;
    };

    VorpaEventWiring() = default;

    template <class Into>
    void AwaitCalls(Into into, std::unique_lock<std::mutex>& lock);
    const CallRecord* FindCall(std::uint64_t id) const;
    bool InProgress(const std::vector<std::uint64_t>& ids) const;
    // Whether thread `from` waits, directly or through other waiting threads,
    // for a call on thread `to`; a thread reaches itself.
    bool Reaches(std::thread::id from, std::thread::id to) const;

    std::mutex guard;
    std::condition_variable call_ended;
    std::uint64_t last_call_id = 0;
    std::vector<CallRecord> calls;
    std::vector<const Wait*> waits;
};

// One EmitEvent, made and ended with the lock held: the listeners when it
// began, and whether its source has stopped broadcasting since, so that a
// source destroyed by one of its listeners is not touched again by the
// emission that called it.
class VorpaEventWiring::Emission {
public:
    Emission(VorpaEventSource& s, VorpaEventWiring& w) : source(s), wiring(w), listeners(s.listeners) {}
    Emission(const Emission&) = delete;
    Emission& operator=(const Emission&) = delete;

    const std::vector<VorpaEventListener*>& Listeners() const { return listeners; }

private:
    friend class VorpaEventWiring;

    VorpaEventSource& source;
    VorpaEventWiring& wiring;
    bool ended = false;
    const std::vector<VorpaEventListener*> listeners;
};

// One call of a listener, recorded from the check that it is still subscribed
// until it returns (or throws). Made with the lock held, it lets the lock go
// for the call and takes it back when the call is over, so that one emission
// takes the lock once per listener. The record names the source and the
// listener but never touches either: both may be gone when the call returns.
class VorpaEventWiring::Call {
public:
    Call(Emission& e, VorpaEventListener* l, std::unique_lock<std::mutex>& held)
        : emission(e), wiring(e.wiring), lock(held)
    {
        VorpaEventSource& s = emission.source;
        if (emission.ended || s.FindListener(l) == s.listeners.end()) {
            return;
        }
        id = ++wiring.last_call_id;
        wiring.calls.push_back({id, &s, l, std::this_thread::get_id(), false});
        lock.unlock();
    }
    ~Call()
    {
        if (!Started()) {
            return;
        }
        lock.lock();
        const auto it = std::find_if(wiring.calls.begin(), wiring.calls.end(),
                                     [this](const CallRecord& c) { return c.id == id; });
        emission.ended = emission.ended || it->source_stopped;
        wiring.calls.erase(it);
        if (!wiring.waits.empty()) {
            wiring.call_ended.notify_all();
        }
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    bool Started() const { return id != 0; }

private:
    Emission& emission;
    VorpaEventWiring& wiring;
    std::unique_lock<std::mutex>& lock;
    std::uint64_t id = 0;
};

void VorpaEventWiring::Leave(VorpaEventSource* s, VorpaEventListener* l, std::unique_lock<std::mutex>& lock)
{
    const auto it = l->FindSource(s);
    if (it != l->sources.end()) {
        l->sources.erase(it);
    }
    s->UnsubscribeListener(l);
    // Also when s had let l go already: a source that stops broadcasting takes
    // its listeners off before it waits for its calls into them.
    AwaitCalls([s, l](const CallRecord& c) { return c.source == s && c.listener == l; }, lock);
}

void VorpaEventWiring::LeaveForGood(VorpaEventListener* l, std::unique_lock<std::mutex>& lock)
{
    for (VorpaEventSource* s : l->sources) {
        s->UnsubscribeListener(l);
    }
    l->sources.clear();
    AwaitCalls([l](const CallRecord& c) { return c.listener == l; }, lock);
}

// Waits for the calls in progress that match, except those whose thread waits,
// directly or through others, for this one: that wait would never end.
template <class Into>
void VorpaEventWiring::AwaitCalls(Into into, std::unique_lock<std::mutex>& lock)
{
    Wait wait{std::this_thread::get_id(), {}};
    for (const CallRecord& c : calls) {
        if (into(c) && !Reaches(c.thread, wait.thread)) {
            wait.calls.push_back(c.id);
        }
    }
    if (wait.calls.empty()) {
        return;
    }
    waits.push_back(&wait);
    call_ended.wait(lock, [&] { return !InProgress(wait.calls); });
    waits.erase(std::find(waits.begin(), waits.end(), &wait));
}

void VorpaEventWiring::EndEmissions(const VorpaEventSource* s)
{
    // With the lock held, every emission under way is inside a call.
    for (CallRecord& c : calls) {
        if (c.source == s) {
            c.source_stopped = true;
        }
    }
}

const VorpaEventWiring::CallRecord* VorpaEventWiring::FindCall(std::uint64_t id) const
{
    const auto it = std::find_if(calls.begin(), calls.end(), [id](const CallRecord& c) { return c.id == id; });
    return it == calls.end() ? nullptr : &*it;
}

bool VorpaEventWiring::InProgress(const std::vector<std::uint64_t>& ids) const
{
    return std::any_of(ids.begin(), ids.end(), [this](std::uint64_t id) { return FindCall(id) != nullptr; });
}

bool VorpaEventWiring::Reaches(std::thread::id from, std::thread::id to) const
{
    std::vector<std::thread::id> pending{from};
    std::vector<std::thread::id> seen;
    while (!pending.empty()) {
        const std::thread::id t = pending.back();
        pending.pop_back();
        if (t == to) {
            return true;
        }
        if (std::find(seen.begin(), seen.end(), t) != seen.end()) {
            continue;
        }
        seen.push_back(t);
        for (const Wait* w : waits) {
            if (w->thread != t) {
                continue;
            }
            for (std::uint64_t id : w->calls) {
                if (const CallRecord* c = FindCall(id)) {
                    pending.push_back(c->thread);
                }
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------- sources

VorpaEventSource::~VorpaEventSource()
{
    StopBroadcasting();
}

void VorpaEventSource::EmitEvent(VorpaEvent e, VorpaThread* thread)
{
    VorpaEventWiring& wiring = VorpaEventWiring::Get();
    auto lock = wiring.Lock();
    if (listeners.empty()) {
        return;
    }
    VorpaEventWiring::Emission emission(*this, wiring);
    for (VorpaEventListener* l : emission.Listeners()) {
        const VorpaEventWiring::Call call(emission, l, lock);
        if (call.Started()) {
            l->RespondToEvent(e, thread);
        }
    }
}

bool VorpaEventSource::HasListeners() const
{
    const auto hold = VorpaEventWiring::Get().Lock();
    return !listeners.empty();
}

std::vector<VorpaEventListener*> VorpaEventSource::Listeners() const
{
    const auto hold = VorpaEventWiring::Get().Lock();
    return listeners;
}

void VorpaEventSource::SubscribeListener(VorpaEventListener* l)
{
    if (l && FindListener(l) == listeners.end()) {
        listeners.push_back(l);
    }
}

void VorpaEventSource::UnsubscribeListener(VorpaEventListener* l)
{
    const auto it = FindListener(l);
    if (it != listeners.end()) {
        listeners.erase(it);
    }
}

// The listeners leave one by one under the wiring's lock, newest first: one
// still on the list is alive, whatever other threads destroy meanwhile. An
// emission still under way then calls no one more, not even a listener that
// has come back meanwhile: the source may be on its way out.
void VorpaEventSource::StopBroadcasting()
{
    VorpaEventWiring& wiring = VorpaEventWiring::Get();
    auto lock = wiring.Lock();
    while (!listeners.empty()) {
        wiring.Leave(this, listeners.back(), lock);
    }
    wiring.EndEmissions(this);
}

std::vector<VorpaEventListener*>::iterator VorpaEventSource::FindListener(VorpaEventListener* l)
{
    return std::find(listeners.begin(), listeners.end(), l);
}

// -------------------------------------------------------------- listeners

VorpaEventListener::~VorpaEventListener()
{
    StopListening();
}

void VorpaEventListener::ListenTo(VorpaEventSource* s)
{
    if (!s) {
        return;
    }
    const auto hold = VorpaEventWiring::Get().Lock();
    if (FindSource(s) == sources.end()) {
        sources.push_back(s);
        s->SubscribeListener(this);
    }
}

void VorpaEventListener::StopListeningTo(VorpaEventSource* s)
{
    if (!s) {
        return;
    }
    VorpaEventWiring& wiring = VorpaEventWiring::Get();
    auto hold = wiring.Lock();
    wiring.Leave(s, this, hold);
}

bool VorpaEventListener::HasSources() const
{
    const auto hold = VorpaEventWiring::Get().Lock();
    return !sources.empty();
}

// A source still on the list is alive: all leave under the one lock.
void VorpaEventListener::StopListening()
{
    VorpaEventWiring& wiring = VorpaEventWiring::Get();
    auto lock = wiring.Lock();
    wiring.LeaveForGood(this, lock);
}

std::vector<VorpaEventSource*>::iterator VorpaEventListener::FindSource(VorpaEventSource* s)
{
    return std::find(sources.begin(), sources.end(), s);
}

// ------------------------------------------------------------------ queue

VorpaEventHandler::VorpaEventHandler(std::string objclass, std::string objname, bool delay_emitted_events)
    : VorpaObject(std::move(objclass), std::move(objname), true), emitter_delay(delay_emitted_events)
{
}

VorpaEventHandler::~VorpaEventHandler() = default;

void VorpaEventHandler::StopHandlingEvents()
{
    StopBroadcasting();
    StopListening();
}

// Adding under the condition's shared mutex, which a waiter holds from its
// empty test until it waits, keeps the signal from falling between.
void VorpaEventHandler::Enqueue(VorpaEvent e, bool at_front, VorpaThread* thread)
{
    const VorpaConditionLock waiters(cond_var);
    {
        VorpaMutexLock hold(thread, mutex, VORPA__FUNC);
        if (at_front) {
            queue.push_front(e);
        } else {
            queue.push_back(e);
        }
    }
    if (cond_var) {
        cond_var->SignalCondition();
    }
}

void VorpaEventHandler::RespondToEvent(VorpaEvent e, VorpaThread* thread)
{
    VORPA_ASSERT(mutex);
    Enqueue(e, false, thread);
    if (!emitter_delay) {
        EmitEvent(e, thread);
    }
}

void VorpaEventHandler::PushEvent(VorpaEvent e, VorpaThread* thread)
{
    RespondToEvent(e, thread);
}

void VorpaEventHandler::InsertEventFront(VorpaEvent e, VorpaThread* thread)
{
    VORPA_ASSERT(mutex);
    Enqueue(e, true, thread);
}

void VorpaEventHandler::ListenTo(VorpaEventSource* s, VorpaThread*)
{
    VorpaEventListener::ListenTo(s);
}

void VorpaEventHandler::StopListeningTo(VorpaEventSource* s, VorpaThread*)
{
    VorpaEventListener::StopListeningTo(s);
}

void VorpaEventHandler::Clear(VorpaThread* thread)
{
    VORPA_ASSERT(mutex);
    VorpaMutexLock hold(thread, mutex, VORPA__FUNC);
    queue.clear();
}

bool VorpaEventHandler::HasEvent(VorpaThread* thread)
{
    VORPA_ASSERT(Valid());
    VorpaMutexLock hold(thread, mutex, VORPA__FUNC);
    return !queue.empty();
}

VorpaEvent VorpaEventHandler::PeekNextEvent(VorpaThread* thread)
{
    VORPA_ASSERT(Valid());
    VorpaMutexLock hold(thread, mutex, VORPA__FUNC);
    return queue.empty() ? VorpaEvent() : queue.front();
}

VorpaEvent VorpaEventHandler::PopFront()
{
    if (queue.empty()) {
        return VorpaEvent();
    }
    const VorpaEvent e = queue.front();
    queue.pop_front();
    return e;
}

VorpaEvent VorpaEventHandler::EmitTaken(VorpaEvent e, VorpaThread* thread)
{
    if (emitter_delay) {
        EmitEvent(e, thread);
    }
    return e;
}

VorpaEvent VorpaEventHandler::TakeNextEvent(VorpaThread* thread)
{
    VORPA_ASSERT(Valid());
    VorpaMutexLock hold(thread, mutex, VORPA__FUNC);
    const VorpaEvent e = PopFront();
    hold.Unlock(); // listeners are never called under the queue's mutex
    return EmitTaken(e, thread);
}

template <class Match>
std::vector<VorpaEvent> VorpaEventHandler::RemoveMatching(Match match, VorpaThread* thread)
{
    std::vector<VorpaEvent> removed;
    VorpaMutexLock hold(thread, mutex, VORPA__FUNC);
    std::deque<VorpaEvent> kept;
    for (const VorpaEvent& e : queue) {
        if (match(e)) {
            removed.push_back(e);
        } else {
            kept.push_back(e);
        }
    }
    queue.swap(kept);
    return removed;
}

std::vector<VorpaEvent> VorpaEventHandler::FilterEvents(VORPA_EVENT_TYPE etype, VorpaThread* thread)
{
    return RemoveMatching([etype](const VorpaEvent& e) { return e.type == etype; }, thread);
}

std::vector<VorpaEvent> VorpaEventHandler::FilterEvents(VorpaEventSource* esrc, VorpaThread* thread)
{
    return RemoveMatching([esrc](const VorpaEvent& e) { return e.source == esrc; }, thread);
}

std::vector<VorpaEvent> VorpaEventHandler::FilterEvents(VORPA_EVENT_TYPE etype, VorpaEventSource* esrc,
                                                         VorpaThread* thread)
{
    return RemoveMatching([etype, esrc](const VorpaEvent& e) { return e.type == etype && e.source == esrc; },
                          thread);
}

bool VorpaEventHandler::TakeWhenReady(VorpaEvent& taken, VorpaThread* thread)
{
    VorpaMutexLock hold(thread, mutex, VORPA__FUNC);
    const bool ready = !queue.empty();
    if (ready) {
        taken = PopFront();
    }
    return ready;
}

// With a null timeout waits for good. Wake-ups that find the queue empty
// (another taker was faster, or a spurious one) go back to waiting.
VorpaEvent VorpaEventHandler::WaitUntil(const double* timeout, VorpaThread* thread)
{
    VORPA_ASSERT(Valid());
    VORPA_ASSERT(HasSources());
    VorpaEvent taken;
    if (!cond_var) {
        // Nothing could wake us: give what is there.
        return TakeWhenReady(taken, thread) ? EmitTaken(taken, thread) : VorpaEvent();
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    VorpaConditionLock waiting(cond_var);
    bool got = false;
    while (!(got = TakeWhenReady(taken, thread))) {
        if (!timeout) {
            cond_var->WaitForConditionLocked();
            continue;
        }
        const double remaining = *timeout - std::chrono::duration<double>(Clock::now() - start).count();
        if (remaining <= 0.0) {
            break;
        }
        cond_var->WaitForConditionUntilLocked(remaining);
    }
    waiting.Unlock(); // listeners are never called under a queue's locks
    return got ? EmitTaken(taken, thread) : VorpaEvent();
}

VorpaEvent VorpaEventHandler::WaitForEvent(VorpaThread* thread)
{
    return WaitUntil(nullptr, thread);
}

VorpaEvent VorpaEventHandler::WaitForEvent(double timeout, VorpaThread* thread)
{
    return WaitUntil(&timeout, thread);
}

VorpaEvent VorpaEventHandler::WaitForEvent(VORPA_EVENT_TYPE type, VorpaThread* thread)
{
    VorpaEvent e = WaitForEvent(thread);
    while (e.type != type) {
        e = WaitForEvent(thread);
    }
    return e;
}
