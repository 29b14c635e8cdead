/*
 * Describes mouse pointers and keeps sets of them indexed by pointer type, plus a manager that
 * chooses the shown pointer. The manager keeps a stack of owners so that releasing a pointer
 * brings back the previous owner's. Each set owns its entries and releases each one's native
 * cursor before deleting it. The manager fills a system set with SystemMousePointer objects when
 * it is built, and fills a custom set through SetCustomPointer. Owners and the current pointer are
 * kept as addresses of set slots, so a pointer replaced in its slot is what they find next.
 */
#include "Vorpa/MousePointer.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/Image.hpp"

#include <iterator>

// Indexed by MOUSE_POINTER_TYPE, so the names must stay in enum order, one for each type.
const char* const pointer_names[NUM_POINTERS] = {"NORMAL",  "ARROW", "BUSY", "QUESTION", "EDIT", "GRAB",
                                                 "GRABBED", "NWSE",  "NS",   "NESW",     "EW",   "CUSTOM"};

namespace {

// Whether ptype names one of the twelve types.
bool IsPointerType(MOUSE_POINTER_TYPE ptype)
{
    // Relies on POINTER_NORMAL being the first type and NUM_POINTERS being one past the last;
    // NUM_POINTERS itself gives false.
    return ptype >= POINTER_NORMAL && ptype < NUM_POINTERS;
}

} // namespace

MousePointerInfo::MousePointerInfo(MOUSE_POINTER_TYPE ptype, VorpaImage* img, int fx, int fy, bool is_system_pointer)
    : pointer_type(ptype), system_pointer_in_use(is_system_pointer), image(img), alignx(fx), aligny(fy)
{
    // An alignment of -1 means the image's centre. The image is needed only when one of the two
    // must be worked out, so with both given img may be null.
    if (fx != -1 && fy != -1) {
        return;
    }
    VORPA_REQUIRE(img && img->Valid());
    if (fx == -1) {
        // For example, a 32 by 32 image with fx = -1 and fy = 4 gives alignx 16 and aligny 4.
        alignx = img->W() / 2;
    }
    if (fy == -1) {
        aligny = img->H() / 2;
    }
}

// ------------------------------------------------------------ system pointer

SystemMousePointer::SystemMousePointer(MOUSE_POINTER_TYPE type)
{
    VORPA_ASSERT(type != NUM_POINTERS);
    mpinfo.pointer_type = type;
    mpinfo.system_pointer_in_use = true;
}

bool SystemMousePointer::Create(MousePointerInfo /*info*/)
{
    return false;
}

void SystemMousePointer::Free()
{
}

bool SystemMousePointer::Valid()
{
    return false;
}

// ------------------------------------------------------------------- the set

MousePointerSet::MousePointerSet()
{
    // Every entry, the spare one included, starts null, which Free and operator[] rely on.
    pointer_set.fill(nullptr);
}

MousePointerSet::~MousePointerSet()
{
    Free();
}

// Returns a reference so that callers can store a new pointer straight into the slot; the set then
// owns it.
MousePointer*& MousePointerSet::operator[](MOUSE_POINTER_TYPE type)
{
    VORPA_ASSERT(type != NUM_POINTERS);
    if (!IsPointerType(type)) {
        // Whatever a caller left in the spare entry is no pointer of the set.
        delete pointer_set[NUM_POINTERS];
        pointer_set[NUM_POINTERS] = nullptr;
        return pointer_set[NUM_POINTERS];
    }
    return pointer_set[type];
}

void MousePointerSet::Free()
{
    // Walks the whole array, so the spare entry is freed too.
    for (MousePointer*& pointer : pointer_set) {
        if (pointer != nullptr) {
            pointer->Free();
            delete pointer;
            pointer = nullptr;
        }
    }
}

// --------------------------------------------------------------- the manager

MousePointerManager::MousePointerManager(VorpaGraphicsContext* window)
    : display(window), pointer_set_in_use(&custom_pointer_set)
{
    VORPA_ASSERT(window);
    // Every type has a system pointer from construction onward.
    SetupSystemPointers();
}

MousePointerManager::~MousePointerManager()
{
    FreePointers();
}

void MousePointerManager::SetupSystemPointers()
{
    // Freed first so that a second call does not leak the pointers made by the first.
    system_pointer_set.Free();
    for (int type = POINTER_NORMAL; type < NUM_POINTERS; ++type) {
        const auto ptype = static_cast<MOUSE_POINTER_TYPE>(type);
        system_pointer_set[ptype] = new SystemMousePointer(ptype);
    }
}

void MousePointerManager::FreePointers()
{
    custom_pointer_set.Free();
    system_pointer_set.Free();
}

// The type is checked before the set is indexed: a set hands out its spare
// entry for a type outside the twelve and empties it on the way.
bool MousePointerManager::AcquireMousePointer(void* caller, MOUSE_POINTER_TYPE ptype, bool use_system_pointer)
{
    VORPA_ASSERT(ptype != NUM_POINTERS);
    if (!IsPointerType(ptype)) {
        return false;
    }
    // Asking for the system pointer overrides whichever set is in use.
    MousePointerSet& set = use_system_pointer ? system_pointer_set : *pointer_set_in_use;
    // The slot's address is kept rather than the pointer, so a later SetCustomPointer on this type
    // is seen by ReleaseMousePointer and ReAcquireMouse.
    MousePointer** slot = &set[ptype];
    const bool ok = SelectMousePointerDirect(slot);
    if (ok) {
        // An owner that is already the newest keeps its recorded slot.
        if (mouse_owners.empty() || mouse_owners.back().first != caller) {
            mouse_owners.emplace_back(caller, slot);
        }
        current_pointer = slot;
    }
    return ok;
}

void MousePointerManager::ReleaseMousePointer(const void* caller)
{
    VORPA_ASSERT(caller != this);
    VORPA_ASSERT(mouse_owners.size());
    // The bottom owner never leaves, and an empty list has nothing to give back.
    if (caller == this || mouse_owners.empty()) {
        return;
    }
    // Only the newest owner's release switches the cursor; releasing an older owner just drops its
    // record.
    if (mouse_owners.back().first == caller) {
        mouse_owners.pop_back();
        VORPA_ASSERT(mouse_owners.size());
        if (mouse_owners.empty()) {
            return;
        }
        const bool oldmp_restored = SelectMousePointerDirect(mouse_owners.back().second);
        VORPA_ASSERT(oldmp_restored);
        return;
    }
    for (auto it = mouse_owners.rbegin(); it != mouse_owners.rend(); ++it) {
        if (it->first == caller) {
            // std::next(it).base() turns the reverse iterator into a forward one for the same
            // element. For owners [A, B, C], releasing B erases B and the cursor stays on C's
            // pointer.
            mouse_owners.erase(std::next(it).base());
            return;
        }
    }
}

void MousePointerManager::ReAcquireMouse()
{
    // Does nothing if no pointer has been chosen yet, or if the chosen slot was emptied by a set's
    // Free.
    if (current_pointer != nullptr && *current_pointer != nullptr) {
        SelectMousePointerDirect(current_pointer);
    }
}

bool MousePointerManager::SetCustomPointer(MousePointerInfo info)
{
    const MOUSE_POINTER_TYPE ptype = info.pointer_type;
    VORPA_ASSERT(ptype != NUM_POINTERS);
    if (!IsPointerType(ptype)) {
        return false;
    }
    // The new pointer is built before the old one is touched, so a failure leaves the current
    // entry in place.
    MousePointer* made = CreateMousePointer(info);
    if (made == nullptr) {
        return false;
    }
    MousePointer*& entry = custom_pointer_set[ptype];
    MousePointer* replaced = entry;
    // Nothing is selected here: the new pointer shows the next time this slot is selected, for
    // example through ReAcquireMouse.
    entry = made;
    // Released as the set releases its pointers: the native cursor first.
    if (replaced != nullptr) {
        replaced->Free();
        delete replaced;
    }
    return true;
}
