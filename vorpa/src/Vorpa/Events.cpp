/*
 * Turns event kind numbers into names, hands out numbers for user kinds, and sorts events into
 * groups. The group tests are inclusive range checks against the header's start and stop
 * constants. VorpaEventGroupType runs every test and ORs together the bit of each group that
 * accepts the event. MakeVorpaEvent copies a widget message into a widget-kind event stamped with
 * the program time.
 */
#include "Vorpa/Events.hpp"

#include "Vorpa/StringWork.hpp"
#include "Vorpa/System.hpp"

#include <map>

namespace {

// Every kind with a name of its own. 39 has none: it reads as undefined.
const std::map<int, const char*>& EventNames()
{
    // Built once, on the first call, as a function-local static; later lookups only search it.
    static const std::map<int, const char*> names = {
        {VORPA_EVENT_NONE, "VORPA_EVENT_NONE"},
        {VORPA_EVENT_JOYSTICK_AXIS, "VORPA_EVENT_JOYSTICK_AXIS"},
        {VORPA_EVENT_JOYSTICK_BUTTON_DOWN, "VORPA_EVENT_JOYSTICK_BUTTON_DOWN"},
        {VORPA_EVENT_JOYSTICK_BUTTON_UP, "VORPA_EVENT_JOYSTICK_BUTTON_UP"},
        {VORPA_EVENT_JOYSTICK_CONFIGURATION, "VORPA_EVENT_JOYSTICK_CONFIGURATION"},
        {VORPA_EVENT_KEY_DOWN, "VORPA_EVENT_KEY_DOWN"},
        {VORPA_EVENT_KEY_CHAR, "VORPA_EVENT_KEY_CHAR"},
        {VORPA_EVENT_KEY_UP, "VORPA_EVENT_KEY_UP"},
        {VORPA_EVENT_MOUSE_AXES, "VORPA_EVENT_MOUSE_AXES"},
        {VORPA_EVENT_MOUSE_BUTTON_DOWN, "VORPA_EVENT_MOUSE_BUTTON_DOWN"},
        {VORPA_EVENT_MOUSE_BUTTON_UP, "VORPA_EVENT_MOUSE_BUTTON_UP"},
        {VORPA_EVENT_MOUSE_ENTER_DISPLAY, "VORPA_EVENT_MOUSE_ENTER_DISPLAY"},
        {VORPA_EVENT_MOUSE_LEAVE_DISPLAY, "VORPA_EVENT_MOUSE_LEAVE_DISPLAY"},
        {VORPA_EVENT_MOUSE_WARPED, "VORPA_EVENT_MOUSE_WARPED"},
        {VORPA_EVENT_TIMER, "VORPA_EVENT_TIMER"},
        {VORPA_EVENT_DISPLAY_CREATE, "VORPA_EVENT_DISPLAY_CREATE"},
        {VORPA_EVENT_DISPLAY_DESTROY, "VORPA_EVENT_DISPLAY_DESTROY"},
        {VORPA_EVENT_DISPLAY_EXPOSE, "VORPA_EVENT_DISPLAY_EXPOSE"},
        {VORPA_EVENT_DISPLAY_RESIZE, "VORPA_EVENT_DISPLAY_RESIZE"},
        {VORPA_EVENT_DISPLAY_CLOSE, "VORPA_EVENT_DISPLAY_CLOSE"},
        {VORPA_EVENT_DISPLAY_LOST, "VORPA_EVENT_DISPLAY_LOST"},
        {VORPA_EVENT_DISPLAY_FOUND, "VORPA_EVENT_DISPLAY_FOUND"},
        {VORPA_EVENT_DISPLAY_SWITCH_IN, "VORPA_EVENT_DISPLAY_SWITCH_IN"},
        {VORPA_EVENT_DISPLAY_SWITCH_OUT, "VORPA_EVENT_DISPLAY_SWITCH_OUT"},
        {VORPA_EVENT_DISPLAY_ORIENTATION, "VORPA_EVENT_DISPLAY_ORIENTATION"},
        {VORPA_EVENT_DISPLAY_HALT_DRAWING, "VORPA_EVENT_DISPLAY_HALT_DRAWING"},
        {VORPA_EVENT_DISPLAY_RESUME_DRAWING, "VORPA_EVENT_DISPLAY_RESUME_DRAWING"},
        {VORPA_EVENT_TOUCH_BEGIN, "VORPA_EVENT_TOUCH_BEGIN"},
        {VORPA_EVENT_TOUCH_END, "VORPA_EVENT_TOUCH_END"},
        {VORPA_EVENT_TOUCH_MOVE, "VORPA_EVENT_TOUCH_MOVE"},
        {VORPA_EVENT_TOUCH_CANCEL, "VORPA_EVENT_TOUCH_CANCEL"},
        {VORPA_EVENT_ANIMATION_LOOP_COMPLETE, "VORPA_EVENT_ANIMATION_LOOP_COMPLETE"},
        {VORPA_EVENT_ANIMATION_COMPLETE, "VORPA_EVENT_ANIMATION_COMPLETE"},
        {VORPA_EVENT_WIDGET, "VORPA_EVENT_WIDGET"},
    };
    return names;
}

bool InRange(int type, int first, int last)
{
    // Both ends count, so a type equal to first or to last is in range.
    return type >= first && type <= last;
}

} // namespace

std::string VorpaEventName(int event_num)
{
    // Checked before the table, so every number from the user start upward gets a name by its
    // offset: the user start plus 3 reads "VORPA_EVENT_USER_START + 3".
    if (event_num >= VORPA_EVENT_USER_START) {
        return StringPrintF("VORPA_EVENT_USER_START + %d", event_num - VORPA_EVENT_USER_START);
    }
    const auto it = EventNames().find(event_num);
    // Any number below the user start that the table lacks, negative ones included, gets the one
    // undefined name.
    return it == EventNames().end() ? "VORPA_EVENT_UNDEFINED" : it->second;
}

int NextFreeVorpaEventId()
{
    // The first call returns the user start itself, the next returns the user start plus 1, and so
    // on; no number is ever taken back or reused.
    static int next_event_id = VORPA_EVENT_USER_START;
    return next_event_id++;
}

bool IsMouseEvent(VorpaEvent e)
{
    return InRange(e.type, VORPA_EVENT_MOUSE_EVENT_START, VORPA_EVENT_MOUSE_EVENT_STOP);
}

bool IsKeyboardEvent(VorpaEvent e)
{
    return InRange(e.type, VORPA_EVENT_KEYBOARD_EVENT_START, VORPA_EVENT_KEYBOARD_EVENT_STOP);
}

bool IsJoystickEvent(VorpaEvent e)
{
    return InRange(e.type, VORPA_EVENT_JOYSTICK_EVENT_START, VORPA_EVENT_JOYSTICK_EVENT_STOP);
}

bool IsTouchEvent(VorpaEvent e)
{
    return InRange(e.type, VORPA_EVENT_TOUCH_EVENT_START, VORPA_EVENT_TOUCH_EVENT_STOP);
}

bool IsDisplayEvent(VorpaEvent e)
{
    return InRange(e.type, VORPA_EVENT_DISPLAY_EVENT_START, VORPA_EVENT_DISPLAY_EVENT_STOP);
}

bool IsWidgetEvent(VorpaEvent e)
{
    return InRange(e.type, VORPA_EVENT_WIDGET_EVENT_START, VORPA_EVENT_WIDGET_EVENT_STOP);
}

bool IsSystemEvent(VorpaEvent e)
{
    // Spans every kind from none up to just below the user start, so an event in a narrower group,
    // such as mouse, also counts as system.
    return InRange(e.type, VORPA_EVENT_NONE, VORPA_EVENT_USER_START - 1);
}

bool IsUserEvent(VorpaEvent e)
{
    return e.type >= VORPA_EVENT_USER_START;
}

int VorpaEventGroupType(VorpaEvent e)
{
    // Handled first because none lies inside the system range and would otherwise get the system
    // bit.
    if (e.type == VORPA_EVENT_NONE) {
        return VORPA_EVENT_TYPE_NONE;
    }
    const struct {
        bool (*test)(VorpaEvent);
        int bit;
    } groups[] = {
        {IsMouseEvent, VORPA_MOUSE_EVENT_TYPE},     {IsKeyboardEvent, VORPA_KEYBOARD_EVENT_TYPE},
        {IsJoystickEvent, VORPA_JOYSTICK_EVENT_TYPE}, {IsTouchEvent, VORPA_TOUCH_EVENT_TYPE},
        {IsDisplayEvent, VORPA_DISPLAY_EVENT_TYPE}, {IsWidgetEvent, VORPA_WIDGET_EVENT_TYPE},
        {IsSystemEvent, VORPA_SYSTEM_EVENT_TYPE},   {IsUserEvent, VORPA_USER_EVENT_TYPE},
    };
    int bits = 0;
    for (const auto& group : groups) {
        if (group.test(e)) {
            // Groups overlap, so one event can set several bits, for example mouse and system.
            bits |= group.bit;
        }
    }
    // A mouse event yields the mouse and system bits plus the any bit; a type that no test accepts
    // gives the undefined group alone, without the any bit.
    return bits ? bits | VORPA_ANY_EVENT_TYPE : VORPA_UNDEFINED_EVENT_TYPE;
}

VorpaEvent MakeVorpaEvent(WidgetMsg msg)
{
    VorpaEvent e;
    // A widget is no event source in this library: the sender travels in the
    // widget part only.
    e.source = nullptr;
    // The time at which the event is built, not the time at which the message was sent.
    e.timestamp = VorpaSystem::GetProgramTime();
    e.type = VORPA_EVENT_WIDGET;
    e.widget.from = msg.from;
    e.widget.topic = msg.topic;
    e.widget.msgs = msg.msgs;
    return e;
}
