/*
 * Serves as the shared base of a platform backend. The Private* hooks do the platform work, and
 * this code orders start-up, owns the objects it creates, and pumps the system event queue.
 * Initialize or InitializeAll first runs InitializeSystem, and each later step runs its hook only
 * while system_up holds. Input devices are connected to the input handler and the system queue,
 * then FinalizeSystem makes any missing system objects and hooks the timer to the queue. The *_up
 * and *_running flags and the pointers input_handler, system_timer, system_queue and
 * system_clipboard are shared by every part, and window_manager is read and swapped only under
 * window_manager_guard. Shutdown removes everything and clears that state.
 */
#include "Vorpa/System.hpp"

#include "Vorpa/Clipboard.hpp"
#include "Vorpa/EventQueue.hpp"
#include "Vorpa/Exception.hpp"
#include "Vorpa/FileSystem.hpp"
#include "Vorpa/GraphicsContext.hpp"
#include "Vorpa/InputHandler.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/Mutexes.hpp"
#include "Vorpa/ProgramTime.hpp"
#include "Vorpa/ResourceLibrary.hpp"
#include "Vorpa/StringWork.hpp"
#include "Vorpa/Timer.hpp"
#include "Vorpa/WindowManager.hpp"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <utility>

// Entry 0 names the not-installed state, and entry bit+1 names init bit `bit`. The order after
// entry 0 must match the flags array in VorpaInitState.
const char* const vorpa_init_state_strs[VORPA_NUM_INIT_STATES + 1] = {
    "VORPA_NOT_INSTALLED", "VORPA_SYSTEM",     "VORPA_IMAGES",   "VORPA_FONTS",
    "VORPA_TTF_FONTS",     "VORPA_AUDIO",      "VORPA_SHADERS",  "VORPA_PRIMITIVES",
    "VORPA_KEYBOARD",      "VORPA_MOUSE",      "VORPA_JOYSTICK", "VORPA_TOUCH",
};

// Overwritten by TakeAndHandle with each event passed to the input handler.
VorpaEvent most_recent_system_event;

// Passed to the system timer's Create as 1/60, about 0.01667.
const float VorpaSystem::system_timer_rate = 1.0f / 60.0f;

namespace {

void LogOutcome(bool success, const char* success_text, const char* failure_text)
{
    if (success) {
        VorpaInfo() << success_text << std::endl;
    } else {
        VorpaError() << failure_text << std::endl;
    }
}

// For a system whose GetSystemName gives "Foo" and object "system_timer", the result is
// "FooSystem::system_timer".
std::string SystemObjectName(VorpaSystem* sys, const char* object)
{
    return StringPrintF("%sSystem::%s", sys->GetSystemName(), object);
}

} // namespace

// ------------------------------------------------------------- life

VorpaSystem::VorpaSystem(std::string objclass, std::string objname)
    : VorpaObject(std::move(objclass), std::move(objname), true)
{
    // Each constructed system registers shutdown_dll once more, so two systems log the message
    // twice at exit.
    std::atexit(shutdown_dll);
}

// A backend shuts down in its own destructor, so normally nothing is left
// here. What is left goes in the order Shutdown uses: the window manager's
// windows still unsubscribe from a living system queue.
VorpaSystem::~VorpaSystem()
{
    DeleteSingleOwned();
}

void VorpaSystem::shutdown_dll()
{
    VorpaInfo() << "VORPA INFO : Shutting down Vorpa DLL during atexit." << std::endl;
}

void VorpaSystem::signal_handler(int)
{
    // Installed for SIGABRT by InitializeSystem. The signal number is ignored.
    EpicFail();
}

void VorpaSystem::Shutdown()
{
    VorpaInfo() << "VorpaSystem::Shutdown called" << std::endl;
    // The window manager goes first, so its windows still find the queues and handlers they
    // unsubscribe from.
    DeleteSingleOwned();
    // Must run before timers.RemoveAll, because it looks the timer up in that list. Afterwards the
    // input state could keep a pointer to a deleted timer.
    ForgetInputTimerIfOwned(input_timer);
    inputs.RemoveAll();
    clipboards.RemoveAll();
    timers.RemoveAll();
    threads.RemoveAll();
    queues.RemoveAll();
    mutexes.RemoveAll();
    // Runs after the lists are emptied, so no pointer left here names a freed object.
    ClearSystemState();
}

void VorpaSystem::DeleteSingleOwned()
{
    // The manager is moved out under the guard, so FindWindow sees null from then on.
    std::unique_ptr<VorpaWindowManager> retired;
    {
        std::lock_guard<std::mutex> guard(window_manager_guard);
        retired = std::move(window_manager);
    }
    // Deleted outside the guard: closing windows may ask for the active one.
    retired.reset();
    // Both are created lazily by their getters and made again on the next call after this reset.
    file_system.reset();
    resource_library.reset();
}

// The input state outlives the system: it must not keep a timer that is
// about to be deleted.
void VorpaSystem::ForgetInputTimerIfOwned(VorpaTimer* timer)
{
    // Only the timer the input state was given is considered. Any other timer, or null, leaves the
    // input state alone.
    if (timer == nullptr || timer != input_timer) {
        return;
    }
    // The input timer is cleared only when this system's timer list owns it.
    for (const SHAREDOBJECT<VorpaTimer>& owned : timers.List()) {
        if (owned.get() == timer) {
            VorpaInputHandler::SetInputTimer(nullptr);
        }
    }
}

// Everything the pointers named is gone and the platform is down: a later
// call must find nothing rather than freed objects.
void VorpaSystem::ClearSystemState()
{
    input_handler = nullptr;
    system_timer = nullptr;
    system_queue = nullptr;
    system_clipboard = nullptr;
    system_up = images_up = fonts_up = ttf_fonts_up = audio_up = shaders_up = primitives_up = false;
    keyboard_running = mouse_running = joystick_running = touch_running = false;
}

// ------------------------------------------------------------ start-up

// The platform and the four input devices are tried whatever was asked.
int VorpaSystem::Initialize(int state)
{
    // Always first: each optional step checks system_up through RunStep.
    InitializeSystem();
    const std::pair<VORPA_INIT_STATE, StepHook> optional_parts[] = {
        {VORPA_IMAGES, &VorpaSystem::InitializeImages},
        {VORPA_FONTS, &VorpaSystem::InitializeFonts},
        {VORPA_TTF_FONTS, &VorpaSystem::InitializeTTFFonts},
        {VORPA_AUDIO, &VorpaSystem::InitializeAudio},
        {VORPA_SHADERS, &VorpaSystem::InitializeShaders},
        {VORPA_PRIMITIVES, &VorpaSystem::InitializePrimitives},
    };
    for (const auto& part : optional_parts) {
        // For example, a state with only VORPA_IMAGES and VORPA_AUDIO set runs just those two
        // hooks.
        if ((state & part.first) != 0) {
            (this->*part.second)();
        }
    }
    InstallKeyboard();
    InstallMouse();
    InstallJoystick();
    InstallTouch();
    FinalizeSystem();
    // The result has bit 0 for the system, bits 1 to 6 for the optional parts and bits 7 to 10 for
    // the devices, in the order of VorpaInitState's flags.
    return VorpaInitState();
}

bool VorpaSystem::InitializeAll()
{
    // A failed platform step stops here without trying the optional parts. Devices are not
    // installed and FinalizeSystem is not run.
    if (!InitializeSystem()) {
        return false;
    }
    InitializeImages();
    InitializeFonts();
    InitializeAudio();
    InitializeTTFFonts();
    InitializeShaders();
    InitializePrimitives();
    // True only when all seven flags are up.
    return system_up && images_up && fonts_up && ttf_fonts_up && audio_up && shaders_up && primitives_up;
}

bool VorpaSystem::InstallAll()
{
    // Each device is tried even if an earlier one failed, so every flag is set on return.
    InstallKeyboard();
    InstallMouse();
    InstallJoystick();
    InstallTouch();
    return keyboard_running && mouse_running && joystick_running && touch_running;
}

// std::set_unexpected went with dynamic exception specifications: an
// exception that escapes a noexcept function reaches the terminate handler.
bool VorpaSystem::InitializeSystem()
{
    // Routes SIGABRT to EpicFail through signal_handler.
    std::signal(SIGABRT, signal_handler);
    std::set_terminate(EpicFail);
    system_up = PrivateInitializeSystem();
    LogOutcome(system_up, "Vorpa : Initialized system.", "Vorpa : Failed to initialize the system.");
    return system_up;
}

bool VorpaSystem::RunStep(StepHook hook, bool& flag, const char* success, const char* failure)
{
    // The && skips the hook when the system is down. The flag is written either way, so a failed
    // retry clears an earlier success.
    flag = system_up && (this->*hook)();
    LogOutcome(flag, success, failure);
    return flag;
}

bool VorpaSystem::InitializeImages()
{
    return RunStep(&VorpaSystem::PrivateInitializeImages, images_up, "Vorpa : Initialized images.",
                   "Vorpa : Failed to initialize images.");
}

bool VorpaSystem::InitializeFonts()
{
    return RunStep(&VorpaSystem::PrivateInitializeFonts, fonts_up, "Vorpa : Initialized fonts.",
                   "Vorpa : Failed to initialize fonts.");
}

bool VorpaSystem::InitializeTTFFonts()
{
    return RunStep(&VorpaSystem::PrivateInitializeTTFFonts, ttf_fonts_up, "Vorpa : Initialized TTF fonts.",
                   "Vorpa : Failed to initialize ttf fonts.");
}

bool VorpaSystem::InitializeAudio()
{
    return RunStep(&VorpaSystem::PrivateInitializeAudio, audio_up, "Vorpa : Initialized audio.",
                   "Vorpa : Failed to initialize audio.");
}

bool VorpaSystem::InitializeShaders()
{
    return RunStep(&VorpaSystem::PrivateInitializeShaders, shaders_up, "Vorpa : Initialized shaders.",
                   "Vorpa : Failed to initialize shaders.");
}

bool VorpaSystem::InitializePrimitives()
{
    return RunStep(&VorpaSystem::PrivateInitializePrimitives, primitives_up, "Vorpa : Initialized primitives.",
                   "Vorpa : Failed to initilialize primitives.");
}

bool VorpaSystem::InstallKeyboard()
{
    // The device is connected to the handler and queue only after its platform install succeeded.
    if (RunStep(&VorpaSystem::PrivateInstallKeyboard, keyboard_running, "Vorpa : Installed keyboard.",
                "Vorpa : Failed to install keyboard.")) {
        ConnectDevice(&VorpaInputHandler::InitializeKeyboardInput, &VorpaInputHandler::StartKeyboardEventHandler,
                      true);
    }
    return keyboard_running;
}

bool VorpaSystem::InstallMouse()
{
    if (RunStep(&VorpaSystem::PrivateInstallMouse, mouse_running, "Vorpa : Installed mouse.",
                "Vorpa : Failed to install mouse.")) {
        ConnectDevice(&VorpaInputHandler::InitializeMouseInput, &VorpaInputHandler::StartMouseEventHandler, false);
    }
    return mouse_running;
}

bool VorpaSystem::InstallJoystick()
{
    if (RunStep(&VorpaSystem::PrivateInstallJoystick, joystick_running, "Vorpa : Installed joystick.",
                "Vorpa : Failed to install joystick.")) {
        ConnectDevice(&VorpaInputHandler::InitializeJoystickInput, &VorpaInputHandler::StartJoystickEventHandler,
                      false);
    }
    return joystick_running;
}

bool VorpaSystem::InstallTouch()
{
    if (RunStep(&VorpaSystem::PrivateInstallTouch, touch_running, "Vorpa : Installed touch input.",
                "Vorpa : Failed to install touch input.")) {
        ConnectDevice(&VorpaInputHandler::InitializeTouchInput, &VorpaInputHandler::StartTouchEventHandler, false);
    }
    return touch_running;
}

// The keyboard makes the system queue before it starts its events, the other
// devices after; either way the queue listens once the device delivers.
void VorpaSystem::ConnectDevice(DeviceStep prepare, DeviceStep start, bool queue_first)
{
    // Creates the handler on first use and throws when creation fails. Keep refuses creation while
    // the system is down, but RunStep has already required system_up.
    VorpaInputHandler* handler = GetSystemInput();
    if (queue_first) {
        // Only the keyboard path makes the queue before the handler's start call.
        GetSystemQueue();
    }
    if (handler) {
        (handler->*prepare)();
        (handler->*start)();
    }
    if (VorpaEventHandler* queue = GetSystemQueue()) {
        // Each successful install adds one more subscription of the queue to the handler.
        queue->ListenTo(handler, MAIN_THREAD);
    }
}

bool VorpaSystem::FinalizeSystem()
{
    // Creation is only tried while the system is up, since Keep refuses anything else.
    if (system_up) {
        MakeMissingSystemObjects();
    }
    const bool timer_valid = SystemTimerValid();
    // Narrows system_up: it stays true only when the platform came up, all five objects exist and
    // the timer is valid.
    system_up = system_up && input_handler && timer_valid && system_queue && system_clipboard && window_manager;
    if (timer_valid) {
        // The timer is hooked only when valid, which also requires it to exist.
        HookUpSystemTimer();
    }
    LogOutcome(system_up, "Vorpa : Finalized the system state.", "Vorpa : System state not finalized.");
    return system_up;
}

void VorpaSystem::MakeMissingSystemObjects()
{
    if (!input_handler) {
        GetSystemInput();
    }
    if (!system_timer) {
        GetSystemTimer();
    }
    if (!system_queue) {
        GetSystemQueue();
    }
    if (!system_clipboard) {
        system_clipboard = CreateClipboard("Nemo");
    }
    if (!window_manager) {
        // Built outside the guard, then published under it, so a concurrent FindWindow sees either
        // null or a complete manager.
        std::unique_ptr<VorpaWindowManager> made(CreateWindowManager());
        std::lock_guard<std::mutex> guard(window_manager_guard);
        window_manager = std::move(made);
    }
}

// A timer whose native side was never made ticks nothing: counting it as made
// would report a system that never sees a timer event.
bool VorpaSystem::SystemTimerValid()
{
    if (!system_timer) {
        return false;
    }
    if (!system_timer->Valid()) {
        VorpaError() << "Vorpa : The system timer is not valid." << std::endl;
        return false;
    }
    return true;
}

void VorpaSystem::HookUpSystemTimer()
{
    // The input state's timer and the queue's timer input both come from the system timer.
    VorpaInputHandler::SetInputTimer(system_timer);
    if (system_queue) {
        system_timer->RegisterTimerInput(system_queue);
    }
}

int VorpaSystem::VorpaInitState() const
{
    // Index i is bit i of the result. For example, with only the system and keyboard up, bits 0
    // and 7 are set.
    const bool flags[VORPA_NUM_INIT_STATES] = {system_up,     images_up,        fonts_up,        ttf_fonts_up,
                                               audio_up,      shaders_up,       primitives_up,   keyboard_running,
                                               mouse_running, joystick_running, touch_running};
    int state = VORPA_NOT_INSTALLED;
    for (int bit = 0; bit < VORPA_NUM_INIT_STATES; ++bit) {
        if (flags[bit]) {
            state |= 1 << bit;
        }
    }
    return state;
}

// -------------------------------------------------------- system objects

VorpaInputHandler* VorpaSystem::GetSystemInput()
{
    // Throws VorpaException rather than return null, including when the system is down and Keep
    // creates nothing.
    if (!input_handler) {
        input_handler = CreateInputHandler(SystemObjectName(this, "input_handler"));
        if (!input_handler) {
            throw VorpaException("Failed to retrieve input handler.");
        }
    }
    return input_handler;
}

VorpaEventHandler* VorpaSystem::GetSystemQueue()
{
    if (!system_queue) {
        // Made with delay_events false.
        system_queue = CreateEventHandler(SystemObjectName(this, "system_queue"), false);
        if (!system_queue) {
            throw VorpaException("Failed to retrieve system event handler.");
        }
    }
    return system_queue;
}

// The period's result is not consulted here: FinalizeSystem counts the timer
// only when it is valid.
VorpaTimer* VorpaSystem::GetSystemTimer()
{
    if (!system_timer) {
        system_timer = CreateTimer(SystemObjectName(this, "system_timer"));
        if (!system_timer) {
            throw VorpaException("VorpaSystem::GetSystemTimer - Failed to retrieve system timer.");
        }
        system_timer->Create(system_timer_rate);
    }
    return system_timer;
}

FileSystem* VorpaSystem::GetFileSystem()
{
    if (!file_system) {
        // A null result is stored as null, and the next call tries to create it again.
        file_system.reset(CreateFileSystem());
    }
    return file_system.get();
}

ResourceLibrary* VorpaSystem::GetResourceLibrary()
{
    if (!resource_library) {
        resource_library.reset(CreateResourceLibrary());
    }
    return resource_library.get();
}

VorpaGraphicsContext* VorpaSystem::GetActiveWindow()
{
    return FindWindow([](VorpaWindowManager& manager) { return manager.GetActiveWindow(); });
}

VorpaGraphicsContext* VorpaSystem::FindWindow(const std::function<VorpaGraphicsContext*(VorpaWindowManager&)>& lookup)
{
    std::lock_guard<std::mutex> guard(window_manager_guard);
    // The lookup runs while the guard is held, so it must not call GetActiveWindow or FindWindow
    // again. The std::mutex is not recursive.
    return window_manager ? lookup(*window_manager) : nullptr;
}

double VorpaSystem::GetProgramTime()
{
    return ProgramTime::Elapsed();
}

// ------------------------------------------------------------- factories

template <class T, class Hook>
T* VorpaSystem::Keep(PointerManager<T>& list, const char* factory, Hook make)
{
    // The runtime check below still refuses creation when the assertion does not stop the program.
    VORPA_ASSERT(system_up);
    if (!system_up) {
        VorpaError() << factory << " - the system is not up. Nothing created." << std::endl;
        return nullptr;
    }
    // A null result from the backend is returned and not kept.
    T* made = make();
    if (made) {
        // The list holds the object until the matching Free call or Shutdown's RemoveAll.
        list.Add(HeapObject(made));
    }
    return made;
}

VorpaInputHandler* VorpaSystem::CreateInputHandler(std::string objname)
{
    // The lambda captures by reference, which is sound because Keep calls it before returning,
    // while objname is still alive.
    return Keep(inputs, "VorpaSystem::CreateInputHandler",
                [&] { return PrivateCreateInputHandler(std::move(objname)); });
}

VorpaEventHandler* VorpaSystem::CreateEventHandler(std::string objname, bool delay_events)
{
    return Keep(queues, "VorpaSystem::CreateEventHandler",
                [&] { return PrivateCreateEventHandler(std::move(objname), delay_events); });
}

VorpaTimer* VorpaSystem::CreateTimer(std::string objname)
{
    return Keep(timers, "VorpaSystem::CreateTimer", [&] { return PrivateCreateTimer(std::move(objname)); });
}

VorpaThread* VorpaSystem::CreateThread(std::string objname, VORPA_THREAD_PROCESS process, void* data)
{
    return Keep(threads, "VorpaSystem::CreateThread",
                [&] { return PrivateCreateThread(std::move(objname), process, data); });
}

VorpaMutex* VorpaSystem::CreateMutex(std::string objname, bool recursive, bool timed)
{
    return Keep(mutexes, "VorpaSystem::CreateMutex",
                [&] { return PrivateCreateMutex(std::move(objname), recursive, timed); });
}

VorpaClipboard* VorpaSystem::CreateClipboard(std::string objname)
{
    return Keep(clipboards, "VorpaSystem::CreateClipboard",
                [&] { return PrivateCreateClipboard(std::move(objname)); });
}

VorpaGraphicsContext* VorpaSystem::CreateGraphicsContext(std::string objname, int width, int height, int flags)
{
    VORPA_ASSERT(system_up);
    if (!system_up) {
        VorpaError() << "VorpaSystem::CreateGraphicsContext - the system is not up. Nothing created." << std::endl;
        return nullptr;
    }
    // Windows are not kept in a system list. FreeGraphicsContext releases them through the window
    // manager by id.
    VorpaGraphicsContext* window = PrivateCreateGraphicsContext(std::move(objname), width, height, flags);
    // The queue subscribes only if one exists, so windows made before the queue exists are not
    // heard.
    if (window && system_queue) {
        system_queue->ListenTo(window, MAIN_THREAD);
    }
    return window;
}

// ---------------------------------------------------------------- release

// The system's own objects stay until Shutdown: the system keeps pointers to
// them, and the input state and the windows rely on them.
template <class T>
bool VorpaSystem::IsSystemObject(T* object, T* system_object, const char* free_operation)
{
    // A false result tells the caller to remove the object itself. A non-system object is removed,
    // while a system one is only warned about.
    if (object == nullptr || object != system_object) {
        return false;
    }
    VorpaWarn() << free_operation << " - a system object is released only by Shutdown. Ignored." << std::endl;
    return true;
}

void VorpaSystem::FreeInputHandler(VorpaInputHandler* handler)
{
    if (!IsSystemObject(handler, input_handler, "VorpaSystem::FreeInputHandler")) {
        inputs.Remove(handler);
    }
}

void VorpaSystem::FreeEventHandler(VorpaEventHandler* event_handler)
{
    if (!IsSystemObject(event_handler, system_queue, "VorpaSystem::FreeEventHandler")) {
        queues.Remove(event_handler);
    }
}

void VorpaSystem::FreeTimer(VorpaTimer* timer)
{
    if (!IsSystemObject(timer, system_timer, "VorpaSystem::FreeTimer")) {
        // Clears the input state's timer while the timer list still owns this timer, before it is
        // deleted.
        ForgetInputTimerIfOwned(timer);
        timers.Remove(timer);
    }
}

void VorpaSystem::FreeThread(VorpaThread* thread)
{
    // There is no system thread or mutex to protect, so these are removed directly.
    threads.Remove(thread);
}

void VorpaSystem::FreeMutex(VorpaMutex* mutex)
{
    mutexes.Remove(mutex);
}

void VorpaSystem::FreeClipboard(VorpaClipboard* clipboard)
{
    if (!IsSystemObject(clipboard, system_clipboard, "VorpaSystem::FreeClipboard")) {
        clipboards.Remove(clipboard);
    }
}

void VorpaSystem::FreeGraphicsContext(VorpaGraphicsContext* window)
{
    if (window && window_manager) {
        // The window is identified by its Vorpa id cast to int. Nothing happens when there is no
        // window manager.
        window_manager->DestroyWindow(static_cast<int>(window->GetVorpaId()));
    }
}

// ------------------------------------------------------ event operations

// Without a queue (a system that never came up, or one shut down) there is
// nothing to wait for: the operations give the empty event.
bool VorpaSystem::SystemQueueReady()
{
    VORPA_ASSERT(system_up);
    VORPA_ASSERT(system_queue);
    // The assertions flag the misuse, and the return value lets release builds fall back to the
    // empty event.
    return system_queue != nullptr;
}

VorpaEvent VorpaSystem::TakeAndHandle(VorpaEvent e)
{
    // Recorded before the handler sees it, so the global reflects the event being handled.
    most_recent_system_event = e;
    if (input_handler) {
        input_handler->HandleInputEvent(e);
    }
    return e;
}

bool VorpaSystem::UpToDate()
{
    // True when there is no queue, or when the main-thread queue has no pending event.
    return !SystemQueueReady() || !system_queue->HasEvent(MAIN_THREAD);
}

VorpaEvent VorpaSystem::UpdateSystemState()
{
    if (!SystemQueueReady()) {
        return VorpaEvent();
    }
    const VorpaEvent e = system_queue->TakeNextEvent(MAIN_THREAD);
    // An empty poll result skips TakeAndHandle, so most_recent_system_event keeps the last real
    // event.
    return e.type == VORPA_EVENT_NONE ? e : TakeAndHandle(e);
}

VorpaEvent VorpaSystem::WaitForSystemEventAndUpdateState()
{
    if (!SystemQueueReady()) {
        return VorpaEvent();
    }
    // Blocks until an event arrives. Whatever comes back is recorded and handled, with no check on
    // its type.
    return TakeAndHandle(system_queue->WaitForEvent(MAIN_THREAD));
}

VorpaEvent VorpaSystem::TimedWaitForSystemEventAndUpdateState(double timeout)
{
    if (!SystemQueueReady()) {
        return VorpaEvent();
    }
    const VorpaEvent e = system_queue->WaitForEvent(timeout, MAIN_THREAD);
    // An event of type none is returned unrecorded and unhandled.
    if (e.type == VORPA_EVENT_NONE) {
        return e;
    }
    return TakeAndHandle(e);
}

// ------------------------------------------------------ state description

std::string VorpaSystem::PrintVorpaInitState(int state)
{
    // Any other value lists every state with "+" when its bit is set and "-" when it is not. A " |
    // " follows an entry only while set bits above it remain.
    if (state == VORPA_NOT_INSTALLED) {
        return vorpa_init_state_strs[0];
    }
    std::string text;
    for (int bit = 0; bit < VORPA_NUM_INIT_STATES; ++bit) {
        const int flag = 1 << bit;
        text += (state & flag) != 0 ? "+" : "-";
        text += vorpa_init_state_strs[bit + 1];
        state &= ~flag;
        if (state != 0) {
            text += " | ";
        }
    }
    return text;
}

std::string VorpaSystem::PrintFailedVorpaInitStates(int desired_state, int actual_state)
{
    if (desired_state == VORPA_NOT_INSTALLED) {
        return vorpa_init_state_strs[0];
    }
    // Succeeds when every desired bit is also set in actual_state, whatever extra bits it has.
    if ((desired_state & actual_state) == desired_state) {
        return "ALL DESIRED STATES SUCCEEDED TO INITIALIZE";
    }
    // Bits set in actual_state but not desired add a warning prefix before the failure list.
    std::string text = (actual_state & ~desired_state) != 0 ? "EXTRA STATES TURNED ON!" : "";
    text += "FAILED STATES = ";
    for (int bit = 0; bit < VORPA_NUM_INIT_STATES; ++bit) {
        const int flag = 1 << bit;
        // Only bits desired but missing are listed, each as "-NAME-".
        if ((desired_state & flag) != 0 && (actual_state & flag) == 0) {
            text += std::string("-") + vorpa_init_state_strs[bit + 1] + "-";
        }
        desired_state &= ~flag;
        actual_state &= ~flag;
        if (desired_state != actual_state) {
            text += " | ";
        }
    }
    return text;
}
