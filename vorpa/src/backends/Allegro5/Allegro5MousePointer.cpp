/*
 * Shows a window's mouse pointer through Allegro: either a system cursor, found by pointer type in
 * a table, or a cursor made from an image's bitmap. The manager takes its window's display once at
 * construction, and every select, show, hide and move call does nothing or fails when that display
 * is null. Selection goes through SelectMousePointerDirect, which picks the system or custom path
 * from the pointer's info and records the chosen slot only on success.
 */
#include "Vorpa/backends/Allegro5/Allegro5MousePointer.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/backends/Allegro5/Allegro5GraphicsContext.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Image.hpp"

#include <array>

namespace {

// Indexed by pointer type. POINTER_CUSTOM stands for an image, so it has no
// system cursor here.
constexpr std::array<ALLEGRO_SYSTEM_MOUSE_CURSOR, NUM_POINTERS> kSystemCursors = {
    ALLEGRO_SYSTEM_MOUSE_CURSOR_DEFAULT,   // POINTER_NORMAL
    ALLEGRO_SYSTEM_MOUSE_CURSOR_ARROW,     // POINTER_ARROW
    ALLEGRO_SYSTEM_MOUSE_CURSOR_BUSY,      // POINTER_BUSY
    ALLEGRO_SYSTEM_MOUSE_CURSOR_QUESTION,  // POINTER_QUESTION
    ALLEGRO_SYSTEM_MOUSE_CURSOR_EDIT,      // POINTER_EDIT
    ALLEGRO_SYSTEM_MOUSE_CURSOR_MOVE,      // POINTER_GRAB
    ALLEGRO_SYSTEM_MOUSE_CURSOR_MOVE,      // POINTER_GRABBED
    ALLEGRO_SYSTEM_MOUSE_CURSOR_RESIZE_NW, // POINTER_NWSE
    ALLEGRO_SYSTEM_MOUSE_CURSOR_RESIZE_N,  // POINTER_NS
    ALLEGRO_SYSTEM_MOUSE_CURSOR_RESIZE_NE, // POINTER_NESW
    ALLEGRO_SYSTEM_MOUSE_CURSOR_RESIZE_E,  // POINTER_EW
    ALLEGRO_SYSTEM_MOUSE_CURSOR_NONE,      // POINTER_CUSTOM
};

} // namespace

ALLEGRO_SYSTEM_MOUSE_CURSOR SystemCursorFor(MOUSE_POINTER_TYPE type)
{
    // Out-of-range types give NONE, as POINTER_CUSTOM does from the table, so
    // SelectSystemMousePointer refuses both; NUM_POINTERS itself, for example, gives NONE.
    if (type < POINTER_NORMAL || type >= NUM_POINTERS) {
        return ALLEGRO_SYSTEM_MOUSE_CURSOR_NONE;
    }
    return kSystemCursors[type];
}

// ------------------------------------------------------------------ pointer

Allegro5MousePointer::Allegro5MousePointer(MousePointerInfo info)
{
    // Create's result is not kept: a failed pointer just has no Allegro cursor, which
    // SelectCustomMousePointer rejects.
    Create(info);
}

Allegro5MousePointer::~Allegro5MousePointer()
{
    Free();
}

bool Allegro5MousePointer::Create(MousePointerInfo info)
{
    // Freeing first means a second Create destroys the earlier cursor; mpinfo is replaced only
    // when the new cursor is made.
    Free();
    ALLEGRO_BITMAP* const bitmap = info.image != nullptr ? GetAllegroBitmap(info.image) : nullptr;
    if (bitmap == nullptr) {
        return false;
    }
    // alignx and aligny are the cursor's focus point within the bitmap.
    a5mpointer = al_create_mouse_cursor(bitmap, info.alignx, info.aligny);
    if (a5mpointer == nullptr) {
        return false;
    }
    mpinfo = info;
    return true;
}

void Allegro5MousePointer::Free()
{
    if (a5mpointer != nullptr) {
        al_destroy_mouse_cursor(a5mpointer);
        // Nulling the handle lets Free run again, as the destructor does after an explicit Free,
        // without destroying the cursor twice.
        a5mpointer = nullptr;
    }
}

// ------------------------------------------------------------------ manager

namespace {

// A manager is made for a window on Allegro 5 that has its display.
ALLEGRO_DISPLAY* DisplayOf(Allegro5GraphicsContext* a5win)
{
    VORPA_REQUIRE_OR(a5win, nullptr);
    VORPA_REQUIRE_OR(a5win->AllegroDisplay(), nullptr);
    return a5win->AllegroDisplay();
}

} // namespace

// Without a display it still takes its normal pointer, which it then cannot show.
Allegro5MousePointerManager::Allegro5MousePointerManager(VorpaGraphicsContext* window)
    : MousePointerManager(window), a5win(dynamic_cast<Allegro5GraphicsContext*>(window)), a5display(DisplayOf(a5win))
{
    AcquireMousePointer(this, POINTER_NORMAL, true);
}

MousePointer* Allegro5MousePointerManager::CreateMousePointer(MousePointerInfo info)
{
    return new Allegro5MousePointer(info);
}

bool Allegro5MousePointerManager::SelectMousePointerDirect(MousePointer** slot)
{
    VORPA_REQUIRE_OR(slot != nullptr && *slot != nullptr, false);
    const MousePointerInfo info = (*slot)->GetInfo();
    // dynamic_cast yields null for a pointer not made by this backend, and
    // SelectCustomMousePointer then returns false.
    const bool ok = info.system_pointer_in_use
                        ? SelectSystemMousePointer(info.pointer_type)
                        : SelectCustomMousePointer(dynamic_cast<Allegro5MousePointer*>(*slot));
    // current_pointer holds the slot, not the pointer, and a failed select leaves the previous
    // slot current.
    if (ok) {
        current_pointer = slot;
    }
    return ok;
}

bool Allegro5MousePointerManager::SelectSystemMousePointer(MOUSE_POINTER_TYPE type)
{
    const ALLEGRO_SYSTEM_MOUSE_CURSOR cursor = SystemCursorFor(type);
    if (cursor == ALLEGRO_SYSTEM_MOUSE_CURSOR_NONE || a5display == nullptr) {
        return false;
    }
    // The result is Allegro's own success flag for setting the cursor on the display.
    return al_set_system_mouse_cursor(a5display, cursor);
}

bool Allegro5MousePointerManager::SelectCustomMousePointer(Allegro5MousePointer* pointer)
{
    VORPA_REQUIRE_OR(pointer != nullptr && pointer->GetAllegroMousePointer() != nullptr, false);
    if (a5display == nullptr) {
        return false;
    }
    return al_set_mouse_cursor(a5display, pointer->GetAllegroMousePointer());
}

void Allegro5MousePointerManager::ShowMouse()
{
    if (a5display != nullptr) {
        al_show_mouse_cursor(a5display);
    }
}

void Allegro5MousePointerManager::HideMouse()
{
    if (a5display != nullptr) {
        al_hide_mouse_cursor(a5display);
    }
}

// Allegro moves the pointer through its mouse driver, which a program without
// mouse input never installs.
void Allegro5MousePointerManager::SetMousePosition(int x, int y)
{
    if (a5display != nullptr && al_is_mouse_installed()) {
        al_set_mouse_xy(a5display, x, y);
    }
}
