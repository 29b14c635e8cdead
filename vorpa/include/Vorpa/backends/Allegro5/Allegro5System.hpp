#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5SYSTEM_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5SYSTEM_HPP

// The system on Allegro 5, registered as the driver "Allegro5" while static
// objects are initialized; the first request for that driver creates it.
//
// Exit: a program may return from main with the system up and its threads
// running. Allegro's own exit-time uninstall would then destroy the native
// queues under the waiting threads, so the system shuts itself down at exit
// first (its exit handler is registered after Allegro's and runs before it).
//
// Allegro's uninstall, at Shutdown or at exit, destroys every native queue
// and timer still alive: the backend's queues, timers and threads that the
// system does not own must be gone before it.
//
// How the backend reaches its system: what the system makes is handed what
// it needs by the factory that makes it (a queue, the input handler and its
// device queues, the clipboard get the system; the window manager too, and
// passes itself on to its windows and their images; the file system gets the
// resource library). Objects a program or a test makes itself, and the
// conversion functions that belong to no object, ask Current: the backend's
// one lookup. A program starts from GetAllegro5System.

#include "Vorpa/System.hpp"

#include <allegro5/allegro.h>

#include <string>

class Allegro5System : public VorpaSystem {
public:
    Allegro5System();
    ~Allegro5System() override;

    // The core's, then al_uninstall_system; may run more than once.
    void Shutdown() override;
    void Rest(double seconds) override;
    const char* GetSystemName() override { return "Allegro5"; }

    static double GetProgramTime();
    // The window of a native display; null while there is no Allegro 5
    // window manager to ask.
    VorpaGraphicsContext* GetGraphicsContext(ALLEGRO_DISPLAY* display);

    // The system that exists now, or null; never creates one. The backend's
    // one lookup (see above), for the backend only: safe on its threads,
    // which must not create the system.
    static Allegro5System* Current();
    // The system an object serves: the one handed to it, or else Current,
    // asked at every use, since such an object may outlive a system.
    static Allegro5System* Serving(Allegro5System* handed) { return handed != nullptr ? handed : Current(); }

    static VorpaSystem* CreateAllegro5System();
    static int RegisterSystem();

private:
    bool PrivateInitializeSystem() override;
    bool PrivateInitializeImages() override;
    bool PrivateInitializeFonts() override;
    bool PrivateInitializeTTFFonts() override;
    bool PrivateInitializeAudio() override;
    bool PrivateInitializeShaders() override;
    bool PrivateInitializePrimitives() override;

    bool PrivateInstallKeyboard() override;
    bool PrivateInstallMouse() override;
    bool PrivateInstallJoystick() override;
    bool PrivateInstallTouch() override;

    VorpaInputHandler* PrivateCreateInputHandler(std::string objname) override;
    VorpaEventHandler* PrivateCreateEventHandler(std::string objname, bool delay_emitted_events) override;
    VorpaTimer* PrivateCreateTimer(std::string objname) override;
    VorpaGraphicsContext* PrivateCreateGraphicsContext(std::string objname, int width, int height,
                                                       int flags) override;
    VorpaThread* PrivateCreateThread(std::string objname, VORPA_THREAD_PROCESS process, void* data) override;
    VorpaMutex* PrivateCreateMutex(std::string objname, bool recursive, bool timed) override;
    VorpaClipboard* PrivateCreateClipboard(std::string objname) override;
    VorpaWindowManager* PrivateCreateWindowManager() override;
    FileSystem* PrivateCreateFileSystem() override;
    ResourceLibrary* PrivateCreateResourceLibrary() override;

    static void ShutdownAtExit();
};

// The system of the driver "Allegro5", created on the first request; null
// when that driver's system is of another kind. Asked of the library every
// time, never kept: a system that was destroyed is not handed out again,
// and after the library shut down a new one is made. A program's way in;
// the backend never creates its system.
Allegro5System* GetAllegro5System();

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5SYSTEM_HPP
