/*
 * Runs a thread that waits on one Allegro queue, window_channel, which receives every filed
 * window's display events and the manager's own user messages. The thread converts each item to a
 * VorpaEvent and emits it. Closing a window is a round trip: the caller sends a close message, the
 * thread unregisters that display and answers on response_channel while the caller waits. The
 * display_context_map and window_map are read and written under manager_mutex, so displays can be
 * mapped back to windows from several threads. Create must succeed before windows work, and
 * Destroy closes the windows before it stops the thread.
 */
#include "Vorpa/backends/Allegro5/Allegro5WindowManager.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/Mutexes.hpp"
#include "Vorpa/StringWork.hpp"
#include "Vorpa/backends/Allegro5/Allegro5EventConversion.hpp"
#include "Vorpa/backends/Allegro5/Allegro5GraphicsContext.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Numbers.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Threads.hpp"

#include "Allegro5PlatformFocus.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

// The window manager is the only user of the free event numbers, so these are
// 1024, 1025 and 1026, in this order.
const int VORPA_EVENT_WM_CLOSE_WINDOW = NextFreeVorpaEventId();
const int VORPA_EVENT_WM_CLOSE_WINDOW_RECEIVED = NextFreeVorpaEventId();
const int VORPA_EVENT_WM_DESTROY = NextFreeVorpaEventId();

namespace {

// The manager from its Create to the end of its Destroy, for
// GetAllegro5WindowManager.
std::atomic<Allegro5WindowManager*> live_manager{nullptr};

// The manager's messages carry a window or the manager itself.
void SendMessage(Allegro5MessageChannel& channel, int type, const void* data1)
{
    // The pointer travels as an integer in the event's data1, and the message type is the event
    // type. WindowOfMessage turns it back into a pointer.
    channel.Send(reinterpret_cast<std::intptr_t>(data1), type);
}

Allegro5GraphicsContext* WindowOfMessage(std::intptr_t data1)
{
    // Only meaningful for messages sent with a window; the destroy message carries the manager
    // instead.
    return reinterpret_cast<Allegro5GraphicsContext*>(data1);
}

} // namespace

Allegro5WindowManager* GetAllegro5WindowManager()
{
    // Null before a successful Create and after Destroy.
    return live_manager.load();
}

Allegro5WindowManager::Allegro5WindowManager(VorpaSystem* sys, std::string objname)
    : VorpaWindowManager(sys, "Allegro5WindowManager", std::move(objname))
{
    // The result is not kept, so a failed Create shows only through the manager's validity.
    Create();
}

Allegro5WindowManager::~Allegro5WindowManager()
{
    Destroy();
}

// A part the platform cannot give is logged, what was made is released and the
// manager stays without a thread (Valid is false).
bool Allegro5WindowManager::Create()
{
    // Tearing down first means a second Create replaces the previous thread and channels rather
    // than leaking them.
    Destroy();
    const bool window_open = window_channel.Open();
    const bool response_open = response_channel.Open();
    if (!window_open || !response_open) {
        return FailCreate("Allegro5WindowManager::Create - Failed to create allegro event queue.");
    }

    // Held by unique_ptr, so each early failure return frees the mutex and the thread; the members
    // take ownership only once both exist.
    auto mutex = std::make_unique<CXX11Mutex>("A5WM::manager_mutex", true);
    auto thread = std::make_unique<Allegro5Thread>("A5WM::manager_thread");
    if (!mutex->Create(true, false)) {
        return FailCreate("Allegro5WindowManager::Allegro5WindowManager - failed to create the window manager mutex.");
    }
    if (!thread->Create(A5WindowManagerProcess, this)) {
        return FailCreate("Allegro5WindowManager::Allegro5WindowManager - failed to create the window manager thread.");
    }
    manager_mutex = mutex.release();
    manager_thread = thread.get();
    // Published before Start, so the running thread and its listeners can already find the
    // manager.
    live_manager = this;
    thread.release()->Start();
    return window_channel.IsOpen() && manager_mutex->Valid() && manager_thread->Running();
}

bool Allegro5WindowManager::FailCreate(const char* reason)
{
    VorpaError() << reason << std::endl;
    // Closes both channels, including one that did open while the other failed.
    ReleaseQueues();
    return false;
}

void Allegro5WindowManager::Destroy()
{
    // Windows are closed before the destroy message, because the thread asserts on that message
    // that no window remains.
    CloseWindows();
    if (manager_thread != nullptr && manager_thread->Running()) {
        // Besides signalling the thread to end, this message wakes it from its blocking wait,
        // since the loop checks ShouldStop only between events.
        SendMessage(window_channel, VORPA_EVENT_WM_DESTROY, this);
        manager_thread->FinishThread();
    }
    ReleaseQueues();
    delete manager_mutex;
    manager_mutex = nullptr;
    delete manager_thread;
    manager_thread = nullptr;
    Allegro5WindowManager* self = this;
    // Clears the global only if it still names this manager, so destroying one manager never
    // unsets another.
    live_manager.compare_exchange_strong(self, nullptr);
}

void Allegro5WindowManager::ReleaseQueues()
{
    window_channel.Close();
    response_channel.Close();
}

VorpaGraphicsContext* Allegro5WindowManager::PrivateCreateWindow(std::string objname, int width, int height,
                                                                 int flags)
{
    // The unique_ptr deletes the context when it has no display; on success the caller owns it.
    auto a5win = std::make_unique<Allegro5GraphicsContext>(this, objname, width, height, flags);
    if (!a5win->Valid()) {
        VorpaError() << "Allegro5WindowManager::CreateWindow - no display for the window '" << objname << "' of "
                     << width << " x " << height << "." << std::endl;
        return nullptr;
    }
    return a5win.release();
}

void Allegro5WindowManager::PrivateWindowFiled(VorpaGraphicsContext* window)
{
    auto* const a5win = dynamic_cast<Allegro5GraphicsContext*>(window);
    if (a5win != nullptr && a5win->AllegroDisplay() != nullptr) {
        // A window without an Allegro display is left unregistered, so the thread never sees
        // events from it.
        al_register_event_source(window_channel.Queue(), al_get_display_event_source(a5win->AllegroDisplay()));
    }
}

// An id that names no window is no request to file one.
int Allegro5WindowManager::PrivateGiveWindowFocus(int window_eid)
{
    // Every path returns -1, whether or not focus was given.
    VORPA_REQUIRE_OR(manager_mutex && manager_mutex->Valid(), -1);
    VorpaMutexLock hold(our_thread, manager_mutex, VORPA__FUNC);
    const WINDOW_MAP::const_iterator it = window_map.find(window_eid);
    // An unknown id or a non-Allegro window gives null, and focus is left as it is.
    auto* const a5win = it != window_map.end() ? dynamic_cast<Allegro5GraphicsContext*>(it->second) : nullptr;
    if (a5win != nullptr && a5win->AllegroDisplay() != nullptr) {
        GiveInputFocus(a5win->AllegroDisplay());
    }
    return -1;
}

// A window filed already (one created again) has its new display's events
// registered here; a new window has them once the core files it.
void Allegro5WindowManager::AddDisplay(VorpaGraphicsContext* window, ALLEGRO_DISPLAY* display)
{
    if (window == nullptr) {
        throw VorpaException("Allegro5WindowManager::AddDisplay - window is null!");
    }
    if (display == nullptr) {
        throw VorpaException("Allegro5WindowManager::AddDisplay - display is null!");
    }
    VORPA_REQUIRE(manager_mutex && manager_mutex->Valid());
    {
        VorpaMutexLock hold(our_thread, manager_mutex, VORPA__FUNC);
        // The map entry comes before registration, so the first event from the display already
        // finds its window in GetAssociatedContext. A display added twice keeps its latest window.
        display_context_map[display] = window;
        const bool filed = std::any_of(window_map.begin(), window_map.end(),
                                       [window](const WINDOW_MAP::value_type& entry) { return entry.second == window; });
        if (filed) {
            al_register_event_source(window_channel.Queue(), al_get_display_event_source(display));
        }
    }
    VorpaInfo() << StringPrintF("Allegro5WindowManager::AddDisplay - adding ALLEGRO_DISPLAY* %p .",
                                static_cast<void*>(display))
                << std::endl;
}

void Allegro5WindowManager::RemoveDisplay(ALLEGRO_DISPLAY* display)
{
    if (display == nullptr) {
        return;
    }
    VORPA_REQUIRE(manager_mutex && manager_mutex->Valid());
    VorpaMutexLock hold(our_thread, manager_mutex, VORPA__FUNC);
    // A display that was never added is not logged. The event source is not unregistered here;
    // HandleMessage does that for closed windows.
    const bool removed = display_context_map.erase(display) != 0;
    hold.Unlock();
    if (removed) {
        VorpaInfo() << StringPrintF("Allegro5WindowManager::RemoveDisplay - removing ALLEGRO_DISPLAY* %p .",
                                    static_cast<void*>(display))
                    << std::endl;
    }
}

void Allegro5WindowManager::SignalClose(Allegro5GraphicsContext* window)
{
    // Blocks until the manager thread answers, so on that thread itself it would wait for an
    // answer only that thread can send.
    SendMessage(window_channel, VORPA_EVENT_WM_CLOSE_WINDOW, window);
    // The thread unregisters the display before answering, so once this returns, no further event
    // from it reaches the loop.
    const std::intptr_t answer = response_channel.WaitForMessage(VORPA_EVENT_WM_CLOSE_WINDOW_RECEIVED);
    VORPA_ASSERT(WindowOfMessage(answer) == window);
    VorpaInfo() << StringPrintF("SignalClose acknowledged for window %s", window->FullName()) << std::endl;
}

VorpaGraphicsContext* Allegro5WindowManager::GetAssociatedContext(ALLEGRO_DISPLAY* display)
{
    VORPA_REQUIRE_OR(manager_mutex && manager_mutex->Valid(), nullptr);
    VorpaMutexLock hold(our_thread, manager_mutex, VORPA__FUNC);
    const auto it = display_context_map.find(display);
    // Unknown displays give null, which is warned about after the lock is released.
    VorpaGraphicsContext* const window = it != display_context_map.end() ? it->second : nullptr;
    hold.Unlock();
    if (window == nullptr) {
        VorpaWarn() << StringPrintF("Failed to retrieve window for ALLEGRO_DISPLAY* %p.\n",
                                    static_cast<void*>(display));
    }
    return window;
}

VorpaEvent Allegro5WindowManager::GetVorpaDisplayEvent(ALLEGRO_EVENT ev)
{
    VorpaEvent ee;
    // The manager's own messages are recognised first; everything else is a native display event.
    if (window_channel.IsMessage(ev)) {
        if (static_cast<int>(ev.type) == VORPA_EVENT_WM_CLOSE_WINDOW) {
            Allegro5GraphicsContext* const window = WindowOfMessage(ev.user.data1);
            ee.type = VORPA_EVENT_WM_CLOSE_WINDOW;
            ee.window = window;
            ee.display.x = window->XPos();
            ee.display.y = window->YPos();
            ee.display.width = window->Width();
            ee.display.height = window->Height();
            // The close event carries the window's current position, size and orientation.
            ee.display.orientation = al_get_display_orientation(window->AllegroDisplay());
        } else if (static_cast<int>(ev.type) == VORPA_EVENT_WM_DESTROY) {
            ee.type = VORPA_EVENT_WM_DESTROY;
        } else {
            // Any other user message on this channel throws, for example an acknowledgement sent
            // to the wrong channel.
            throw VorpaException("Unknown event from window event source in Allegro5WindowManager::GetVorpaDisplayEvent()");
        }
        return ee;
    }
    // Allegro 5.2 also reports displays connected and disconnected (60, 61):
    // no window event of the library's, and no reason to end the thread.
    if (ev.type < ALLEGRO_EVENT_DISPLAY_EXPOSE || ev.type > ALLEGRO_EVENT_DISPLAY_RESUME_DRAWING) {
        // Such events are returned as the default-constructed event.
        VorpaWarn() << StringPrintF("A5WindowProcess : We don't monitor this kind of event (%d).",
                                    static_cast<int>(ev.type))
                    << std::endl;
        return ee;
    }
    auto* const a5win = dynamic_cast<Allegro5GraphicsContext*>(GetAssociatedContext(ev.display.source));
    VORPA_ASSERT(a5win);
    // Native display event numbers are kept as the Vorpa event type.
    ee.type = static_cast<std::int32_t>(ev.type);
    ee.window = a5win;
    ee.source = a5win;
    FillVorpaDisplayData(ee, ev.display);
    return ee;
}

bool Allegro5WindowManager::HandleMessage(const VorpaEvent& ee)
{
    // Every message, the destroy message included, is emitted before it is acted on.
    EmitEvent(ee, manager_thread);
    if (ee.type == VORPA_EVENT_WM_DESTROY) {
        VORPA_ASSERT(WindowCount() == 0);
        VorpaInfo() << "VORPA_EVENT_WM_DESTROY received by A5WindowManagerProcess" << std::endl;
        // False ends the thread's loop.
        return false;
    }
    auto* const win = static_cast<Allegro5GraphicsContext*>(ee.window);
    VORPA_ASSERT(win);
    ALLEGRO_DISPLAY* const d = win->AllegroDisplay();
    VORPA_ASSERT(d);
    VorpaInfo() << "VORPA_EVENT_WM_CLOSE_WINDOW received by A5WindowManagerProcess" << std::endl;
    VorpaInfo() << StringPrintF("A5WindowManagerProcess : Closing display %p", static_cast<void*>(d)) << std::endl;
    al_unregister_event_source(window_channel.Queue(), al_get_display_event_source(d));
    // Releases the caller waiting in SignalClose.
    SendMessage(response_channel, VORPA_EVENT_WM_CLOSE_WINDOW_RECEIVED, win);
    return true;
}

// Listeners of the window (the system queue) lock under the manager thread's
// identity: the main thread may hold their locks meanwhile.
void Allegro5WindowManager::HandleDisplayEvent(const VorpaEvent& ee, ALLEGRO_EVENT_TYPE native_type)
{
    if (ee.window == nullptr) {
        return;
    }
    if (native_type == ALLEGRO_EVENT_DISPLAY_SWITCH_IN) {
        // Focus bookkeeping runs before the window's listeners get the event.
        SwitchIn(ee.window);
    } else if (native_type == ALLEGRO_EVENT_DISPLAY_SWITCH_OUT) {
        SwitchOut(ee.window);
    }
    ee.window->EmitEvent(ee, manager_thread);
}

void* A5WindowManagerProcess(VorpaThread* thread, void* data)
{
    auto* const a5man = static_cast<Allegro5WindowManager*>(data);
    VORPA_ASSERT(a5man);
    while (true) {
        if (thread->ShouldStop()) {
            VorpaInfo() << "A5WindowManagerProcess - thread has been signaled to stop." << std::endl;
            return nullptr;
        }
        // The channel's own message source must stay registered, or close and destroy messages
        // would never arrive.
        VORPA_ASSERT(al_is_event_source_registered(a5man->window_channel.Queue(), a5man->window_channel.Source()));
        const ALLEGRO_EVENT ev = a5man->window_channel.WaitForEvent();
        const VorpaEvent ee = a5man->GetVorpaDisplayEvent(ev);
        // Events the manager does not handle are skipped without logging.
        if (ee.type == VORPA_EVENT_NONE) {
            continue;
        }
        VorpaInfo() << "Allegro5WindowManagerProcess received event " << VorpaEventName(ee.type) << std::endl;
        // The raw event, not the converted one, decides between a message and a display event.
        if (a5man->window_channel.IsMessage(ev)) {
            if (!a5man->HandleMessage(ee)) {
                return nullptr;
            }
        } else {
            a5man->HandleDisplayEvent(ee, ev.type);
        }
    }
}
