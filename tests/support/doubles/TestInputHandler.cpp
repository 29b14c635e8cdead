/*
 * Implements the device-free input handler, the reset of the process-wide input tables and the
 * event makers declared alongside. ResetInputState writes every shared input variable back to
 * fixed start values, lets the core clear the keyboard, then ages every press timer; tests call it
 * before feeding events. Each event maker starts from EventOfType and fills only its device's
 * fields, deriving the wheel values from the position so a test can check each field on its own.
 */
#include "TestInputHandler.hpp"

namespace vorpatest {

TestInputHandler::TestInputHandler(const std::string& name)
    : VorpaInputHandler("TestInputHandler", name)
{
}

int TestInputHandler::NumJoysticksInstalled()
{
    // Copies the count set by ReportJoysticks into the shared num_joysticks, so the core sees the
    // number the test chose; before any ReportJoysticks it is zero.
    num_joysticks = reported_joysticks;
    return num_joysticks;
}

void ResetInputState()
{
    keystates.fill(0);
    keydown.fill(false);
    key_held_duration.fill(0.0f);
    mouse_press = mouse_release = mouse_held = mouse_dblclick = mouse_down = 0;
    mouse_open = -1;
    mouse_on = true;
    msbtn_held_duration.fill(0.0f);
    mouse_x = mouse_y = mouse_w = mouse_z = 0;
    mouse_dx = mouse_dy = mouse_dw = mouse_dz = 0;
    double_click_duration = 0.5f;
    input_timer = nullptr;
    joysticks.fill(VorpaJoystickData());
    num_joysticks = 0;

    VorpaInputHandler::ClearKeyState();

    // Reads double_click_duration only after it was reset above, so the age is always 2 × 0.5 =
    // 1.0 s, beyond the double-click window whatever an earlier test set.
    const float aged = 2 * double_click_duration;
    since_last_keypress.fill(aged);
    since_last_mspress.fill(aged);
    for (VorpaJoystickData& joystick : joysticks) {
        joystick.since_last_jspress.fill(aged);
    }
}

namespace input_events {

VorpaEvent KeyDown(int key)
{
    VorpaEvent e = EventOfType(VORPA_EVENT_KEY_DOWN);
    e.keyboard.keycode = key;
    return e;
}

VorpaEvent KeyUp(int key)
{
    VorpaEvent e = EventOfType(VORPA_EVENT_KEY_UP);
    e.keyboard.keycode = key;
    return e;
}

VorpaEvent MouseEvent(int type, std::uint32_t button, int x, int y)
{
    VorpaEvent e = EventOfType(type);
    e.mouse.button = button;
    e.mouse.x = x;
    e.mouse.y = y;
    // Wheels are ten times the position, e.g. (3, 4) gives w 30 and z 40, so a swapped field shows
    // in a test.
    e.mouse.w = 10 * x;
    e.mouse.z = 10 * y;
    return e;
}

VorpaEvent MouseDown(std::uint32_t button, int x, int y)
{
    return MouseEvent(VORPA_EVENT_MOUSE_BUTTON_DOWN, button, x, y);
}

VorpaEvent MouseUp(std::uint32_t button, int x, int y)
{
    return MouseEvent(VORPA_EVENT_MOUSE_BUTTON_UP, button, x, y);
}

VorpaEvent Movement(int type, int x, int y, int dx, int dy)
{
    VorpaEvent e = MouseEvent(type, 0, x, y);
    e.mouse.dx = dx;
    e.mouse.dy = dy;
    // The wheel changes are the position changes plus ten, e.g. dx 2 gives dw 12.
    e.mouse.dw = dx + 10;
    e.mouse.dz = dy + 10;
    return e;
}

VorpaEvent JoystickEvent(int type, int nid, int button, int stick, int axis, float pos)
{
    VorpaEvent e = EventOfType(type);
    // Only the slot number identifies the device; the record pointer stays null.
    e.joystick.id = nullptr;
    e.joystick.nid = nid;
    e.joystick.button = button;
    e.joystick.stick = stick;
    e.joystick.axis = axis;
    e.joystick.pos = pos;
    return e;
}

VorpaEvent JoyDown(int nid, int button)
{
    return JoystickEvent(VORPA_EVENT_JOYSTICK_BUTTON_DOWN, nid, button);
}

VorpaEvent JoyUp(int nid, int button)
{
    return JoystickEvent(VORPA_EVENT_JOYSTICK_BUTTON_UP, nid, button);
}

VorpaEvent JoyAxis(int nid, int stick, int axis, float pos)
{
    return JoystickEvent(VORPA_EVENT_JOYSTICK_AXIS, nid, 0, stick, axis, pos);
}

VorpaEvent TickOf(VorpaTimer& timer)
{
    VorpaEvent e = EventOfType(VORPA_EVENT_TIMER);
    e.source = &timer;
    e.timer = TIMER_EVENT_DATA(&timer, timer.Source(), 1);
    return e;
}

} // namespace input_events

} // namespace vorpatest
