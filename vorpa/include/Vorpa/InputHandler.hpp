#ifndef VORPA_INPUTHANDLER_HPP
#define VORPA_INPUTHANDLER_HPP

// The process-wide picture of the input devices and the abstract device front
// that feeds it.
//
// HandleInputEvent advances the picture by one step for every event the
// program takes, so a press lasts exactly one taken event (timer ticks
// included) and then reads as held. Time passes for the press timers only
// through the ticks of the input timer. The tables have no lock: one thread
// (the main thread) feeds them and reads them.

#include "Vorpa/EventQueue.hpp"
#include "Vorpa/Events.hpp"
#include "Vorpa/Object.hpp"

#include <array>
#include <cstdint>
#include <string>

class VorpaTimer;
class Input;
class InputGroup;

// Bit patterns: a double press also carries the press bit. The fixed
// underlying type makes any int a valid state, so a value that came from
// outside can still be checked.
enum INPUTSTATE : int {
    PRESS = 1,
    RELEASE = 2,
    HELD = 4,
    OPEN = 8,
    DBLCLICK = 17,
    NUM_INPUT_STATES = 5
};

constexpr int key_state_mask = 31;

// Allegro 5's key codes, so the backend passes them through unchanged (all
// but Allegro's unknown keys, which it gives as VORPA_KEY_UNKNOWN).
enum VORPA_KEYCODES {
    VORPA_KEY_A = 1, VORPA_KEY_B, VORPA_KEY_C, VORPA_KEY_D, VORPA_KEY_E, VORPA_KEY_F, VORPA_KEY_G,
    VORPA_KEY_H, VORPA_KEY_I, VORPA_KEY_J, VORPA_KEY_K, VORPA_KEY_L, VORPA_KEY_M, VORPA_KEY_N,
    VORPA_KEY_O, VORPA_KEY_P, VORPA_KEY_Q, VORPA_KEY_R, VORPA_KEY_S, VORPA_KEY_T, VORPA_KEY_U,
    VORPA_KEY_V, VORPA_KEY_W, VORPA_KEY_X, VORPA_KEY_Y, VORPA_KEY_Z,

    VORPA_KEY_0 = 27, VORPA_KEY_1, VORPA_KEY_2, VORPA_KEY_3, VORPA_KEY_4,
    VORPA_KEY_5, VORPA_KEY_6, VORPA_KEY_7, VORPA_KEY_8, VORPA_KEY_9,

    VORPA_KEY_PAD_0 = 37, VORPA_KEY_PAD_1, VORPA_KEY_PAD_2, VORPA_KEY_PAD_3, VORPA_KEY_PAD_4,
    VORPA_KEY_PAD_5, VORPA_KEY_PAD_6, VORPA_KEY_PAD_7, VORPA_KEY_PAD_8, VORPA_KEY_PAD_9,

    VORPA_KEY_F1 = 47, VORPA_KEY_F2, VORPA_KEY_F3, VORPA_KEY_F4, VORPA_KEY_F5, VORPA_KEY_F6,
    VORPA_KEY_F7, VORPA_KEY_F8, VORPA_KEY_F9, VORPA_KEY_F10, VORPA_KEY_F11, VORPA_KEY_F12,

    VORPA_KEY_ESCAPE = 59,
    VORPA_KEY_TILDE,
    VORPA_KEY_MINUS,
    VORPA_KEY_EQUALS,
    VORPA_KEY_BACKSPACE,
    VORPA_KEY_TAB,
    VORPA_KEY_OPENBRACE,
    VORPA_KEY_CLOSEBRACE,
    VORPA_KEY_ENTER,
    VORPA_KEY_SEMICOLON,
    VORPA_KEY_QUOTE,
    VORPA_KEY_BACKSLASH,
    VORPA_KEY_BACKSLASH2,
    VORPA_KEY_COMMA,
    VORPA_KEY_FULLSTOP,
    VORPA_KEY_SLASH,
    VORPA_KEY_SPACE,
    VORPA_KEY_INSERT,
    VORPA_KEY_DELETE,
    VORPA_KEY_HOME,
    VORPA_KEY_END,
    VORPA_KEY_PGUP,
    VORPA_KEY_PGDN,
    VORPA_KEY_LEFT,
    VORPA_KEY_RIGHT,
    VORPA_KEY_UP,
    VORPA_KEY_DOWN,
    VORPA_KEY_PAD_SLASH,
    VORPA_KEY_PAD_ASTERISK,
    VORPA_KEY_PAD_MINUS,
    VORPA_KEY_PAD_PLUS,
    VORPA_KEY_PAD_DELETE,
    VORPA_KEY_PAD_ENTER,
    VORPA_KEY_PRINTSCREEN,
    VORPA_KEY_PAUSE,
    VORPA_KEY_ABNT_C1,
    VORPA_KEY_YEN,
    VORPA_KEY_KANA,
    VORPA_KEY_CONVERT,
    VORPA_KEY_NOCONVERT,
    VORPA_KEY_AT,
    VORPA_KEY_CIRCUMFLEX,
    VORPA_KEY_COLON2,
    VORPA_KEY_KANJI,
    VORPA_KEY_PAD_EQUALS,
    VORPA_KEY_BACKQUOTE,
    VORPA_KEY_SEMICOLON2,
    VORPA_KEY_COMMAND,
    VORPA_KEY_UNKNOWN,

    // 108-214 name no key.

    VORPA_KEY_MODIFIERS = 215,
    VORPA_KEY_LSHIFT = 215,
    VORPA_KEY_RSHIFT,
    VORPA_KEY_LCTRL,
    VORPA_KEY_RCTRL,
    VORPA_KEY_ALT,
    VORPA_KEY_ALTGR,
    VORPA_KEY_LWIN,
    VORPA_KEY_RWIN,
    VORPA_KEY_MENU,
    VORPA_KEY_SCROLLLOCK,
    VORPA_KEY_NUMLOCK,
    VORPA_KEY_CAPSLOCK,

    VORPA_KEY_MAX // the number of physical key codes
};

// Modifier combinations computed from the modifier keys by UpdateModKeys.
enum VORPA_EXTENDED_KEYCODES {
    VORPA_KEY_NONE = 0,
    VORPA_KEY_ANY_SHIFT = VORPA_KEY_MAX,
    VORPA_KEY_ANY_CTRL,
    VORPA_KEY_ANY_ALT,
    VORPA_KEY_NO_SHIFT,
    VORPA_KEY_NO_CTRL,
    VORPA_KEY_NO_ALT,
    VORPA_KEY_NO_MOD,
    VORPA_KEY_ONLY_SHIFT,
    VORPA_KEY_ONLY_CTRL,
    VORPA_KEY_ONLY_ALT,
    VORPA_KEY_ONLY_SHIFT_CTRL,
    VORPA_KEY_ONLY_SHIFT_ALT,
    VORPA_KEY_ONLY_CTRL_ALT,
    VORPA_KEY_STATE_EXTENDED_MAX // the size of the key state table
};

static_assert(VORPA_KEY_ONLY_CTRL_ALT == 239 && VORPA_KEY_STATE_EXTENDED_MAX == 240, "computed key codes");

// Sizes of the mouse and joystick tables.
constexpr int VORPA_MOUSE_BUTTON_SLOTS = 8; // buttons 1-8
constexpr int VORPA_JOYSTICK_SLOTS = 8;
constexpr int VORPA_JOYSTICK_STICKS = 8;
constexpr int VORPA_JOYSTICK_AXES = 4;
constexpr int VORPA_JOYSTICK_BUTTONS = 16; // buttons 0-15

// One joystick slot. Every button starts open.
class VorpaJoystickData {
public:
    constexpr VorpaJoystickData()
    {
        for (std::int32_t& state : buttonstates) {
            state = OPEN;
        }
    }

    bool pluggedin = false;
    void* joystick = nullptr; // the backend's native joystick
    std::int32_t num_sticks = 0;
    std::array<std::int32_t, VORPA_JOYSTICK_STICKS> num_axes{};
    std::int32_t num_buttons = 0;
    std::array<std::int32_t, VORPA_JOYSTICK_BUTTONS> buttonstates{};
    std::array<float, VORPA_JOYSTICK_BUTTONS> since_last_jspress{};
    std::array<float, VORPA_JOYSTICK_BUTTONS> button_held_duration{};
    std::array<std::array<float, VORPA_JOYSTICK_AXES>, VORPA_JOYSTICK_STICKS> axes{};
};

// ------------------------------------------------ the process-wide state

// Keys: an INPUTSTATE per physical key; any pattern of the five bits for the
// computed keys 227-239.
extern std::array<std::int8_t, VORPA_KEY_STATE_EXTENDED_MAX> keystates;
extern std::array<bool, VORPA_KEY_MAX> keydown;
extern std::array<float, VORPA_KEY_MAX> since_last_keypress; // seconds, in input-timer ticks
extern std::array<float, VORPA_KEY_STATE_EXTENDED_MAX> key_held_duration;

// Mouse button b is bit b - 1 of each set.
extern std::int32_t mouse_press;
extern std::int32_t mouse_release;
extern std::int32_t mouse_held;
extern std::int32_t mouse_open;
extern std::int32_t mouse_dblclick;
extern std::int32_t mouse_down;
extern bool mouse_on;
extern std::array<float, VORPA_MOUSE_BUTTON_SLOTS> msbtn_held_duration; // slot b - 1
extern std::array<float, VORPA_MOUSE_BUTTON_SLOTS> since_last_mspress;  // slot b - 1
extern std::int32_t mouse_x, mouse_y, mouse_w, mouse_z;
extern std::int32_t mouse_dx, mouse_dy, mouse_dw, mouse_dz;

// A press this soon after the previous press of the same key or button is a
// double press.
extern float double_click_duration;
// Not owned.
extern VorpaTimer* input_timer;

extern std::array<VorpaJoystickData, VORPA_JOYSTICK_SLOTS> joysticks;
extern std::int32_t num_joysticks;

// The backend may report more joysticks, or more buttons on one, than the
// tables hold: every reader loops up to these bounds, never up to the raw
// counts.
int InstalledJoystickSlots();
int JoystickButtonCount(const VorpaJoystickData& joystick);

// Recomputes the computed keys 227-239 from the modifier keys.
void UpdateModKeys();

// ------------------------------------------------------ the device front

// The backend installs the devices and re-emits their events to this
// handler's listeners; HandleInputEvent turns taken events into the state.
class VorpaInputHandler : public VorpaObject, public VorpaEventSource, public VorpaEventListener {
public:
    VorpaInputHandler(std::string objclass, std::string objname);
    ~VorpaInputHandler() override = default;

private:
    // Prepare the device for use by this handler.
    virtual void PrivateInitializeJoystickInput() = 0;
    virtual void PrivateInitializeKeyboardInput() = 0;
    virtual void PrivateInitializeMouseInput() = 0;
    virtual void PrivateInitializeTouchInput() = 0;

public:
    void InitializeInput();
    void InitializeKeyboardInput();
    void InitializeJoystickInput();
    void InitializeMouseInput();
    void InitializeTouchInput();

    // Also stores the number in num_joysticks.
    virtual int NumJoysticksInstalled() = 0;
    virtual void GetKeyboardState() = 0;
    virtual void GetMouseState() = 0;
    virtual void GetJoystickStates() = 0;
    virtual void GetTouchState() = 0;
    virtual void StartKeyboardEventHandler() = 0;
    virtual void StartJoystickEventHandler() = 0;
    virtual void StartMouseEventHandler() = 0;
    virtual void StartTouchEventHandler() = 0;

    // Every key open and up, their held times 0; nothing else changes.
    static void ClearKeyState();
    // One step of the state for one taken event.
    void HandleInputEvent(VorpaEvent e);
    static void SetInputTimer(VorpaTimer* timer);
    // The installed slot holding that native joystick, or -1. A device
    // queue's thread asks while the main thread may be storing new handles.
    static int get_joystick_n(void* joystick_source);
    // The key code of the next key-down event; other events are dropped and
    // the state is not updated.
    static int ReadKey(VorpaEventHandler* queue);

    // Feed the queue's events into the state until something is pressed.
    void RecordInputPress(VorpaEventHandler* queue, Input* input);
    // The press, and'ed with the modifier combination held at that moment.
    void RecordInputGroup(VorpaEventHandler* queue, InputGroup* input_group);

protected:
    // The joystick count, and with it every slot's native handle, as one
    // change that get_joystick_n sees whole or not at all.
    static void StoreJoystickCount(int count);
    static void StoreJoystickHandles(int count, const std::array<void*, VORPA_JOYSTICK_SLOTS>& handles);
};

#endif // VORPA_INPUTHANDLER_HPP
