/*
 * Runs a thread that waits on a message channel, converts each Allegro event that has a Vorpa
 * meaning into a VorpaEvent, and pushes it to the handler's queue. Create builds the channel,
 * mutex, condition variable and thread in that order, then starts the thread. Destroy stops
 * handling, sends the close message to a running thread, and releases the parts. The thread loop
 * ends only when HandleNativeEvent reports the close message, so the owner must send that message
 * before waiting on the thread.
 */
#include "Vorpa/backends/Allegro5/Allegro5EventHandler.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/StringWork.hpp"
#include "Vorpa/backends/Allegro5/Allegro5EventConversion.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Numbers.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

Allegro5EventHandler::Allegro5EventHandler(std::string objname, bool delay_emitted_events, Allegro5System* owner)
    : VorpaEventHandler("Allegro5EventHandler", std::move(objname), delay_emitted_events), system(owner)
{
}

Allegro5EventHandler::~Allegro5EventHandler()
{
    // Closes the thread before members such as main_channel are destroyed, since the thread blocks
    // waiting on that channel.
    Allegro5EventHandler::Destroy();
}

bool Allegro5EventHandler::Create()
{
    // Starting from nothing makes a second Create release the thread and parts of the first one.
    Destroy();
    if (MakeNativeParts()) {
        event_thread->Start();
        return true;
    }
    // Must run before Destroy, because it inspects owned_mutex and owned_cond_var, which Destroy
    // resets.
    LogCreateFailure();
    Destroy();
    return false;
}

// The first failure stops the sequence.
bool Allegro5EventHandler::MakeNativeParts()
{
    const bool channel_open = main_channel.Open();
    // All three objects are made before any check, so LogCreateFailure can dereference them
    // whichever part failed.
    owned_mutex = std::make_unique<CXX11Mutex>("A5EH::mutex", true);
    event_thread = std::make_unique<Allegro5Thread>("A5EH::event_thread");
    owned_cond_var = std::make_unique<Allegro5ConditionVar>("A5EH::cond_var");
    if (!channel_open || !owned_mutex->Create(false, false)) {
        return false;
    }
    // mutex and cond_var are set only after their Create succeeds, so Valid reports a partial
    // setup as invalid.
    mutex = owned_mutex.get();
    if (!owned_cond_var->Create()) {
        return false;
    }
    cond_var = owned_cond_var.get();
    // Registers CLOSE_EVENT_THREAD on main_channel as the thread's stop message before the thread
    // is created.
    event_thread->SetStopMessage(&main_channel, CLOSE_EVENT_THREAD);
    return event_thread->Create(Allegro5EventThreadProcess, this);
}

void Allegro5EventHandler::LogCreateFailure()
{
    // The checks follow the order in which the parts are made, so the first part that failed is
    // named. If all three were made, the thread is the one that failed.
    const char* reason = "Failed to create Allegro5EventThreadProcess thread.";
    if (!main_channel.IsOpen()) {
        reason = "Failed to create event_queue.";
    } else if (!owned_mutex->Valid()) {
        reason = "Failed to create valid mutex.";
    } else if (!owned_cond_var->Valid()) {
        reason = "Failed to create valid condition variable.";
    }
    VorpaError() << "Allegro5EventHandler::Create : " << reason << std::endl;
}

void Allegro5EventHandler::Destroy()
{
    // Order matters here: the thread must be closed while main_channel is still open, because the
    // thread reads from it.
    StopHandlingEvents();
    if (event_thread) {
        CloseEventThread();
    }
    ReleaseNativeParts();
}

void Allegro5EventHandler::CloseEventThread()
{
    const bool running = Running();
    void* const self = this;
    void* const thread = event_thread.get();
    VorpaInfo() << StringPrintF(
                       "Allegro5EventHandler::Destroy (this = %p) - on entrance : Running = %s , on VorpaThread %p",
                       self, running ? "true" : "false", thread)
                << std::endl;
    if (running) {
        VorpaInfo() << StringPrintF(
                           "Allegro5EventHandler::Destroy (this = %p) - emitting close event to VorpaThread %p", self,
                           thread)
                    << std::endl;
        // Sent before FinishThread because the loop in Allegro5EventThreadProcess ends on nothing
        // else. A stop request alone is only logged.
        main_channel.Send(CLOSE_EVENT_THREAD);
        event_thread->FinishThread();
    }
    event_thread.reset();
}

void Allegro5EventHandler::ReleaseNativeParts()
{
    main_channel.Close();
    mutex = nullptr;
    owned_mutex.reset();
    cond_var = nullptr;
    owned_cond_var.reset();
}

bool Allegro5EventHandler::Valid()
{
    return main_channel.IsOpen() && mutex && mutex->Valid() && cond_var && cond_var->Valid() && event_thread &&
           event_thread->Valid();
}

bool Allegro5EventHandler::HandleNativeEvent(const ALLEGRO_EVENT& native, VorpaThread* thread)
{
    if (native.type == VORPA_EVENT_USER_START) {
        if (!main_channel.IsMessage(native)) {
            return false; // another source's message: not ours to read
        }
        // This is the only case that returns true, and true ends the thread loop.
        if (native.user.data1 == CLOSE_EVENT_THREAD) {
            VorpaInfo() << StringPrintF("Allegro5EventThreadProcess signaled to close thread %p.",
                                        static_cast<void*>(thread))
                        << std::endl;
            return true;
        }
        VorpaWarn() << "Event not recognized by event thread process." << std::endl;
        return false;
    }
    // Allegro's display connected and disconnected events carry the numbers
    // of the library's animation events, and later Allegros may add kinds.
    if (!AllegroEventHasVorpaMeaning(native.type)) {
        return false;
    }
    VorpaEvent e = GetVorpaEvent(native, Allegro5System::Serving(system));
    e.source = this;
    // Queuing the event signals the queue's waiters.
    PushEvent(e, thread);
    // Returning false keeps the loop waiting for the next event.
    return false;
}

void* Allegro5EventThreadProcess(VorpaThread* thread, void* data)
{
    auto* a5_event_handler = static_cast<Allegro5EventHandler*>(data);
    VORPA_ASSERT(a5_event_handler);
    // Not through the virtual table: a queue destroyed at once rewrites it in
    // its destructors while this thread may not have got here yet.
    VORPA_ASSERT(a5_event_handler->Allegro5EventHandler::Valid());
    VorpaInfo() << StringPrintF("Allegro5EventThreadProcess process starting on VorpaThread %p",
                                static_cast<void*>(thread))
                << std::endl;
    bool stop_noted = false;
    bool closed = false;
    while (!closed) {
        // Only the close message ends the loop: the owner still waits to
        // send it. The request is noted once.
        if (!stop_noted && thread->ShouldStop()) {
            VorpaInfo() << "Allegro5EventThreadProcess : ShouldStop = TRUE" << std::endl;
            stop_noted = true;
        }
        const ALLEGRO_EVENT native = a5_event_handler->main_channel.WaitForEvent();
        closed = a5_event_handler->HandleNativeEvent(native, thread);
    }
    VorpaInfo() << StringPrintF("Allegro5EventThreadProcess process stopping on VorpaThread %p",
                                static_cast<void*>(thread))
                << std::endl;
    // The handler pointer is handed back as the thread's result.
    return a5_event_handler;
}
