#include "Vorpa/EventQueue.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/Threads.hpp"

#include <algorithm>
#include <chrono>

// ---------------------------------------------------------------- sources

VorpaEventSource::~VorpaEventSource()
{
    // Virtual calls from here reach this class's own, unlocked operations.
    VorpaEventSource::StopBroadcasting();
}

void VorpaEventSource::EmitEvent(VorpaEvent e, VorpaThread* thread)
{
    Deliver(Listeners(), e, thread);
}

// One call of a listener, counted from the check that it is still subscribed
// until it returns (or throws).
class VorpaEventSource::Delivery {
public:
    Delivery(VorpaEventSource& s, VorpaEventListener* l) : source(s), entry(l, std::this_thread::get_id())
    {
        std::lock_guard<std::mutex> hold(source.listeners_guard);
        started = source.FindListener(l) != source.listeners.end();
        if (started) {
            source.deliveries.push_back(entry);
        }
    }
    ~Delivery()
    {
        if (!started) {
            return;
        }
        std::lock_guard<std::mutex> hold(source.listeners_guard);
        source.deliveries.erase(std::find(source.deliveries.begin(), source.deliveries.end(), entry));
        source.delivery_ended.notify_all();
    }
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

    bool Started() const { return started; }

private:
    VorpaEventSource& source;
    const std::pair<VorpaEventListener*, std::thread::id> entry;
    bool started = false;
};

void VorpaEventSource::Deliver(const std::vector<VorpaEventListener*>& to, VorpaEvent e, VorpaThread* thread)
{
    for (VorpaEventListener* l : to) {
        const Delivery delivery(*this, l);
        if (delivery.Started()) {
            l->RespondToEvent(e, thread);
        }
    }
}

void VorpaEventSource::AwaitDeliveriesTo(VorpaEventListener* l)
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> hold(listeners_guard);
    delivery_ended.wait(hold, [&] {
        return std::none_of(deliveries.begin(), deliveries.end(),
                            [&](const auto& d) { return d.first == l && d.second != self; });
    });
}

bool VorpaEventSource::HasListeners() const
{
    std::lock_guard<std::mutex> hold(listeners_guard);
    return !listeners.empty();
}

std::vector<VorpaEventListener*> VorpaEventSource::Listeners() const
{
    std::lock_guard<std::mutex> hold(listeners_guard);
    return listeners;
}

void VorpaEventSource::SubscribeListener(VorpaEventListener* l)
{
    if (!l) {
        return;
    }
    std::lock_guard<std::mutex> hold(listeners_guard);
    if (FindListener(l) == listeners.end()) {
        listeners.push_back(l);
    }
}

void VorpaEventSource::UnsubscribeListener(VorpaEventListener* l)
{
    if (!l) {
        return;
    }
    std::lock_guard<std::mutex> hold(listeners_guard);
    const auto it = FindListener(l);
    if (it != listeners.end()) {
        listeners.erase(it);
    }
}

void VorpaEventSource::StopBroadcasting()
{
    const std::vector<VorpaEventListener*> copy = Listeners();
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
        (*it)->StopListeningTo(this);
    }
    AssertNoListeners();
}

std::vector<VorpaEventListener*>::iterator VorpaEventSource::FindListener(VorpaEventListener* l)
{
    return std::find(listeners.begin(), listeners.end(), l);
}

void VorpaEventSource::AssertNoListeners() const
{
    std::lock_guard<std::mutex> hold(listeners_guard);
    VORPA_ASSERT(listeners.size() == 0);
}

// -------------------------------------------------------------- listeners

VorpaEventListener::~VorpaEventListener()
{
    StopListening();
}

void VorpaEventListener::ListenTo(VorpaEventSource* s)
{
    if (s && FindSource(s) == sources.end()) {
        sources.push_back(s);
        s->SubscribeListener(this);
    }
}

void VorpaEventListener::StopListeningTo(VorpaEventSource* s)
{
    if (DropSource(s)) {
        AwaitDeliveriesFrom(s);
    }
}

bool VorpaEventListener::DropSource(VorpaEventSource* s)
{
    if (!s) {
        return false;
    }
    const auto it = FindSource(s);
    if (it == sources.end()) {
        return false;
    }
    sources.erase(it);
    s->UnsubscribeListener(this);
    return true;
}

void VorpaEventListener::AwaitDeliveriesFrom(VorpaEventSource* s)
{
    s->AwaitDeliveriesTo(this);
}

void VorpaEventListener::StopListening()
{
    const std::vector<VorpaEventSource*> copy = sources;
    for (VorpaEventSource* s : copy) {
        StopListeningTo(s);
    }
    VORPA_ASSERT(sources.size() == 0);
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

VorpaEventHandler::~VorpaEventHandler()
{
    // The base parts stop broadcasting and listening, unlocked, as they go.
    queue.clear();
}

void VorpaEventHandler::SubscribeListener(VorpaEventListener* l)
{
    VorpaMutexLock hold(NOT_A_THREAD, mutex, VORPA__FUNC);
    VorpaEventSource::SubscribeListener(l);
}

void VorpaEventHandler::UnsubscribeListener(VorpaEventListener* l)
{
    VorpaMutexLock hold(NOT_A_THREAD, mutex, VORPA__FUNC);
    VorpaEventSource::UnsubscribeListener(l);
}

std::vector<VorpaEventListener*> VorpaEventHandler::LockedListeners(VorpaThread* thread)
{
    VorpaMutexLock hold(thread, mutex, VORPA__FUNC);
    return Listeners();
}

void VorpaEventHandler::StopBroadcasting()
{
    const std::vector<VorpaEventListener*> copy = LockedListeners(NOT_A_THREAD);
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
        (*it)->StopListeningTo(this);
    }
    AssertNoListeners();
}

void VorpaEventHandler::StopHandlingEvents()
{
    StopBroadcasting();
    StopListening();
}

void VorpaEventHandler::EmitEvent(VorpaEvent e, VorpaThread* thread)
{
    Deliver(LockedListeners(thread), e, thread);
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
    if (!emitter_delay && HasListeners()) {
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

// Without the caller's identity (a source stops broadcasting on whatever
// thread destroys it) the lock is taken untracked, as for subscriptions.
void VorpaEventHandler::ListenTo(VorpaEventSource* s)
{
    ListenTo(s, NOT_A_THREAD);
}

void VorpaEventHandler::StopListeningTo(VorpaEventSource* s)
{
    StopListeningTo(s, NOT_A_THREAD);
}

void VorpaEventHandler::ListenTo(VorpaEventSource* s, VorpaThread* t)
{
    VorpaMutexLock hold(t, mutex, VORPA__FUNC);
    VorpaEventListener::ListenTo(s);
}

// The source may be delivering to this queue on another thread, which needs
// the queue's mutex to append: the wait comes after the mutex is released.
void VorpaEventHandler::StopListeningTo(VorpaEventSource* s, VorpaThread* t)
{
    VorpaMutexLock hold(t, mutex, VORPA__FUNC);
    const bool dropped = DropSource(s);
    hold.Unlock();
    if (dropped) {
        AwaitDeliveriesFrom(s);
    }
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

// Other threads may subscribe the queue meanwhile: the list is read under
// the queue's mutex.
void VorpaEventHandler::AssertHasSources(VorpaThread* thread)
{
    VorpaMutexLock hold(thread, mutex, VORPA__FUNC);
    VORPA_ASSERT(HasSources());
}

// With a null timeout waits for good. Wake-ups that find the queue empty
// (another taker was faster, or a spurious one) go back to waiting.
VorpaEvent VorpaEventHandler::WaitUntil(const double* timeout, VorpaThread* thread)
{
    VORPA_ASSERT(Valid());
    VORPA_DEBUG(AssertHasSources(thread));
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
