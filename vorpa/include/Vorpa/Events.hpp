/*
 * Defines the record that carries every event by value. It holds a type number, source, window and
 * timestamp, plus a union of per-kind payloads sized to the largest of them. The type enum places
 * kinds in numbered blocks with START/STOP aliases marking each block's bounds, and the group enum
 * gives one bit per group. The free functions name types, give out user ids, test an event's kind,
 * report its group and build a widget event from a message.
 */
#ifndef VORPA_EVENTS_HPP
#define VORPA_EVENTS_HPP

// The event record that every happening travels in, its type numbers and
// names, and the kind groups. Kinds that Allegro 5 also has carry Allegro 5's
// numbers, so a native type passes through unchanged.

#include "Vorpa/Gui/WidgetMessage.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

class VorpaEventSource;
class VorpaGraphicsContext;
class VorpaJoystickData;
class VorpaTimer;
class AnimationBase;
class VorpaAudio;
class VorpaVideo;

enum VORPA_EVENT_TYPE {
    VORPA_EVENT_NONE = 0,

    VORPA_EVENT_JOYSTICK_AXIS = 1,
    VORPA_EVENT_JOYSTICK_BUTTON_DOWN = 2,
    VORPA_EVENT_JOYSTICK_BUTTON_UP = 3,
    VORPA_EVENT_JOYSTICK_CONFIGURATION = 4,

    VORPA_EVENT_KEY_DOWN = 10,
    VORPA_EVENT_KEY_CHAR = 11,
    VORPA_EVENT_KEY_UP = 12,

    VORPA_EVENT_MOUSE_AXES = 20,
    VORPA_EVENT_MOUSE_BUTTON_DOWN = 21,
    VORPA_EVENT_MOUSE_BUTTON_UP = 22,
    VORPA_EVENT_MOUSE_ENTER_DISPLAY = 23,
    VORPA_EVENT_MOUSE_LEAVE_DISPLAY = 24,
    VORPA_EVENT_MOUSE_WARPED = 25,

    VORPA_EVENT_TIMER = 30,

    VORPA_EVENT_DISPLAY_CREATE = 37,
    VORPA_EVENT_DISPLAY_DESTROY = 38,
    VORPA_EVENT_DISPLAY_HALT_DRAWING_ACKNOWLEDGED = 39,
    VORPA_EVENT_DISPLAY_EXPOSE = 40,
    VORPA_EVENT_DISPLAY_RESIZE = 41,
    VORPA_EVENT_DISPLAY_CLOSE = 42,
    VORPA_EVENT_DISPLAY_LOST = 43,
    VORPA_EVENT_DISPLAY_FOUND = 44,
    VORPA_EVENT_DISPLAY_SWITCH_IN = 45,
    VORPA_EVENT_DISPLAY_SWITCH_OUT = 46,
    VORPA_EVENT_DISPLAY_ORIENTATION = 47,
    VORPA_EVENT_DISPLAY_HALT_DRAWING = 48,
    VORPA_EVENT_DISPLAY_RESUME_DRAWING = 49,

    VORPA_EVENT_TOUCH_BEGIN = 50,
    VORPA_EVENT_TOUCH_END = 51,
    VORPA_EVENT_TOUCH_MOVE = 52,
    VORPA_EVENT_TOUCH_CANCEL = 53,

    VORPA_EVENT_ANIMATION_LOOP_COMPLETE = 60,
    VORPA_EVENT_ANIMATION_COMPLETE = 61,

    VORPA_EVENT_WIDGET = 70,

    // User-defined event numbers begin here, well clear of every library kind below it.
    VORPA_EVENT_USER_START = 1024,

    // Each START/STOP pair holds the first and last member of its block, both inclusive, so a kind
    // test can be a range check: mouse types run from 20 to 25, and 26 falls outside.
    VORPA_EVENT_JOYSTICK_EVENT_START = VORPA_EVENT_JOYSTICK_AXIS,
    VORPA_EVENT_JOYSTICK_EVENT_STOP = VORPA_EVENT_JOYSTICK_CONFIGURATION,
    VORPA_EVENT_KEYBOARD_EVENT_START = VORPA_EVENT_KEY_DOWN,
    VORPA_EVENT_KEYBOARD_EVENT_STOP = VORPA_EVENT_KEY_UP,
    VORPA_EVENT_MOUSE_EVENT_START = VORPA_EVENT_MOUSE_AXES,
    VORPA_EVENT_MOUSE_EVENT_STOP = VORPA_EVENT_MOUSE_WARPED,
    VORPA_EVENT_TIMER_EVENT_START = VORPA_EVENT_TIMER,
    // The timer block is a single value, 30 to 30, and so is the widget block, 70 to 70. The
    // animation types 60 and 61 have no block aliases.
    VORPA_EVENT_TIMER_EVENT_STOP = VORPA_EVENT_TIMER,
    VORPA_EVENT_DISPLAY_EVENT_START = VORPA_EVENT_DISPLAY_CREATE,
    VORPA_EVENT_DISPLAY_EVENT_STOP = VORPA_EVENT_DISPLAY_RESUME_DRAWING,
    VORPA_EVENT_TOUCH_EVENT_START = VORPA_EVENT_TOUCH_BEGIN,
    VORPA_EVENT_TOUCH_EVENT_STOP = VORPA_EVENT_TOUCH_CANCEL,
    VORPA_EVENT_WIDGET_EVENT_START = VORPA_EVENT_WIDGET,
    VORPA_EVENT_WIDGET_EVENT_STOP = VORPA_EVENT_WIDGET
};

// Each group is a distinct bit from 1 to 512, so groups can be ORed into one int mask. For
// example, mouse | keyboard gives 3.
enum VORPA_EVENT_GROUP_TYPE {
    VORPA_EVENT_TYPE_NONE = 0,
    VORPA_MOUSE_EVENT_TYPE = 1,
    VORPA_KEYBOARD_EVENT_TYPE = 2,
    VORPA_JOYSTICK_EVENT_TYPE = 4,
    VORPA_TOUCH_EVENT_TYPE = 8,
    VORPA_DISPLAY_EVENT_TYPE = 16,
    VORPA_WIDGET_EVENT_TYPE = 32,
    VORPA_SYSTEM_EVENT_TYPE = 64,
    VORPA_USER_EVENT_TYPE = 128,
    VORPA_ANY_EVENT_TYPE = 256,
    VORPA_UNDEFINED_EVENT_TYPE = 512
};

// No event type uses the audio or video parts yet.
enum AVSTATE {};

struct KEYBOARD_EVENT_DATA {
    std::int32_t keycode;
    std::int32_t unicode;
    std::int32_t modifiers;
    bool repeat;
};

struct MOUSE_EVENT_DATA {
    std::int32_t x, y, z, w;
    std::int32_t dx, dy, dz, dw;
    std::uint32_t button; // counted from 1
};

struct JOYSTICK_EVENT_DATA {
    VorpaJoystickData* id;
    std::int32_t nid;
    std::int32_t stick, axis, button; // button counted from 0
    float pos;
};

struct TOUCH_EVENT_DATA {
    std::int32_t id;
    float x, y, dx, dy;
    bool primary;
};

// Both sources start null and the count starts at -1, and the constexpr constructor sets all
// three. Inside VorpaEvent the union is initialised through raw, so these member defaults do not
// apply to the event's timer field.
struct TIMER_EVENT_DATA {
    TIMER_EVENT_DATA() = default;
    constexpr TIMER_EVENT_DATA(VorpaTimer* timer, void* raw, std::int64_t ticks)
        : vorpa_timer_source(timer), raw_source(raw), count(ticks) {}

    VorpaTimer* vorpa_timer_source = nullptr;
    void* raw_source = nullptr;
    std::int64_t count = -1;
};

// A position of -1 and a size of 0 are only this struct's own defaults. As with the timer,
// VorpaEvent's union does not use them.
struct DISPLAY_EVENT_DATA {
    std::int32_t x = -1, y = -1;
    std::int32_t width = 0, height = 0;
    std::int32_t orientation = 0;
};

struct ANIMATION_EVENT_DATA {
    AnimationBase* source;
    std::int32_t loops_complete;
    bool animation_complete;
};

struct AUDIO_EVENT_DATA {
    VorpaAudio* audio_source;
    AVSTATE avstate;
};

struct VIDEO_EVENT_DATA {
    VorpaVideo* video_source;
    AVSTATE avstate;
};

struct WIDGET_EVENT_DATA {
    WidgetBase* from;
    std::uint32_t topic;
    std::int32_t msgs;
};

struct USER_EVENT_DATA {
    std::int32_t type;
    void* userdata;
};

// std::max over an initializer list is evaluated at compile time here. It gives the largest
// payload, so raw spans the bytes of whichever member is used.
constexpr std::size_t VORPA_EVENT_DATA_SIZE = std::max({
    sizeof(KEYBOARD_EVENT_DATA), sizeof(MOUSE_EVENT_DATA), sizeof(JOYSTICK_EVENT_DATA), sizeof(TOUCH_EVENT_DATA),
    sizeof(TIMER_EVENT_DATA), sizeof(DISPLAY_EVENT_DATA), sizeof(ANIMATION_EVENT_DATA), sizeof(AUDIO_EVENT_DATA),
    sizeof(VIDEO_EVENT_DATA), sizeof(WIDGET_EVENT_DATA), sizeof(USER_EVENT_DATA)});

// Passed and stored by value everywhere. The default record is what every
// queue operation gives when it has no event; its data union is zeroed so that
// a copy never reads indeterminate bytes.
class VorpaEvent {
public:
    // raw() value-initialises the byte array, which sets all VORPA_EVENT_DATA_SIZE bytes to zero.
    VorpaEvent() : raw() {}

    // The field is a plain int32 rather than VORPA_EVENT_TYPE, so user numbers of 1024 and up that
    // are not enum members still fit. A default record reads as VORPA_EVENT_NONE with a timestamp
    // of -1.
    std::int32_t type = VORPA_EVENT_NONE;
    VorpaEventSource* source = nullptr;
    VorpaGraphicsContext* window = nullptr;
    double timestamp = -1.0;
    union {
        KEYBOARD_EVENT_DATA keyboard;
        MOUSE_EVENT_DATA mouse;
        JOYSTICK_EVENT_DATA joystick;
        TOUCH_EVENT_DATA touch;
        TIMER_EVENT_DATA timer;
        DISPLAY_EVENT_DATA display;
        ANIMATION_EVENT_DATA animation;
        AUDIO_EVENT_DATA audio;
        VIDEO_EVENT_DATA video;
        WIDGET_EVENT_DATA widget;
        USER_EVENT_DATA data;
        unsigned char raw[VORPA_EVENT_DATA_SIZE];
    };
};

// Compilation stops here if any payload gains a member with a non-trivial copy, such as a
// std::string.
static_assert(std::is_trivially_copyable<VorpaEvent>::value, "events are copied as plain records");

std::string VorpaEventName(int event_num);
int NextFreeVorpaEventId();

bool IsMouseEvent(VorpaEvent e);
bool IsKeyboardEvent(VorpaEvent e);
bool IsJoystickEvent(VorpaEvent e);
bool IsTouchEvent(VorpaEvent e);
bool IsDisplayEvent(VorpaEvent e);
bool IsWidgetEvent(VorpaEvent e);
bool IsSystemEvent(VorpaEvent e);
bool IsUserEvent(VorpaEvent e);

int VorpaEventGroupType(VorpaEvent e);

VorpaEvent MakeVorpaEvent(WidgetMsg msg);

#endif // VORPA_EVENTS_HPP
