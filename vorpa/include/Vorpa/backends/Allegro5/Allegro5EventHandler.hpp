#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5EVENTHANDLER_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5EVENTHANDLER_HPP

// The backend's event queue. Besides the core queue's sources it owns an
// Allegro 5 queue for native sources, that of its main channel; its event
// thread, the only reader of that queue, converts each native event
// (Allegro5EventConversion.hpp) and pushes it into the core queue. The thread
// ends on the close message sent on the main channel.

#include "Vorpa/EventQueue.hpp"
#include "Vorpa/backends/Allegro5/Allegro5MessageChannel.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Threads.hpp"

#include <allegro5/allegro.h>

#include <memory>
#include <string>

enum EVENT_THREAD_MESSAGES { CLOSE_EVENT_THREAD = 0 };

class Allegro5System;

class Allegro5EventHandler : public VorpaEventHandler {
public:
    // Events take their windows from the system given, or, without one, from
    // the system running when they come (Allegro5System::Serving).
    Allegro5EventHandler(std::string objname, bool delay_emitted_events, Allegro5System* owner = nullptr);
    ~Allegro5EventHandler() override;

    // On failure logs one error line and leaves the queue as constructed.
    bool Create() override;
    // Closes the event thread by message and waits for it; never call it on
    // the event thread itself.
    void Destroy() override;
    bool Valid() override;

    // For registering native sources.
    ALLEGRO_EVENT_QUEUE* AllegroQueue() const { return main_channel.Queue(); }

protected:
    // Its Join sends the close message.
    Allegro5Thread* EventThread() const { return event_thread.get(); }

private:
    friend void* Allegro5EventThreadProcess(VorpaThread* thread, void* data);

    bool Running() const { return event_thread && event_thread->Running(); }
    bool MakeNativeParts();
    void LogCreateFailure();
    void CloseEventThread();
    void ReleaseNativeParts();
    // True once the close message has come.
    bool HandleNativeEvent(const ALLEGRO_EVENT& native, VorpaThread* thread);

    Allegro5System* const system;
    Allegro5MessageChannel main_channel;
    std::unique_ptr<Allegro5Thread> event_thread;

    std::unique_ptr<VorpaMutex> owned_mutex;
    std::unique_ptr<Allegro5ConditionVar> owned_cond_var;
};

void* Allegro5EventThreadProcess(VorpaThread* thread, void* data);

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5EVENTHANDLER_HPP
