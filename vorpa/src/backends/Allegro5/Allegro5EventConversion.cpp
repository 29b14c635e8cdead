#include "Vorpa/backends/Allegro5/Allegro5EventConversion.hpp"

#include "Vorpa/InputHandler.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Numbers.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <cstddef>
#include <cstdint>

namespace {

void FillJoystick(VorpaEvent& e, const ALLEGRO_JOYSTICK_EVENT& native)
{
    e.joystick.nid = VorpaInputHandler::get_joystick_n(native.id);
    e.joystick.id = e.joystick.nid >= 0 ? &joysticks[static_cast<std::size_t>(e.joystick.nid)] : nullptr;
    e.joystick.stick = native.stick;
    e.joystick.axis = native.axis;
    e.joystick.button = native.button;
    e.joystick.pos = native.pos;
}

// Allegro's X11 driver fills the character and the modifiers of every key
// event, but the repeat flag of a character event only: on a key-up it holds
// whatever the event's bytes held before, and an unset bool is not even a
// value to copy.
void FillKeyboard(VorpaEvent& e, const ALLEGRO_KEYBOARD_EVENT& native)
{
    e.keyboard.keycode = VorpaKeyFromAllegro(native.keycode);
    e.keyboard.unicode = native.unichar;
    e.keyboard.modifiers = static_cast<std::int32_t>(native.modifiers);
    e.keyboard.repeat = native.type == ALLEGRO_EVENT_KEY_CHAR && native.repeat;
}

void FillMouse(VorpaEvent& e, const ALLEGRO_MOUSE_EVENT& native)
{
    e.mouse = MOUSE_EVENT_DATA{native.x, native.y, native.z, native.w, native.dx, native.dy, native.dz, native.dw,
                               native.button};
}

void FillTouch(VorpaEvent& e, const ALLEGRO_TOUCH_EVENT& native)
{
    e.touch = TOUCH_EVENT_DATA{native.id, native.x, native.y, native.dx, native.dy, native.primary};
}

bool Within(unsigned type, unsigned first, unsigned last)
{
    return type >= first && type <= last;
}

// Without a system no window is looked up. Events of a display take its
// window, all others the active one: one lookup per event, since every pointer
// motion comes through here.
VorpaEvent ConvertedEvent(const ALLEGRO_EVENT& native, Allegro5System* sys)
{
    VorpaEvent e;
    e.type = static_cast<std::int32_t>(native.type);
    e.timestamp = native.any.timestamp;
    const unsigned type = native.type;
    bool of_display = true;
    ALLEGRO_DISPLAY* display = nullptr;
    if (Within(type, ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_EVENT_KEY_UP)) {
        display = native.keyboard.display;
        FillKeyboard(e, native.keyboard);
    } else if (Within(type, ALLEGRO_EVENT_MOUSE_AXES, ALLEGRO_EVENT_MOUSE_WARPED)) {
        display = native.mouse.display;
        FillMouse(e, native.mouse);
    } else if (Within(type, ALLEGRO_EVENT_DISPLAY_EXPOSE, ALLEGRO_EVENT_DISPLAY_RESUME_DRAWING)) {
        display = native.display.source;
        FillVorpaDisplayData(e, native.display);
    } else if (Within(type, ALLEGRO_EVENT_TOUCH_BEGIN, ALLEGRO_EVENT_TOUCH_CANCEL)) {
        display = native.touch.display;
        FillTouch(e, native.touch);
    } else {
        of_display = false;
        if (Within(type, ALLEGRO_EVENT_JOYSTICK_AXIS, ALLEGRO_EVENT_JOYSTICK_CONFIGURATION)) {
            FillJoystick(e, native.joystick);
        } else if (type == ALLEGRO_EVENT_TIMER) {
            e.timer = TIMER_EVENT_DATA(nullptr, native.any.source, native.timer.count);
        }
    }
    if (sys != nullptr) {
        e.window = of_display ? sys->GetGraphicsContext(display) : sys->GetActiveWindow();
    }
    return e;
}

} // namespace

void FillVorpaDisplayData(VorpaEvent& e, const ALLEGRO_DISPLAY_EVENT& native)
{
    e.display.x = native.x;
    e.display.y = native.y;
    e.display.width = native.width;
    e.display.height = native.height;
    e.display.orientation = native.orientation;
}

VorpaEvent GetVorpaEvent(ALLEGRO_EVENT native)
{
    return GetVorpaEvent(native, Allegro5System::Current());
}

VorpaEvent GetVorpaEvent(ALLEGRO_EVENT native, Allegro5System* system)
{
    return ConvertedEvent(native, system);
}

VorpaEvent GetVorpaInputEvent(ALLEGRO_EVENT native)
{
    return ConvertedEvent(native, nullptr);
}
