#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include "Allegro5PlatformFocus.hpp"
#include "Allegro5WindowSystemGuard.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/Mutexes.hpp"
#include "Vorpa/StringWork.hpp"
#include "Vorpa/VorpaLibrary.hpp"
#include "Vorpa/WindowManager.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Clipboard.hpp"
#include "Vorpa/backends/Allegro5/Allegro5EventHandler.hpp"
#include "Vorpa/backends/Allegro5/Allegro5FileSystem.hpp"
#include "Vorpa/backends/Allegro5/Allegro5InputHandler.hpp"
#include "Vorpa/backends/Allegro5/Allegro5ResourceLibrary.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Threads.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Timer.hpp"
#include "Vorpa/backends/Allegro5/Allegro5WindowManager.hpp"

#include <allegro5/allegro_acodec.h>
#include <allegro5/allegro_audio.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>

#include <atomic>
#include <cstdlib>
#include <memory>

namespace {

const char* const kDriverName = "Allegro5";

// The system the exit handler shuts down: set while one exists.
std::atomic<Allegro5System*> live_system{nullptr};

bool Logged(bool result, VorpaLogGuard (*level)(), const char* failure)
{
    if (!result) {
        level() << failure << std::endl;
    }
    return result;
}

} // namespace

int ALLEGRO5_REGISTERED = Allegro5System::RegisterSystem();

// ------------------------------------------------------------------ life

Allegro5System::Allegro5System()
    : VorpaSystem("Allegro5System", "A5SYS")
{
    live_system = this;
}

Allegro5System::~Allegro5System()
{
    Allegro5System::Shutdown();
    Allegro5System* self = this;
    live_system.compare_exchange_strong(self, nullptr);
    Vorpa::VorpaLibrary::ForgetSystem(this);
}

void Allegro5System::Shutdown()
{
    VorpaSystem::Shutdown();
    al_uninstall_system();
}

void Allegro5System::ShutdownAtExit()
{
    if (Allegro5System* sys = live_system.load()) {
        sys->Shutdown();
    }
}

Allegro5System* Allegro5System::Current()
{
    return live_system.load();
}

VorpaSystem* Allegro5System::CreateAllegro5System()
{
    return new Allegro5System();
}

int Allegro5System::RegisterSystem()
{
    return Vorpa::VorpaLibrary::RegisterSystemCreator(kDriverName, CreateAllegro5System);
}

Allegro5System* GetAllegro5System()
{
    // The library forgets its registrations when it shuts down.
    if (!Vorpa::VorpaLibrary::HasSystemCreator(kDriverName)) {
        Allegro5System::RegisterSystem();
    }
    return dynamic_cast<Allegro5System*>(Vorpa::VorpaLibrary::System(kDriverName));
}

void Allegro5System::Rest(double seconds)
{
    al_rest(seconds);
}

double Allegro5System::GetProgramTime()
{
    return al_get_time();
}

VorpaGraphicsContext* Allegro5System::GetGraphicsContext(ALLEGRO_DISPLAY* display)
{
    return FindWindow([display](VorpaWindowManager& manager) -> VorpaGraphicsContext* {
        auto* const a5manager = dynamic_cast<Allegro5WindowManager*>(&manager);
        return a5manager ? a5manager->GetAssociatedContext(display) : nullptr;
    });
}

// ------------------------------------------------------- start-up hooks

bool Allegro5System::PrivateInitializeSystem()
{
    // Before Allegro opens its connections to the window system and starts
    // the thread that reads them, since any thread may be the first to find
    // a connection gone or a request refused. Here, and not in a program, so
    // that every program on the library ends the same way when its display
    // goes.
    HandleLostWindowSystem();
    HandleRefusedRequests();
    // With Allegro's exit-time uninstall; ours runs before it (see header).
    // Allegro's system and its keyboard, mouse and touch drivers ask the
    // server through Xlib alone, whose handler above hears of a lost server
    // or connection before anything can take a missing answer for one: they
    // need no WindowSystemCall.
    const bool installed = al_install_system(ALLEGRO_VERSION_INT, std::atexit);
    if (!Logged(installed, VorpaCritical, "Allegro failed to initialize.")) {
        return false;
    }
    al_register_assert_handler(VorpaAssertHandler);
    static const int exit_handler = std::atexit(ShutdownAtExit);
    static_cast<void>(exit_handler);
    return true;
}

bool Allegro5System::PrivateInitializeImages()
{
    return Logged(al_init_image_addon(), VorpaError, "Allegro failed to initialize image addon.");
}

bool Allegro5System::PrivateInitializeFonts()
{
    al_init_font_addon();
    return true;
}

bool Allegro5System::PrivateInitializeTTFFonts()
{
    return Logged(al_init_ttf_addon(), VorpaError, "Allegro failed to initialize ttf font addon.");
}

bool Allegro5System::PrivateInitializeAudio()
{
    const bool audio = al_install_audio() && al_init_acodec_addon();
    return Logged(audio, VorpaError, "Allegro failed to initialize audio addon.");
}

bool Allegro5System::PrivateInitializeShaders()
{
    return true;
}

bool Allegro5System::PrivateInitializePrimitives()
{
    return Logged(al_init_primitives_addon(), VorpaError, "Allegro 5 failed to initialize primitives addon.");
}

bool Allegro5System::PrivateInstallKeyboard()
{
    return Logged(al_install_keyboard(), VorpaError, "Allegro 5 failed to install keyboard.");
}

bool Allegro5System::PrivateInstallMouse()
{
    return Logged(al_install_mouse(), VorpaError, "Allegro 5 failed to install mouse.");
}

bool Allegro5System::PrivateInstallJoystick()
{
    return Logged(al_install_joystick(), VorpaError, "Allegro 5 failed to install joystick.");
}

bool Allegro5System::PrivateInstallTouch()
{
    // Allegro's X11 touch driver uses Allegro's X connection without checking
    // it: without one (no server named, one that did not answer, or one that
    // went as Allegro started) installing it crashes the process.
    const bool installed = AllegroHasWindowSystem() && al_install_touch_input();
    return Logged(installed, VorpaError, "Allegro 5 failed to install touch.");
}

// -------------------------------------------------------------- factories

VorpaInputHandler* Allegro5System::PrivateCreateInputHandler(std::string objname)
{
    return new Allegro5InputHandler(std::move(objname), this);
}

VorpaEventHandler* Allegro5System::PrivateCreateEventHandler(std::string objname, bool delay_emitted_events)
{
    auto queue = std::make_unique<Allegro5EventHandler>(std::move(objname), delay_emitted_events, this);
    return queue->Create() ? queue.release() : nullptr;
}

VorpaTimer* Allegro5System::PrivateCreateTimer(std::string objname)
{
    return new Allegro5Timer(std::move(objname));
}

VorpaGraphicsContext* Allegro5System::PrivateCreateGraphicsContext(std::string objname, int width, int height,
                                                                   int flags)
{
    VorpaWindowManager* manager = GetWindowManager();
    return manager ? manager->CreateWindow(std::move(objname), width, height, flags) : nullptr;
}

VorpaThread* Allegro5System::PrivateCreateThread(std::string objname, VORPA_THREAD_PROCESS process, void* data)
{
    auto thread = std::make_unique<Allegro5Thread>(std::move(objname));
    if (process && !thread->Create(process, data)) {
        return nullptr; // the thread logged why
    }
    return thread.release();
}

VorpaMutex* Allegro5System::PrivateCreateMutex(std::string objname, bool recursive, bool timed)
{
    auto mutex = std::make_unique<CXX11Mutex>(std::move(objname), true);
    if (!mutex->Create(recursive, timed)) {
        mutex.reset();
        throw VorpaException(StringPrintF("Failed to create %sAllegro 5 mutex", recursive ? "recursive " : ""));
    }
    return mutex.release();
}

VorpaClipboard* Allegro5System::PrivateCreateClipboard(std::string objname)
{
    return new Allegro5Clipboard(std::move(objname), this);
}

VorpaWindowManager* Allegro5System::PrivateCreateWindowManager()
{
    auto manager = std::make_unique<Allegro5WindowManager>(this, "A5WindowManager");
    return manager->Valid() ? manager.release() : nullptr; // it logged why
}

// The system deletes its file system before its resource library.
FileSystem* Allegro5System::PrivateCreateFileSystem()
{
    return new Allegro5FileSystem(GetResourceLibrary());
}

ResourceLibrary* Allegro5System::PrivateCreateResourceLibrary()
{
    return new Allegro5ResourceLibrary();
}
