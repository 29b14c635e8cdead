/*
 * Keeps the whole input state in file-level tables and advances it one event at a time.
 * HandleInputEvent first clears the mouse deltas and ages every key, mouse button and joystick
 * button state, then hands the event to one handler, so a press or release state lasts only until
 * the next event of any kind. Ticks from the timer given to SetInputTimer add seconds to held
 * durations and to the since-last-press counters that decide double presses. Mouse buttons live in
 * per-button bit sets, keys and joystick buttons in per-entry states, and the modifier summary
 * entries are rebuilt after each key event. Joystick handle writes and lookups share one mutex.
 */
#include "Vorpa/InputHandler.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/Input.hpp"
#include "Vorpa/Threads.hpp"
#include "Vorpa/Timer.hpp"

#include <algorithm>
#include <mutex>
#include <utility>

// Holds VORPA_KEY_STATE_EXTENDED_MAX entries, but key events reach only indices below
// VORPA_KEY_MAX; any entry past that is changed only by aging, ClearKeyState and UpdateModKeys.
std::array<std::int8_t, VORPA_KEY_STATE_EXTENDED_MAX> keystates{};
std::array<bool, VORPA_KEY_MAX> keydown{};
// Seconds since each physical key was last pressed. It grows only on input-timer ticks and is
// zeroed on each press, and while it is under double_click_duration the next press reads as a
// double press.
std::array<float, VORPA_KEY_MAX> since_last_keypress{};
// Grows only while an entry reads exactly HELD, so the press or double-press event itself adds no
// time.
std::array<float, VORPA_KEY_STATE_EXTENDED_MAX> key_held_duration{};

// Each mouse set holds one bit per button slot, with bit n standing for platform button n+1.
std::int32_t mouse_press = 0;
std::int32_t mouse_release = 0;
std::int32_t mouse_held = 0;
// All bits set, so every button starts out open.
std::int32_t mouse_open = -1;
std::int32_t mouse_dblclick = 0;
// Follows the physical button from down to up and, unlike the press bits, is never aged.
std::int32_t mouse_down = 0;
bool mouse_on = true;
std::array<float, VORPA_MOUSE_BUTTON_SLOTS> msbtn_held_duration{};
std::array<float, VORPA_MOUSE_BUTTON_SLOTS> since_last_mspress{};
std::int32_t mouse_x = 0, mouse_y = 0, mouse_w = 0, mouse_z = 0;
// Cleared at the start of every event, so they hold only the motion carried by the latest event; a
// timer event after a move reads 0.
std::int32_t mouse_dx = 0, mouse_dy = 0, mouse_dw = 0, mouse_dz = 0;

// In seconds, compared against the since-last-press counters.
float double_click_duration = 0.5f;
VorpaTimer* input_timer = nullptr;

std::array<VorpaJoystickData, VORPA_JOYSTICK_SLOTS> joysticks;
// May exceed VORPA_JOYSTICK_SLOTS or be negative; loops go through InstalledJoystickSlots instead
// of reading it directly.
std::int32_t num_joysticks = 0;

namespace {

// Guards num_joysticks and the slots' native handles against the lookup of a
// device queue's thread; the main thread, their only writer, reads them
// without it.
std::mutex joystick_handles_guard;

// Event data comes from the platform: every index is checked before use.

bool IsPhysicalKey(int key)
{
    return key >= 0 && key < VORPA_KEY_MAX;
}

bool IsMouseButton(std::uint32_t button)
{
    // Platform buttons count from 1: button 1 maps to slot 0 and VORPA_MOUSE_BUTTON_SLOTS to the
    // last slot, so button 0 and larger numbers are dropped.
    return button >= 1 && button <= VORPA_MOUSE_BUTTON_SLOTS;
}

bool IsInstalledSlot(int nid)
{
    // Checks only the clamped installed count, not whether the device in that slot is plugged in.
    return nid >= 0 && nid < InstalledJoystickSlots();
}

template <class Visit>
void ForEachLiveJoystickButton(Visit visit)
{
    // Visits only installed, plugged-in slots, each up to its clamped button count, so the states
    // in an unplugged slot are neither aged nor timed.
    for (int slot = 0; slot < InstalledJoystickSlots(); ++slot) {
        VorpaJoystickData& joystick = joysticks[slot];
        if (!joystick.pluggedin) {
            continue;
        }
        for (int button = 0; button < JoystickButtonCount(joystick); ++button) {
            visit(joystick, button);
        }
    }
}

// The bit sets are signed; their bits are worked on unsigned.
std::uint32_t Bits(std::int32_t set)
{
    return static_cast<std::uint32_t>(set);
}

void SetBits(std::int32_t& set, std::uint32_t bits)
{
    set = static_cast<std::int32_t>(Bits(set) | bits);
}

void ClearBits(std::int32_t& set, std::uint32_t bits)
{
    set = static_cast<std::int32_t>(Bits(set) & ~bits);
}

bool HasBits(std::int32_t set, std::uint32_t bits)
{
    return (Bits(set) & bits) != 0;
}

// A press or double press (the press bit or the 16 bit) becomes held, a
// release open; anything else stays.
int Aged(int state)
{
    // Tested as bits, so an ORed summary entry that holds a press from either side ages to HELD as
    // well. A release is matched only as the whole value.
    if (state & (PRESS | DBLCLICK)) {
        return HELD;
    }
    if (state == RELEASE) {
        return OPEN;
    }
    return state;
}

// Keys, mouse buttons and joystick buttons share this one rule. Strictly
// less: a press exactly the double-click time after the last is a new press.
bool IsDoublePress(float since_last_press)
{
    return since_last_press < double_click_duration;
}

INPUTSTATE PressOrDouble(float since_last_press)
{
    return IsDoublePress(since_last_press) ? DBLCLICK : PRESS;
}

void AgeKeys()
{
    for (std::int8_t& state : keystates) {
        state = static_cast<std::int8_t>(Aged(state));
    }
}

// The press bit goes first, so a double press reads as pressed for one
// event and as double-clicked for two.
void AgeMouseButtons()
{
    for (int slot = 0; slot < VORPA_MOUSE_BUTTON_SLOTS; ++slot) {
        const std::uint32_t flag = 1u << slot;
        // The else-if chain moves a slot at most one step per event.
        if (HasBits(mouse_press, flag)) {
            ClearBits(mouse_press, flag);
            SetBits(mouse_held, flag);
        } else if (HasBits(mouse_dblclick, flag)) {
            ClearBits(mouse_dblclick, flag);
            SetBits(mouse_held, flag);
        } else if (HasBits(mouse_release, flag)) {
            ClearBits(mouse_release, flag);
            SetBits(mouse_open, flag);
        }
    }
}

void AgeJoystickButtons()
{
    ForEachLiveJoystickButton([](VorpaJoystickData& joystick, int button) {
        joystick.buttonstates[button] = Aged(joystick.buttonstates[button]);
    });
}

void AddInputTick(float spt)
{
    // Runs over the extended range, so summary entries that read HELD gather time too.
    for (int key = 0; key < VORPA_KEY_STATE_EXTENDED_MAX; ++key) {
        if (keystates[key] == HELD) {
            key_held_duration[key] += spt;
        }
    }
    // Advances on every tick whatever the key's state, so an idle key soon passes the double-press
    // limit.
    for (float& since : since_last_keypress) {
        since += spt;
    }
    for (int slot = 0; slot < VORPA_MOUSE_BUTTON_SLOTS; ++slot) {
        if (HasBits(mouse_held, 1u << slot)) {
            msbtn_held_duration[slot] += spt;
        }
        since_last_mspress[slot] += spt;
    }
    ForEachLiveJoystickButton([spt](VorpaJoystickData& joystick, int button) {
        if (joystick.buttonstates[button] == HELD) {
            joystick.button_held_duration[button] += spt;
        }
        joystick.since_last_jspress[button] += spt;
    });
}

void HandleTimer(const VorpaEvent& e)
{
    // An event from any other timer counts only for the aging HandleInputEvent has already done.
    if (input_timer && e.timer.raw_source == input_timer->Source()) {
        AddInputTick(static_cast<float>(input_timer->SecondsPerTick()));
    }
}

void TakeMousePosition(const MOUSE_EVENT_DATA& mouse)
{
    mouse_x = mouse.x;
    mouse_y = mouse.y;
    mouse_w = mouse.w;
    mouse_z = mouse.z;
}

void HandleMouseAxes(const MOUSE_EVENT_DATA& mouse)
{
    TakeMousePosition(mouse);
    // Warp events take this path as well, so a warp's deltas are reported like motion.
    mouse_dx = mouse.dx;
    mouse_dy = mouse.dy;
    mouse_dw = mouse.dw;
    mouse_dz = mouse.dz;
}

// The held bit is not touched: a button still held from before stays so.
void HandleMouseButtonDown(const MOUSE_EVENT_DATA& mouse)
{
    TakeMousePosition(mouse);
    if (!IsMouseButton(mouse.button)) {
        return;
    }
    // For example, button 3 gives slot 2 and the flag 0b100.
    const int slot = static_cast<int>(mouse.button) - 1;
    const std::uint32_t flag = 1u << slot;
    SetBits(mouse_press, flag);
    // A double press sets both the press and the dblclick bit, and AgeMouseButtons retires them on
    // separate events.
    if (IsDoublePress(since_last_mspress[slot])) {
        SetBits(mouse_dblclick, flag);
    }
    since_last_mspress[slot] = 0.0f;
    // Open and release are cleared so that a press arriving before the last release aged still
    // reads as pressed.
    ClearBits(mouse_open, flag);
    ClearBits(mouse_release, flag);
    SetBits(mouse_down, flag);
}

void HandleMouseButtonUp(const MOUSE_EVENT_DATA& mouse)
{
    TakeMousePosition(mouse);
    if (!IsMouseButton(mouse.button)) {
        return;
    }
    const std::uint32_t flag = 1u << (mouse.button - 1);
    SetBits(mouse_release, flag);
    ClearBits(mouse_press, flag);
    // Held and dblclick are cleared with press, so a release ends a double press at once.
    ClearBits(mouse_held, flag);
    ClearBits(mouse_down, flag);
    ClearBits(mouse_dblclick, flag);
}

void HandleKeyDown(int key)
{
    // This also rejects the indices of the summary entries, so events can't write them.
    if (!IsPhysicalKey(key)) {
        return;
    }
    keystates[key] = static_cast<std::int8_t>(PressOrDouble(since_last_keypress[key]));
    since_last_keypress[key] = 0.0f;
    keydown[key] = true;
    // The summaries are rebuilt at once so they read the new state during this same event.
    UpdateModKeys();
}

void HandleKeyUp(int key)
{
    if (!IsPhysicalKey(key)) {
        return;
    }
    keystates[key] = RELEASE;
    keydown[key] = false;
    UpdateModKeys();
}

// The joystick button the event names, or null when it names none.
VorpaJoystickData* JoystickOf(const JOYSTICK_EVENT_DATA& joystick)
{
    // The index is bounded by the installed count only, so a slot whose device is unplugged still
    // takes its events.
    return IsInstalledSlot(joystick.nid) ? &joysticks[joystick.nid] : nullptr;
}

bool IsJoystickButton(int button)
{
    return button >= 0 && button < VORPA_JOYSTICK_BUTTONS;
}

void HandleJoystickAxis(const JOYSTICK_EVENT_DATA& event)
{
    VorpaJoystickData* joystick = JoystickOf(event);
    // Both table indices are checked, and an axis outside the table is dropped without notice.
    const bool on_table = event.stick >= 0 && event.stick < VORPA_JOYSTICK_STICKS && event.axis >= 0 &&
                          event.axis < VORPA_JOYSTICK_AXES;
    if (joystick && on_table) {
        joystick->axes[event.stick][event.axis] = event.pos;
    }
}

void HandleJoystickButtonDown(const JOYSTICK_EVENT_DATA& event)
{
    VorpaJoystickData* joystick = JoystickOf(event);
    if (joystick && IsJoystickButton(event.button)) {
        // Unlike mouse presses, the entry takes a single state, either DBLCLICK or PRESS.
        joystick->buttonstates[event.button] = PressOrDouble(joystick->since_last_jspress[event.button]);
        joystick->since_last_jspress[event.button] = 0.0f;
    }
}

void HandleJoystickButtonUp(const JOYSTICK_EVENT_DATA& event)
{
    VorpaJoystickData* joystick = JoystickOf(event);
    if (joystick && IsJoystickButton(event.button)) {
        joystick->buttonstates[event.button] = RELEASE;
    }
}

void HandleMouseOnDisplay(const MOUSE_EVENT_DATA& mouse, bool on)
{
    mouse_on = on;
    TakeMousePosition(mouse);
}

} // namespace

int InstalledJoystickSlots()
{
    // If the platform reports more joysticks than there are slots, only the slots are walked, and
    // a negative count gives 0.
    return std::clamp(num_joysticks, 0, VORPA_JOYSTICK_SLOTS);
}

int JoystickButtonCount(const VorpaJoystickData& joystick)
{
    return std::clamp(joystick.num_buttons, 0, VORPA_JOYSTICK_BUTTONS);
}

void UpdateModKeys()
{
    const auto state = [](int key) { return static_cast<int>(keystates[key]); };
    const auto set = [](int key, int value) { keystates[key] = static_cast<std::int8_t>(value); };
    // Table order: each line reads the lines above as already updated.
    set(VORPA_KEY_ANY_SHIFT, state(VORPA_KEY_LSHIFT) | state(VORPA_KEY_RSHIFT));
    set(VORPA_KEY_ANY_CTRL, state(VORPA_KEY_LCTRL) | state(VORPA_KEY_RCTRL));
    set(VORPA_KEY_ANY_ALT, state(VORPA_KEY_ALT) | state(VORPA_KEY_ALTGR));
    set(VORPA_KEY_NO_SHIFT, ~state(VORPA_KEY_ANY_SHIFT) & key_state_mask);
    set(VORPA_KEY_NO_CTRL, ~state(VORPA_KEY_ANY_CTRL) & key_state_mask);
    set(VORPA_KEY_NO_ALT, ~state(VORPA_KEY_ANY_ALT) & key_state_mask);
    // Read back after the writes above, so the combinations below use the masked NO values.
    const int any_shift = state(VORPA_KEY_ANY_SHIFT);
    const int any_ctrl = state(VORPA_KEY_ANY_CTRL);
    const int any_alt = state(VORPA_KEY_ANY_ALT);
    const int no_shift = state(VORPA_KEY_NO_SHIFT);
    const int no_ctrl = state(VORPA_KEY_NO_CTRL);
    const int no_alt = state(VORPA_KEY_NO_ALT);
    set(VORPA_KEY_NO_MOD, no_shift & no_ctrl & no_alt);
    set(VORPA_KEY_ONLY_SHIFT, any_shift & no_ctrl & no_alt);
    set(VORPA_KEY_ONLY_CTRL, no_shift & any_ctrl & no_alt);
    set(VORPA_KEY_ONLY_ALT, no_shift & no_ctrl & any_alt);
    set(VORPA_KEY_ONLY_SHIFT_CTRL, any_shift & any_ctrl & no_alt);
    set(VORPA_KEY_ONLY_SHIFT_ALT, any_shift & no_ctrl & any_alt);
    set(VORPA_KEY_ONLY_CTRL_ALT, no_shift & any_ctrl & any_alt);
}

VorpaInputHandler::VorpaInputHandler(std::string objclass, std::string objname)
    : VorpaObject(std::move(objclass), std::move(objname), true)
{
}

void VorpaInputHandler::InitializeInput()
{
    // Keyboard comes first so its state is cleared before the other devices start.
    InitializeKeyboardInput();
    InitializeJoystickInput();
    InitializeMouseInput();
    InitializeTouchInput();
}

void VorpaInputHandler::InitializeKeyboardInput()
{
    // The tables are emptied before the platform-side setup runs.
    ClearKeyState();
    PrivateInitializeKeyboardInput();
}

void VorpaInputHandler::InitializeJoystickInput()
{
    PrivateInitializeJoystickInput();
}

void VorpaInputHandler::InitializeMouseInput()
{
    PrivateInitializeMouseInput();
}

void VorpaInputHandler::InitializeTouchInput()
{
    PrivateInitializeTouchInput();
}

void VorpaInputHandler::ClearKeyState()
{
    // The summary entries are reset too, but held durations only for physical keys.
    keystates.fill(OPEN);
    keydown.fill(false);
    std::fill_n(key_held_duration.begin(), VORPA_KEY_MAX, 0.0f);
}

void VorpaInputHandler::HandleInputEvent(VorpaEvent e)
{
    // NONE events return before aging, so they leave every state as it was.
    if (e.type == VORPA_EVENT_NONE) {
        return;
    }
    mouse_dx = mouse_dy = mouse_dw = mouse_dz = 0;
    // Aging comes before dispatch, so any event, an unrelated timer's included, ends the press and
    // release states of the previous one.
    AgeKeys();
    AgeMouseButtons();
    AgeJoystickButtons();
    switch (e.type) {
    case VORPA_EVENT_TIMER:
        HandleTimer(e);
        break;
    case VORPA_EVENT_MOUSE_AXES:
    case VORPA_EVENT_MOUSE_WARPED:
        HandleMouseAxes(e.mouse);
        break;
    case VORPA_EVENT_JOYSTICK_AXIS:
        HandleJoystickAxis(e.joystick);
        break;
    case VORPA_EVENT_KEY_DOWN:
        HandleKeyDown(e.keyboard.keycode);
        break;
    case VORPA_EVENT_KEY_UP:
        HandleKeyUp(e.keyboard.keycode);
        break;
    case VORPA_EVENT_MOUSE_BUTTON_DOWN:
        HandleMouseButtonDown(e.mouse);
        break;
    case VORPA_EVENT_MOUSE_BUTTON_UP:
        HandleMouseButtonUp(e.mouse);
        break;
    case VORPA_EVENT_JOYSTICK_BUTTON_DOWN:
        HandleJoystickButtonDown(e.joystick);
        break;
    case VORPA_EVENT_JOYSTICK_BUTTON_UP:
        HandleJoystickButtonUp(e.joystick);
        break;
    case VORPA_EVENT_JOYSTICK_CONFIGURATION:
        // A change in joystick configuration re-runs the whole joystick setup.
        InitializeJoystickInput();
        break;
    case VORPA_EVENT_MOUSE_ENTER_DISPLAY:
        HandleMouseOnDisplay(e.mouse, true);
        break;
    case VORPA_EVENT_MOUSE_LEAVE_DISPLAY:
        HandleMouseOnDisplay(e.mouse, false);
        break;
    default:
        // Touch input is not kept in the state.
        break;
    }
}

void VorpaInputHandler::SetInputTimer(VorpaTimer* timer)
{
    // Only this timer drives the duration counters, and null stops them.
    input_timer = timer;
}

int VorpaInputHandler::get_joystick_n(void* joystick_source)
{
    // Holds the mutex for the whole walk. The first matching slot wins, and -1 means no installed
    // slot has that handle.
    std::lock_guard<std::mutex> hold(joystick_handles_guard);
    for (int slot = 0; slot < InstalledJoystickSlots(); ++slot) {
        if (joysticks[slot].joystick == joystick_source) {
            return slot;
        }
    }
    return -1;
}

void VorpaInputHandler::StoreJoystickCount(int count)
{
    std::lock_guard<std::mutex> hold(joystick_handles_guard);
    num_joysticks = count;
}

void VorpaInputHandler::StoreJoystickHandles(int count, const std::array<void*, VORPA_JOYSTICK_SLOTS>& handles)
{
    std::lock_guard<std::mutex> hold(joystick_handles_guard);
    // Count and handles change under one lock, so a lookup never pairs a new count with old
    // handles.
    num_joysticks = count;
    // Every slot is overwritten, including those past count.
    for (int slot = 0; slot < VORPA_JOYSTICK_SLOTS; ++slot) {
        joysticks[slot].joystick = handles[slot];
    }
}

int VorpaInputHandler::ReadKey(VorpaEventHandler* queue)
{
    VORPA_REQUIRE_OR(queue, VORPA_KEY_NONE);
    // The event goes straight to its keycode without passing through HandleInputEvent, so the key
    // tables don't record it.
    return queue->WaitForEvent(VORPA_EVENT_KEY_DOWN, MAIN_THREAD).keyboard.keycode;
}

void VorpaInputHandler::RecordInputPress(VorpaEventHandler* queue, Input* input)
{
    VORPA_REQUIRE(queue);
    VORPA_REQUIRE(input);
    // The do-while takes at least one event and feeds each one through the normal state update
    // until AnyInputPressed reports a press for input.
    do {
        HandleInputEvent(queue->WaitForEvent(MAIN_THREAD));
    } while (!AnyInputPressed(input));
}

void VorpaInputHandler::RecordInputGroup(VorpaEventHandler* queue, InputGroup* input_group)
{
    VORPA_REQUIRE(queue);
    VORPA_REQUIRE(input_group);
    Input recorded;
    RecordInputPress(queue, &recorded);
    Input modifier;
    // When a modifier is held at the moment of the press, the group joins it with the recorded
    // input through operator&&; otherwise the group holds the recorded input alone.
    if (ModifierHeld(&modifier)) {
        *input_group = recorded && modifier;
    } else {
        *input_group = InputGroup(recorded);
    }
}
