#ifndef VORPA_SYSTEM_HPP
#define VORPA_SYSTEM_HPP

// The platform system object: the one object through which a program starts
// the platform and gets everything else.
//
// Every platform step is a hook whose name begins with Private; a backend
// implements them and registers its creation function with the driver
// registry. The public operation of the same name wraps its hook with logging
// and state keeping. Nothing but the file system's and resource library's
// makers reaches the hooks of a system whose platform did not start (or has
// been shut down): those steps fail and the factories make nothing.
//
// The system owns everything its factories make until the matching Free call
// or Shutdown. Start-up, the factories, Shutdown and the event operations run
// on the main thread; the lists and pointers have no lock. Other threads (the
// backend's event threads stamping events with the active window) use
// GetActiveWindow and FindWindow only, which are safe against Shutdown
// deleting the window manager; they never keep what GetWindowManager returns.

#include "Vorpa/Events.hpp"
#include "Vorpa/Object.hpp"
#include "Vorpa/SharedObject.hpp"
#include "Vorpa/Threads.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class FileSystem;
class ResourceLibrary;
class VorpaClipboard;
class VorpaEventHandler;
class VorpaGraphicsContext;
class VorpaInputHandler;
class VorpaMutex;
class VorpaTimer;
class VorpaWindowManager;

// Start-up flags, one bit per part of the platform.
enum VORPA_INIT_STATE : std::int32_t {
    VORPA_NOT_INSTALLED = 0,
    VORPA_SYSTEM = 1,
    VORPA_IMAGES = 2,
    VORPA_FONTS = 4,
    VORPA_TTF_FONTS = 8,
    VORPA_AUDIO = 16,
    VORPA_SHADERS = 32,
    VORPA_PRIMITIVES = 64,
    VORPA_KEYBOARD = 128,
    VORPA_MOUSE = 256,
    VORPA_JOYSTICK = 512,
    VORPA_TOUCH = 1024
};

constexpr std::int32_t VORPA_STANDARD_SYSTEM = VORPA_SYSTEM | VORPA_IMAGES | VORPA_FONTS | VORPA_TTF_FONTS | VORPA_AUDIO;
constexpr std::int32_t VORPA_STANDARD_INPUT = VORPA_KEYBOARD | VORPA_MOUSE | VORPA_JOYSTICK | VORPA_TOUCH;
constexpr std::int32_t VORPA_GENERAL_SETUP = VORPA_STANDARD_SYSTEM | VORPA_STANDARD_INPUT;
constexpr std::int32_t VORPA_FULL_SETUP = VORPA_GENERAL_SETUP | VORPA_SHADERS | VORPA_PRIMITIVES;

static_assert(VORPA_STANDARD_SYSTEM == 31 && VORPA_STANDARD_INPUT == 1920, "start-up flag sets");
static_assert(VORPA_GENERAL_SETUP == 1951 && VORPA_FULL_SETUP == 2047, "start-up flag sets");

constexpr int VORPA_NUM_INIT_STATES = 11;

// Indexed by bit number + 1; index 0 names the empty set.
extern const char* const vorpa_init_state_strs[VORPA_NUM_INIT_STATES + 1];

// The latest event taken by the system's event operations; written only on
// the main thread.
extern VorpaEvent most_recent_system_event;

class VorpaSystem : public VorpaObject {
public:
    // Seconds per tick of the system timer.
    static const float system_timer_rate;

    // Registers shutdown_dll to run at process exit, once per system.
    VorpaSystem(std::string objclass, std::string objname);
    VorpaSystem(const VorpaSystem&) = delete;
    VorpaSystem& operator=(const VorpaSystem&) = delete;
    ~VorpaSystem() override;

private:
    virtual bool PrivateInitializeSystem() = 0;
    virtual bool PrivateInitializeImages() = 0;
    virtual bool PrivateInitializeFonts() = 0;
    virtual bool PrivateInitializeTTFFonts() = 0;
    virtual bool PrivateInitializeAudio() = 0;
    virtual bool PrivateInitializeShaders() = 0;
    virtual bool PrivateInitializePrimitives() = 0;

    virtual bool PrivateInstallKeyboard() = 0;
    virtual bool PrivateInstallMouse() = 0;
    virtual bool PrivateInstallJoystick() = 0;
    virtual bool PrivateInstallTouch() = 0;

    // Each makes a new object of the backend's class, or returns null.
    virtual VorpaInputHandler* PrivateCreateInputHandler(std::string objname) = 0;
    virtual VorpaEventHandler* PrivateCreateEventHandler(std::string objname, bool delay_events) = 0;
    virtual VorpaTimer* PrivateCreateTimer(std::string objname) = 0;
    virtual VorpaGraphicsContext* PrivateCreateGraphicsContext(std::string objname, int width, int height,
                                                               int flags) = 0;
    virtual VorpaThread* PrivateCreateThread(std::string objname, VORPA_THREAD_PROCESS process, void* data) = 0;
    virtual VorpaMutex* PrivateCreateMutex(std::string objname, bool recursive, bool timed) = 0;
    virtual VorpaClipboard* PrivateCreateClipboard(std::string objname) = 0;

    virtual VorpaWindowManager* PrivateCreateWindowManager() = 0;
    virtual FileSystem* PrivateCreateFileSystem() = 0;
    virtual ResourceLibrary* PrivateCreateResourceLibrary() = 0;

public:
    // Releases everything the system owns; a backend extends it to shut the
    // platform down. It may run more than once.
    virtual void Shutdown();

    // Starts the platform and the flagged optional parts, always installs the
    // four input devices, then finalizes. Returns the flags now up, which can
    // hold more than was asked.
    virtual int Initialize(int state);
    // The platform and every optional part; no input, no finalizing.
    virtual bool InitializeAll();
    virtual bool InstallAll();

    virtual void Rest(double seconds) = 0;
    // The driver's name, which the names of the system objects begin with.
    virtual const char* GetSystemName() = 0;

    // Also points the abort signal and the terminate handler at EpicFail.
    bool InitializeSystem();
    bool InitializeImages();
    bool InitializeFonts();
    bool InitializeTTFFonts();
    bool InitializeAudio();
    bool InitializeShaders();
    bool InitializePrimitives();

    // A device that installs is connected to the system input handler, and
    // the system queue listens to the handler; the first success creates
    // both.
    bool InstallKeyboard();
    bool InstallMouse();
    bool InstallJoystick();
    bool InstallTouch();

    // Makes whatever is still missing of the system objects and makes the
    // system timer the input timer and a source of the system queue. The
    // system stays up only when all five exist and the timer is valid.
    bool FinalizeSystem();

    int VorpaInitState() const;
    bool SystemUp() const { return system_up; }
    bool ImagesUp() const { return images_up; }
    bool FontsUp() const { return fonts_up; }
    bool TTFFontsUp() const { return ttf_fonts_up; }
    bool AudioUp() const { return audio_up; }
    bool ShadersUp() const { return shaders_up; }
    bool PrimitivesUp() const { return primitives_up; }
    bool KeyboardRunning() const { return keyboard_running; }
    bool MouseRunning() const { return mouse_running; }
    bool JoystickRunning() const { return joystick_running; }
    bool TouchRunning() const { return touch_running; }

    // The system input handler, queue and timer, made on first request; a
    // backend that makes none raises VorpaException. The timer is not started.
    VorpaInputHandler* GetSystemInput();
    VorpaEventHandler* GetSystemQueue();
    VorpaTimer* GetSystemTimer();
    // Both null before FinalizeSystem.
    VorpaClipboard* GetSystemClipboard() { return system_clipboard; }
    VorpaWindowManager* GetWindowManager() { return window_manager.get(); }
    // Made on first request.
    FileSystem* GetFileSystem();
    ResourceLibrary* GetResourceLibrary();
    // Null while there is no window manager. Any thread.
    VorpaGraphicsContext* GetActiveWindow();
    // Asks the window manager for a window, under the guard that Shutdown
    // takes to retire it; null while there is none. Any thread.
    VorpaGraphicsContext* FindWindow(const std::function<VorpaGraphicsContext*(VorpaWindowManager&)>& lookup);

    // Seconds since program start; event time stamps and frame timing use it.
    static double GetProgramTime();

    // The system owns what these make. Null when the backend makes nothing or
    // the system is not up.
    VorpaInputHandler* CreateInputHandler(std::string objname);
    VorpaEventHandler* CreateEventHandler(std::string objname, bool delay_events);
    VorpaTimer* CreateTimer(std::string objname);
    VorpaThread* CreateThread(std::string objname, VORPA_THREAD_PROCESS process, void* data);
    VorpaMutex* CreateMutex(std::string objname, bool recursive, bool timed);
    VorpaClipboard* CreateClipboard(std::string objname);
    // The window belongs to the window manager; the system queue listens to it.
    VorpaGraphicsContext* CreateGraphicsContext(std::string objname, int width, int height, int flags);

    // Each deletes an object the system owns; anything else is left alone.
    // The system's own input handler, timer, queue and clipboard go only with
    // Shutdown.
    void FreeInputHandler(VorpaInputHandler* handler);
    void FreeEventHandler(VorpaEventHandler* event_handler);
    void FreeTimer(VorpaTimer* timer);
    void FreeThread(VorpaThread* thread);
    void FreeMutex(VorpaMutex* mutex);
    void FreeClipboard(VorpaClipboard* clipboard);
    void FreeGraphicsContext(VorpaGraphicsContext* window);

    // The event operations of the main thread. Each event taken becomes the
    // most recent system event and a step of the process-wide input state.
    bool UpToDate();
    // An empty event, changing nothing, when the queue is empty.
    VorpaEvent UpdateSystemState();
    VorpaEvent WaitForSystemEventAndUpdateState();
    // An empty event when nothing came within timeout seconds.
    VorpaEvent TimedWaitForSystemEventAndUpdateState(double timeout);

    static std::string PrintVorpaInitState(int state);
    static std::string PrintFailedVorpaInitStates(int desired_state, int actual_state);

    static void shutdown_dll();
    static void signal_handler(int signal_number);

protected:
    VorpaWindowManager* CreateWindowManager() { return PrivateCreateWindowManager(); }
    FileSystem* CreateFileSystem() { return PrivateCreateFileSystem(); }
    ResourceLibrary* CreateResourceLibrary() { return PrivateCreateResourceLibrary(); }

    PointerManager<VorpaEventHandler> queues;
    PointerManager<VorpaInputHandler> inputs;
    PointerManager<VorpaTimer> timers;
    PointerManager<VorpaThread> threads;
    PointerManager<VorpaMutex> mutexes;
    PointerManager<VorpaClipboard> clipboards;

    // The system objects; each is also held in its list.
    VorpaInputHandler* input_handler = nullptr;
    VorpaTimer* system_timer = nullptr;
    VorpaEventHandler* system_queue = nullptr;
    VorpaClipboard* system_clipboard = nullptr;

    // Changed only under window_manager_guard (read there by other threads).
    std::unique_ptr<VorpaWindowManager> window_manager;
    std::unique_ptr<FileSystem> file_system;
    std::unique_ptr<ResourceLibrary> resource_library;

    bool system_up = false;
    bool images_up = false;
    bool fonts_up = false;
    bool ttf_fonts_up = false;
    bool audio_up = false;
    bool shaders_up = false;
    bool primitives_up = false;
    bool keyboard_running = false;
    bool mouse_running = false;
    bool joystick_running = false;
    bool touch_running = false;

private:
    // Taken before the window manager's own mutex, never while holding it.
    std::mutex window_manager_guard;

    typedef bool (VorpaSystem::*StepHook)();
    typedef void (VorpaInputHandler::*DeviceStep)();

    // Runs the hook only while the platform is up; stores and logs the result.
    bool RunStep(StepHook hook, bool& flag, const char* success, const char* failure);
    void ConnectDevice(DeviceStep prepare, DeviceStep start, bool queue_first);
    void MakeMissingSystemObjects();
    bool SystemTimerValid();
    void HookUpSystemTimer();
    // The factories' common part: the list owns what the hook made.
    template <class T, class Hook>
    T* Keep(PointerManager<T>& list, const char* factory, Hook make);
    template <class T>
    bool IsSystemObject(T* object, T* system_object, const char* free_operation);
    VorpaEvent TakeAndHandle(VorpaEvent e);
    bool SystemQueueReady();
    void ForgetInputTimerIfOwned(VorpaTimer* timer);
    void DeleteSingleOwned();
    void ClearSystemState();
};

#endif // VORPA_SYSTEM_HPP
