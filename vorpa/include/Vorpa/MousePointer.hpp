#ifndef VORPA_MOUSEPOINTER_HPP
#define VORPA_MOUSEPOINTER_HPP

// Mouse pointer shapes and the per-window manager that decides which one is
// shown. Shapes are the platform's own (system pointers) or made from an
// image with a focus point (custom pointers). Whoever acquires a pointer
// becomes its newest owner; when the newest owner releases it, the pointer of
// the owner before it comes back. The manager itself is the bottom owner and
// never leaves. The backend makes the native cursors and shows them.

#include <array>
#include <list>
#include <utility>

class VorpaGraphicsContext;
class VorpaImage;

enum MOUSE_POINTER_TYPE {
    POINTER_NORMAL = 0,
    POINTER_ARROW = 1,
    POINTER_BUSY = 2,
    POINTER_QUESTION = 3,
    POINTER_EDIT = 4,
    POINTER_GRAB = 5,
    POINTER_GRABBED = 6,
    POINTER_NWSE = 7,
    POINTER_NW = POINTER_NWSE,
    POINTER_SE = POINTER_NWSE,
    POINTER_NS = 8,
    POINTER_N = POINTER_NS,
    POINTER_S = POINTER_NS,
    POINTER_NESW = 9,
    POINTER_NE = POINTER_NESW,
    POINTER_SW = POINTER_NESW,
    POINTER_EW = 10,
    POINTER_E = POINTER_EW,
    POINTER_W = POINTER_EW,
    POINTER_CUSTOM = 11,
    NUM_POINTERS = 12 // the number of types, not a type
};

extern const char* const pointer_names[NUM_POINTERS];

class MousePointerInfo {
public:
    MousePointerInfo() = default;
    // A focus coordinate of -1 stands for the image's centre; the image must
    // then be valid.
    MousePointerInfo(MOUSE_POINTER_TYPE ptype, VorpaImage* img, int fx, int fy, bool is_system_pointer);

    MOUSE_POINTER_TYPE pointer_type = POINTER_NORMAL;
    bool system_pointer_in_use = false;
    VorpaImage* image = nullptr; // not owned
    int alignx = 0;
    int aligny = 0;
};

// A pointer owns its native cursor.
class MousePointer {
public:
    MousePointer() = default;
    MousePointer(const MousePointer&) = delete;
    MousePointer& operator=(const MousePointer&) = delete;
    virtual ~MousePointer() = default;

    virtual bool Create(MousePointerInfo info) = 0;
    virtual void Free() = 0;
    virtual bool Valid() = 0;

    MousePointerInfo GetInfo() const { return mpinfo; }

protected:
    MousePointerInfo mpinfo;
};

// Stands for one of the platform's shapes: it has no native object of its
// own, the backend shows the shape its info names.
class SystemMousePointer : public MousePointer {
public:
    explicit SystemMousePointer(MOUSE_POINTER_TYPE type);

    bool Create(MousePointerInfo info) override;
    void Free() override;
    bool Valid() override;
};

// One pointer per type, owned by the set.
class MousePointerSet {
public:
    MousePointerSet();
    MousePointerSet(const MousePointerSet&) = delete;
    MousePointerSet& operator=(const MousePointerSet&) = delete;
    ~MousePointerSet();

    // A type outside the twelve gets a spare entry that stands for no type,
    // so nothing is ever read or written past the set.
    MousePointer*& operator[](MOUSE_POINTER_TYPE type);
    void Free();

private:
    std::array<MousePointer*, NUM_POINTERS + 1> pointer_set;
};

class MousePointerManager {
protected:
    typedef std::pair<void*, MousePointer**> OWNER;

    explicit MousePointerManager(VorpaGraphicsContext* window);

    // The new pointer is the caller's.
    virtual MousePointer* CreateMousePointer(MousePointerInfo info) = 0;
    // Shows the pointer held in slot and, on success, makes slot current.
    virtual bool SelectMousePointerDirect(MousePointer** slot) = 0;

public:
    MousePointerManager(const MousePointerManager&) = delete;
    MousePointerManager& operator=(const MousePointerManager&) = delete;
    virtual ~MousePointerManager();

    virtual void ShowMouse() = 0;
    virtual void HideMouse() = 0;
    // In window pixels.
    virtual void SetMousePosition(int x, int y) = 0;

    // On success caller becomes the newest owner (or, when it is already,
    // only the shown pointer changes); a refused selection records nothing.
    bool AcquireMousePointer(void* caller, MOUSE_POINTER_TYPE ptype, bool use_system_pointer);
    // The newest owner's release brings back the pointer of the owner before
    // it; an older owner's release only drops its newest entry.
    void ReleaseMousePointer(const void* caller);
    void ReAcquireMouse();
    // Replaces the custom pointer of the info's type. When the backend makes
    // no pointer, the old one stays. The shown pointer is not changed.
    bool SetCustomPointer(MousePointerInfo info);
    void FreePointers();

protected:
    void SetupSystemPointers();

    VorpaGraphicsContext* display;
    MousePointerSet custom_pointer_set;
    MousePointerSet system_pointer_set;
    MousePointerSet* pointer_set_in_use;
    MousePointer** current_pointer = nullptr;
    std::list<OWNER> mouse_owners; // oldest first
};

#endif // VORPA_MOUSEPOINTER_HPP
