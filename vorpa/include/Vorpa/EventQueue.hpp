#ifndef VORPA_EVENTQUEUE_HPP
#define VORPA_EVENTQUEUE_HPP

// Events move along subscriptions: a source hands every emitted event to its
// listeners, a listener keeps the sources it listens to, and the event queue
// is both. Subscription lists hold pointers they do not own; destroying either
// side removes it from the other.
//
// What a program may rely on:
// - A listener that leaves a source (StopListeningTo, StopListening, or the
//   destruction of either side) returns only once that source's calls into it
//   on other threads have returned, and the source calls it no more: it may be
//   freed at once. The one call not waited for is a call that the leaving is
//   itself inside of: the listener's own notification on this thread, or one
//   on another thread that is waiting, directly or through others, for this
//   thread to return. Waiting for that call would wait for ever.
// - The wait holds also when the source has already let the listener go (a
//   source that stops broadcasting, or a queue being destroyed, takes its
//   listeners off before it waits for its calls into them), and a listener
//   that stops listening altogether (StopListening, or its destruction) waits
//   so for every call into it, whichever source made it.
// - A source, queue or listener may be destroyed from inside a notification
//   that it makes or hears, on a thread it does not own: the emission touches
//   it no more. (A queue whose WaitForEvent for a type goes on waiting after
//   it emitted is the exception: that is a call into the queue.) An object
//   that emits on a thread of its own, as the backend's queues, timers and
//   windows do, cannot be destroyed from that thread: destroying it waits for
//   the thread.
// - A subclass of VorpaEventListener stops listening first thing in its own
//   destructor (StopListening; a queue stops handling events, and one with a
//   feeding thread of its own also stops that thread, through its Destroy).
//   The base destructor leaves too, but only after the subclass is gone: a
//   delivery that starts in between would call a half-destroyed object.
// - Any other call into an object must have returned before the object is
//   destroyed. Destroying a queue while another thread is inside its
//   PushEvent, a wait or a take (and the emission that makes) is the caller's
//   mistake, and nothing here guards against it.
//
// Locks: one process-wide lock guards every subscription list and the record
// of the calls into listeners in progress. It is a leaf, never held while a
// listener runs, and no queue's mutex is taken to subscribe or leave, so
// queues may listen to each other in any shape. A queue's mutex guards its
// events.

#include "Vorpa/Events.hpp"
#include "Vorpa/Mutexes.hpp"
#include "Vorpa/Object.hpp"

#include <deque>
#include <string>
#include <vector>

class VorpaEventListener;
class VorpaConditionVar;
class VorpaThread;
class VorpaEventWiring;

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
    friend class VorpaEventWiring;

    // Every listener leaves, as by its StopListeningTo, and an emission under
    // way calls no one more.
    void StopBroadcasting();

    // The three with the wiring's lock held. Not virtual: another thread may
    // be destroying the source while a listener leaves it.
    void SubscribeListener(VorpaEventListener* l);
    void UnsubscribeListener(VorpaEventListener* l);
    std::vector<VorpaEventListener*>::iterator FindListener(VorpaEventListener* l);

private:
    std::vector<VorpaEventListener*> listeners;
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

    bool HasSources() const;

protected:
    void StopListening();

private:
    friend class VorpaEventWiring;

    // With the wiring's lock held.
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

    void RespondToEvent(VorpaEvent e, VorpaThread* thread) override;

    // Subscribing takes no lock of the queue: the thread is only the caller's.
    using VorpaEventListener::ListenTo;
    using VorpaEventListener::StopListeningTo;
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
    // No listeners, no sources: the first thing a derived queue's destructor
    // does, through its Destroy.
    void StopHandlingEvents();

    std::deque<VorpaEvent> queue;
    VorpaMutex* mutex = nullptr;
    VorpaConditionVar* cond_var = nullptr;
    bool emitter_delay;

private:
    // Each with the queue mutex held.
    VorpaEvent PopFront();
    template <class Match>
    std::vector<VorpaEvent> RemoveMatching(Match match, VorpaThread* thread);

    VorpaEvent EmitTaken(VorpaEvent e, VorpaThread* thread);
    void Enqueue(VorpaEvent e, bool at_front, VorpaThread* thread);
    bool TakeWhenReady(VorpaEvent& taken, VorpaThread* thread);
    VorpaEvent WaitUntil(const double* timeout, VorpaThread* thread);
};

#endif // VORPA_EVENTQUEUE_HPP
