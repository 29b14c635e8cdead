#ifndef VORPA_EVENTQUEUE_HPP
#define VORPA_EVENTQUEUE_HPP

// Events move along subscriptions: a source hands every emitted event to its
// listeners, a listener keeps the sources it listens to, and the event queue
// is both. Subscription lists hold pointers they do not own; destroying either
// side removes it from the other. Once a listener has left a source, that
// source calls it no more on any thread, so it may be freed at once.
//
// Locks: a queue's mutex guards its event queue and both of its lists, and is
// never held while a listener is called. A queue that starts listening to
// another queue holds its own mutex while it takes the source's.

#include "Vorpa/Events.hpp"
#include "Vorpa/Mutexes.hpp"
#include "Vorpa/Object.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class VorpaEventListener;
class VorpaConditionVar;
class VorpaThread;

class VorpaEventSource {
public:
    VorpaEventSource() = default;
    VorpaEventSource(const VorpaEventSource&) = delete;
    VorpaEventSource& operator=(const VorpaEventSource&) = delete;
    virtual ~VorpaEventSource();

    // Calls every listener on the calling thread. The list is copied first,
    // so listeners may subscribe and unsubscribe meanwhile; one that has left
    // before its turn is not called.
    virtual void EmitEvent(VorpaEvent e, VorpaThread* thread);

    bool HasListeners() const;
    std::vector<VorpaEventListener*> Listeners() const;

protected:
    friend class VorpaEventListener;

    virtual void SubscribeListener(VorpaEventListener* l);
    virtual void UnsubscribeListener(VorpaEventListener* l);
    virtual void StopBroadcasting();

    // Both with the list guard held.
    std::vector<VorpaEventListener*>::iterator FindListener(VorpaEventListener* l);
    void AssertNoListeners() const;

    // Calls each of the given listeners that is still subscribed when its
    // turn comes, with no lock held.
    void Deliver(const std::vector<VorpaEventListener*>& to, VorpaEvent e, VorpaThread* thread);

private:
    class Delivery;

    // Returns once no other thread is inside l's RespondToEvent on behalf of
    // this source. The listener's own thread is not waited for: a listener
    // may leave, or be destroyed, from inside its notification.
    void AwaitDeliveriesTo(VorpaEventListener* l);

    // A leaf lock: held only while the list or the deliveries are read or
    // changed, never while a listener runs. Plain sources emit on their own
    // thread while others may subscribe.
    mutable std::mutex listeners_guard;
    std::vector<VorpaEventListener*> listeners;
    // The listeners being called now, each with the calling thread: a
    // listener that leaves waits for them, so that it may be freed after.
    std::vector<std::pair<VorpaEventListener*, std::thread::id>> deliveries;
    std::condition_variable delivery_ended;
};

class VorpaEventListener {
public:
    VorpaEventListener() = default;
    VorpaEventListener(const VorpaEventListener&) = delete;
    VorpaEventListener& operator=(const VorpaEventListener&) = delete;
    virtual ~VorpaEventListener();

    virtual void RespondToEvent(VorpaEvent e, VorpaThread* thread) = 0;
    virtual void ListenTo(VorpaEventSource* s);
    virtual void StopListeningTo(VorpaEventSource* s);

    bool HasSources() const { return !sources.empty(); }

protected:
    void StopListening();
    // Takes s off the list and this listener off s's; true when it was there.
    bool DropSource(VorpaEventSource* s);
    // After DropSource, without any lock of this listener held: waits until
    // s's deliveries to this listener on other threads have returned.
    void AwaitDeliveriesFrom(VorpaEventSource* s);

private:
    std::vector<VorpaEventSource*>::iterator FindSource(VorpaEventSource* s);

    std::vector<VorpaEventSource*> sources;
};

// The event queue. Its mutex and condition variable come from the backend's
// Create. An event that arrives before there is a mutex is a failed assertion
// in the debug configuration; the release configuration queues it unlocked.
class VorpaEventHandler : public VorpaObject, public VorpaEventListener, public VorpaEventSource {
public:
    VorpaEventHandler(std::string objclass, std::string objname, bool delay_emitted_events);
    ~VorpaEventHandler() override;

    virtual bool Create() = 0;
    virtual void Destroy() = 0;
    virtual bool Valid() = 0;

    void EmitEvent(VorpaEvent e, VorpaThread* thread) override;
    void RespondToEvent(VorpaEvent e, VorpaThread* thread) override;
    void ListenTo(VorpaEventSource* s) override;
    void StopListeningTo(VorpaEventSource* s) override;

    void ListenTo(VorpaEventSource* s, VorpaThread* t);
    void StopListeningTo(VorpaEventSource* s, VorpaThread* t);

    void PushEvent(VorpaEvent e, VorpaThread* thread);
    void InsertEventFront(VorpaEvent e, VorpaThread* thread);
    void Clear(VorpaThread* thread);

    bool HasEvent(VorpaThread* thread);
    VorpaEvent PeekNextEvent(VorpaThread* thread);
    VorpaEvent TakeNextEvent(VorpaThread* thread);

    std::vector<VorpaEvent> FilterEvents(VORPA_EVENT_TYPE etype, VorpaThread* thread);
    std::vector<VorpaEvent> FilterEvents(VorpaEventSource* esrc, VorpaThread* thread);
    std::vector<VorpaEvent> FilterEvents(VORPA_EVENT_TYPE etype, VorpaEventSource* esrc, VorpaThread* thread);

    VorpaEvent WaitForEvent(VorpaThread* thread);
    VorpaEvent WaitForEvent(double timeout, VorpaThread* thread);
    // Events of other types taken meanwhile are dropped.
    VorpaEvent WaitForEvent(VORPA_EVENT_TYPE type, VorpaThread* thread);

    bool DelaysEmission() const { return emitter_delay; }

protected:
    // Subscription changes arrive without the caller's identity; they are
    // locked untracked, so that they never pass for the feeding thread.
    void SubscribeListener(VorpaEventListener* l) override;
    void UnsubscribeListener(VorpaEventListener* l) override;
    void StopBroadcasting() override;

    void SetOurThread(VorpaThread* t) { our_thread = t; }
    void StopHandlingEvents();

    std::deque<VorpaEvent> queue;
    VorpaMutex* mutex = nullptr;
    VorpaConditionVar* cond_var = nullptr;
    bool emitter_delay;
    VorpaThread* our_thread = nullptr;

private:
    // Each with the queue mutex held.
    VorpaEvent PopFront();
    template <class Match>
    std::vector<VorpaEvent> RemoveMatching(Match match, VorpaThread* thread);

    VorpaEvent EmitTaken(VorpaEvent e, VorpaThread* thread);
    void Enqueue(VorpaEvent e, bool at_front, VorpaThread* thread);
    std::vector<VorpaEventListener*> LockedListeners(VorpaThread* thread);
    void AssertHasSources(VorpaThread* thread);
    bool TakeWhenReady(VorpaEvent& taken, VorpaThread* thread);
    VorpaEvent WaitUntil(const double* timeout, VorpaThread* thread);
};

#endif // VORPA_EVENTQUEUE_HPP
