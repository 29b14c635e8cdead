#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5MOUSEPOINTER_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5MOUSEPOINTER_HPP

// Mouse pointers of an Allegro 5 window: Allegro's system cursors, and
// cursors made from an image. Every window makes its manager when its display
// is made; the manager's first act is Allegro's default cursor. All pointer
// work runs on the thread that owns the window.
//
// POINTER_CUSTOM has no system cursor: a system selection of it, or of
// anything that is no pointer type, is refused and the shown pointer stays.

#include "Vorpa/MousePointer.hpp"

#include <allegro5/allegro.h>

class Allegro5GraphicsContext;

class Allegro5MousePointer : public MousePointer {
public:
    Allegro5MousePointer() = default;
    explicit Allegro5MousePointer(MousePointerInfo info);
    ~Allegro5MousePointer() override;

    // The info's image must be a backend image holding pixels; without one
    // no cursor is made.
    bool Create(MousePointerInfo info) override;
    void Free() override;
    bool Valid() override { return a5mpointer != nullptr; }

    ALLEGRO_MOUSE_CURSOR* GetAllegroMousePointer() const { return a5mpointer; }

private:
    ALLEGRO_MOUSE_CURSOR* a5mpointer = nullptr;
};

// The Allegro system cursor shown for a pointer type, or
// ALLEGRO_SYSTEM_MOUSE_CURSOR_NONE for a type without one.
ALLEGRO_SYSTEM_MOUSE_CURSOR SystemCursorFor(MOUSE_POINTER_TYPE type);

class Allegro5MousePointerManager : public MousePointerManager {
protected:
    MousePointer* CreateMousePointer(MousePointerInfo info) override;
    bool SelectMousePointerDirect(MousePointer** slot) override;

public:
    // The window must be a backend window with a display.
    explicit Allegro5MousePointerManager(VorpaGraphicsContext* window);
    ~Allegro5MousePointerManager() override = default;

    void ShowMouse() override;
    void HideMouse() override;
    void SetMousePosition(int x, int y) override;

    bool SelectSystemMousePointer(MOUSE_POINTER_TYPE type);
    bool SelectCustomMousePointer(Allegro5MousePointer* pointer);

private:
    Allegro5GraphicsContext* a5win = nullptr;
    ALLEGRO_DISPLAY* a5display = nullptr;
};

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5MOUSEPOINTER_HPP
