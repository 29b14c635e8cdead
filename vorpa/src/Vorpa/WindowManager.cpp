#include "Vorpa/WindowManager.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/GraphicsContext.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/Mutexes.hpp"
#include "Vorpa/ObjectRegistry.hpp"
#include "Vorpa/StringWork.hpp"
#include "Vorpa/System.hpp"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

std::int32_t WindowId(const VorpaGraphicsContext* window)
{
    return static_cast<std::int32_t>(window->GetVorpaId());
}

VorpaEventHandler* SystemQueueOf(VorpaSystem* sys)
{
    return sys != nullptr ? sys->GetSystemQueue() : nullptr;
}

// By address alone: a focus change may arrive for a window already deleted.
VorpaWindowManager::WINDOW_MAP::const_iterator FiledEntry(const VorpaWindowManager::WINDOW_MAP& windows,
                                                          const VorpaGraphicsContext* window)
{
    return std::find_if(windows.begin(), windows.end(),
                        [window](const VorpaWindowManager::WINDOW_MAP::value_type& entry) {
                            return entry.second == window;
                        });
}

} // namespace

VorpaWindowManager::VorpaWindowManager(VorpaSystem* sys, std::string objclass, std::string objname)
    : VorpaObject(std::move(objclass), std::move(objname), true), parent_system(sys)
{
}

VorpaWindowManager::~VorpaWindowManager()
{
    CloseWindows();
}

VorpaGraphicsContext* VorpaWindowManager::CreateWindow(std::string objname, int width, int height, int flags)
{
    VORPA_ASSERT(manager_mutex && manager_mutex->Valid());
    // Held until it is filed, so that a rejected window does not outlive the throw.
    std::unique_ptr<VorpaGraphicsContext> made(PrivateCreateWindow(std::move(objname), width, height, flags));
    if (!made) {
        return nullptr;
    }
    if (!made->Valid()) {
        throw VorpaException("VorpaWindowManager::CreateWindow - Failed to create valid window!");
    }
    VorpaGraphicsContext* window = made.release();

    {
        VorpaMutexLock hold(our_thread, manager_mutex, VORPA__FUNC);
        window_map[WindowId(window)] = window;
        // A new window may have the address of one closed before.
        closed_windows.erase(window);
        ++window_count;
        active_window = window;
    }
    PrivateWindowFiled(window);

    VORPA_ASSERT(parent_system);
    if (VorpaEventHandler* queue = SystemQueueOf(parent_system)) {
        queue->ListenTo(window, MAIN_THREAD);
    }
    return window;
}

// The entry is emptied and the window stops being active before it is
// deleted: other threads read the active window to stamp their events, and a
// focus change that arrives while the window closes must find it gone.
void VorpaWindowManager::DestroyWindow(int window_eid)
{
    VORPA_ASSERT(manager_mutex && manager_mutex->Valid());
    VorpaGraphicsContext* const window = TakeOutOfService(window_eid);
    if (window == nullptr) {
        return;
    }
    VORPA_ASSERT(parent_system);
    if (VorpaEventHandler* queue = SystemQueueOf(parent_system)) {
        queue->StopListeningTo(window, MAIN_THREAD);
    }
    VorpaInfo() << StringPrintF("VorpaWindowManager::DestroyWindow - destroying %s", window->FullName()) << std::endl;
    delete window;
    --window_count;
}

VorpaWindowManager::WINDOW_MAP VorpaWindowManager::WindowMapCopy()
{
    VorpaMutexLock hold(our_thread, manager_mutex, VORPA__FUNC);
    return window_map;
}

VorpaGraphicsContext* VorpaWindowManager::TakeOutOfService(int window_eid)
{
    VorpaMutexLock hold(our_thread, manager_mutex, VORPA__FUNC);
    const WINDOW_MAP::iterator it = window_map.find(window_eid);
    if (it == window_map.end()) {
        VorpaWarn() << "VorpaWindowManager::DestroyWindow - attempting to destroy an unregistered window. Ignored."
                    << std::endl;
        return nullptr;
    }
    VorpaGraphicsContext* const window = it->second;
    if (window == nullptr) {
        VorpaWarn() << "VorpaWindowManager::DestroyWindow - attempting to destroy null window. Ignored." << std::endl;
        return nullptr;
    }
    it->second = nullptr;
    closed_windows.insert(window);
    if (active_window == window) {
        active_window = nullptr;
    }
    return window;
}

void VorpaWindowManager::CloseWindows()
{
    // The backend's start-up clean-up comes here before the mutex exists.
    if (window_count == 0) {
        return;
    }
    VORPA_ASSERT(manager_mutex && manager_mutex->Valid());
    const WINDOW_MAP windows = WindowMapCopy();

    for (WINDOW_MAP::const_iterator it = windows.begin(); it != windows.end(); ++it) {
        if (it->second == nullptr) {
            continue;
        }
        VORPA_ASSERT(GetValidById(it->first));
        VorpaInfo() << StringPrintF("VorpaWindowManager::CloseWindows - About to close window %s.",
                                    it->second->FullName())
                    << std::endl;
        DestroyWindow(it->first);
    }
    VORPA_ASSERT(window_count == 0);
}

VorpaGraphicsContext* VorpaWindowManager::GetActiveWindow()
{
    VORPA_ASSERT(manager_mutex && manager_mutex->Valid());
    VorpaMutexLock hold(our_thread, manager_mutex, VORPA__FUNC);
    return active_window;
}

int VorpaWindowManager::GiveWindowFocus(int window_eid)
{
    VORPA_ASSERT(manager_mutex && manager_mutex->Valid());
    return PrivateGiveWindowFocus(window_eid);
}

// Only a window that is still filed becomes active. A switch-in that arrives
// while or after its window is destroyed is dropped without following the
// pointer, which may already be freed; only a window never filed here is an
// error.
void VorpaWindowManager::SwitchIn(VorpaGraphicsContext* window)
{
    VORPA_ASSERT(manager_mutex && manager_mutex->Valid());
    VORPA_REQUIRE(window);
    VorpaMutexLock hold(our_thread, manager_mutex, VORPA__FUNC);
    const WINDOW_MAP::const_iterator it = FiledEntry(window_map, window);
    if (it == window_map.end() && closed_windows.count(window) != 0) {
        return;
    }
    VORPA_ASSERT(it != window_map.end());
    if (it != window_map.end()) {
        VORPA_ASSERT(it->second);
        active_window = window;
    }
}

// As in SwitchIn, a closed window's pointer is never followed: only the check
// for a window never filed here reads its id, and that window is alive.
void VorpaWindowManager::SwitchOut(VorpaGraphicsContext* window)
{
    VORPA_ASSERT(manager_mutex && manager_mutex->Valid());
    VORPA_REQUIRE(window);
    VorpaMutexLock hold(our_thread, manager_mutex, VORPA__FUNC);
    if (FiledEntry(window_map, window) == window_map.end() && closed_windows.count(window) == 0) {
        VORPA_ASSERT(window_map.find(window->GetVorpaId()) != window_map.end());
    }
    if (active_window == window) {
        active_window = nullptr;
    }
}
