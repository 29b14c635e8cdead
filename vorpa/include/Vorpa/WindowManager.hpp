#ifndef VORPA_WINDOWMANAGER_HPP
#define VORPA_WINDOWMANAGER_HPP

// The system's registry of open windows: it creates windows through its
// backend, files them by object id, counts them, remembers the active one,
// connects each new window to the system event queue and destroys windows
// again. The manager owns the windows it files.
//
// The backend makes the manager mutex and thread, creates the native windows
// and, on its own thread, calls SwitchIn and SwitchOut as the focus moves.
// The manager mutex guards the map and the active window; it is never held
// while a window is created or deleted or while the system queue's
// subscriptions change. Every lock of it is taken with our_thread's identity,
// whichever thread calls.

#include "Vorpa/EventQueue.hpp"
#include "Vorpa/Object.hpp"

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>

class VorpaGraphicsContext;
class VorpaMutex;
class VorpaSystem;
class VorpaThread;

class VorpaWindowManager : public VorpaObject, public VorpaEventSource {
public:
    // A destroyed window keeps its entry, with a null window.
    typedef std::map<std::int32_t, VorpaGraphicsContext*> WINDOW_MAP;

    VorpaWindowManager(VorpaSystem* sys, std::string objclass, std::string objname);
    VorpaWindowManager(const VorpaWindowManager&) = delete;
    VorpaWindowManager& operator=(const VorpaWindowManager&) = delete;
    ~VorpaWindowManager() override;

protected:
    // Null, or a window that is not valid, when it fails. flags are
    // VORPA_DISPLAY_FLAGS.
    virtual VorpaGraphicsContext* PrivateCreateWindow(std::string objname, int width, int height, int flags) = 0;
    virtual int PrivateGiveWindowFocus(int window_eid) = 0;
    // After a new window is filed and active, before the system queue
    // listens to it: from here on a focus change for it finds it filed.
    virtual void PrivateWindowFiled(VorpaGraphicsContext*) {}

public:
    // The new window becomes the active one and the system queue listens to
    // it. A window that the backend did not make valid raises VorpaException.
    VorpaGraphicsContext* CreateWindow(std::string objname, int width, int height, int flags);
    void DestroyWindow(int window_eid);
    // In ascending id order.
    void CloseWindows();
    VorpaGraphicsContext* GetActiveWindow();
    int GiveWindowFocus(int window_eid);
    // Without the lock, from any thread.
    int WindowCount() const { return window_count; }

protected:
    // The backend's thread, as a window gains or loses the focus.
    void SwitchIn(VorpaGraphicsContext* window);
    void SwitchOut(VorpaGraphicsContext* window);

    VorpaSystem* parent_system;
    VorpaThread* manager_thread = nullptr; // the backend's
    VorpaMutex* manager_mutex = nullptr;   // the backend's
    WINDOW_MAP window_map;
    std::atomic<std::int32_t> window_count{0};
    VorpaGraphicsContext* active_window = nullptr;
    VorpaThread* our_thread = nullptr;

private:
    // Each takes the manager mutex itself.
    WINDOW_MAP WindowMapCopy();
    // Empties the window's entry and returns the window, or warns and returns
    // null for an entry that is missing or already empty.
    VorpaGraphicsContext* TakeOutOfService(int window_eid);

    // The addresses of the windows destroyed here, never followed: a late
    // focus change for one of them is no error. Guarded by manager_mutex.
    std::set<const VorpaGraphicsContext*> closed_windows;
};

#endif // VORPA_WINDOWMANAGER_HPP
