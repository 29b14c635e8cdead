/*
 * Tests how the input handler updates the global input tables: key states, press and hold timers,
 * mouse fields and the joystick table. Most cases are Sequence tables. Run restarts the state,
 * applies an optional arrangement and snapshots the result. It then feeds each step's event to the
 * handler as many times as the step asks and checks that step's probes. Probes hold references to
 * the live globals, so they read the value after the step. Ticks from the registered input timer
 * age the timers. The remaining tests cover first presses, oversized joystick counts, handle
 * lookup, key clearing, initialization hooks and ReadKey.
 */
#include "EventProbes.hpp"
#include "StdEventQueue.hpp"
#include "TestInputHandler.hpp"
#include "TestTimer.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/InputHandler.hpp"

#include <climits>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace vorpatest::input_events;
using vorpatest::ManualTimer;
using vorpatest::ResetInputState;
using vorpatest::StdEventQueue;
using vorpatest::TestInputHandler;
using vorpatest::TestSource;

namespace {

// One tick of the 1/60 s timer. Thirty of them reach half a second.
constexpr double kTick = 1.0 / 60;
// Exact in float, unlike kTick: two of these ticks add up to the double-click
// time itself, not to a hair more.
constexpr double kQuarterTick = 0.25;

// ------------------------------------------------------- the whole state

bool SameJoystick(const VorpaJoystickData& a, const VorpaJoystickData& b)
{
    // Compares the listed fields of two joystick records with tuple equality.
    return std::tie(a.pluggedin, a.joystick, a.num_sticks, a.num_axes, a.num_buttons, a.buttonstates,
                    a.since_last_jspress, a.button_held_duration, a.axes) ==
           std::tie(b.pluggedin, b.joystick, b.num_sticks, b.num_axes, b.num_buttons, b.buttonstates,
                    b.since_last_jspress, b.button_held_duration, b.axes);
}

// Every table of the input state, to tell whether an event changed any.
struct Snapshot {
    // Copies every global table when constructed, so a fresh Snapshot is the current state. The
    // fourteen mouse integers go into one array in a fixed order.
    Snapshot()
        : keys(keystates), down(keydown), since_key(since_last_keypress), held_key(key_held_duration),
          mouse{mouse_press, mouse_release, mouse_held, mouse_open, mouse_dblclick, mouse_down,
                mouse_x, mouse_y, mouse_w, mouse_z, mouse_dx, mouse_dy, mouse_dw, mouse_dz},
          on(mouse_on), held_button(msbtn_held_duration), since_button(since_last_mspress), sticks(joysticks),
          stick_count(num_joysticks)
    {
    }

    // Joystick slots are compared one at a time with SameJoystick, and everything else with one
    // tuple comparison.
    bool operator==(const Snapshot& o) const
    {
        for (int slot = 0; slot < VORPA_JOYSTICK_SLOTS; ++slot) {
            if (!SameJoystick(sticks[slot], o.sticks[slot])) {
                return false;
            }
        }
        return std::tie(keys, down, since_key, held_key, mouse, on, held_button, since_button, stick_count) ==
               std::tie(o.keys, o.down, o.since_key, o.held_key, o.mouse, o.on, o.held_button, o.since_button,
                        o.stick_count);
    }

    decltype(keystates) keys;
    decltype(keydown) down;
    decltype(since_last_keypress) since_key;
    decltype(key_held_duration) held_key;
    // Holds the mouse values in the constructor's order, from press through dz.
    std::array<std::int32_t, 14> mouse;
    bool on;
    decltype(msbtn_held_duration) held_button;
    decltype(since_last_mspress) since_button;
    decltype(joysticks) sticks;
    std::int32_t stick_count;
};

// ------------------------------------------------------ sequence tables

// One value of the state after a step, and the value it should have.
struct Probe {
    std::string what;
    // Called only after the step has run, so it must read the state live rather than a copy taken
    // when the table was built.
    std::function<double()> read;
    double expected;
};

// Captures value by reference, so it must outlive the Run that reads it. The value is converted to
// double, so ints, floats and bools are all compared within the same 1e-6 tolerance.
template <class T>
Probe Is(std::string what, const T& value, double expected)
{
    return {std::move(what), [&value] { return static_cast<double>(value); }, expected};
}

// Key states are bit flags. A combined state such as PRESS | OPEN compares as its numeric OR.
Probe KeyIs(const char* name, int key, int state)
{
    return Is(std::string("state of ") + name, keystates[key], state);
}

struct Step {
    VorpaEvent event;
    std::vector<Probe> after;
    // The event is repeated this many times before the probes are checked, so the probes see the
    // state after the last repetition.
    int times = 1;
};

// Builds a step that only advances the state and checks nothing.
Step Repeat(int times, VorpaEvent event)
{
    return {event, {}, times};
}

struct Sequence {
    std::string name;
    std::vector<Step> steps;
    // Changes the start state before the first step; none when empty.
    std::function<void()> arrange = {};
};

// Each sequence starts from the reset state with the input timer set (one
// tick every 1/60 s) and joystick slot 0 installed with 16 buttons; slot 1
// is plugged in but not installed. A sequence's arrangement then changes
// that start, and the untouched probe compares with the arranged state.
class InputStateTest : public ::testing::Test {
protected:
    // Both timers are created, but only timer is registered as the input timer. Ticks from
    // other_timer are therefore foreign ticks.
    void SetUp() override
    {
        ResetInputState();
        ASSERT_TRUE(timer.Create(kTick));
        ASSERT_TRUE(other_timer.Create(kTick));
        VorpaInputHandler::SetInputTimer(&timer);
        num_joysticks = 1;
        for (VorpaJoystickData& joystick : joysticks) {
            joystick.pluggedin = true;
            joystick.num_buttons = VORPA_JOYSTICK_BUTTONS;
        }
    }

    // The input tables are globals, so they are reset to keep one test's state out of the next.
    void TearDown() override { ResetInputState(); }

    void Run(const Sequence& sequence)
    {
        // All sequences share one fixture instance, so each one restarts from SetUp itself.
        SetUp();
        if (sequence.arrange) {
            sequence.arrange();
        }
        at_rest = Snapshot();
        // Adds the sequence's name to any failure reported inside this scope. The step number
        // counts from 1.
        SCOPED_TRACE(sequence.name);
        int number = 0;
        for (const Step& step : sequence.steps) {
            ++number;
            for (int n = 0; n < step.times; ++n) {
                handler.HandleInputEvent(step.event);
            }
            for (const Probe& probe : step.after) {
                EXPECT_NEAR(probe.read(), probe.expected, 1e-6) << "after step " << number << ": " << probe.what;
            }
        }
    }

    VorpaEvent Tick() { return TickOf(timer); }
    VorpaEvent OtherTick() { return TickOf(other_timer); }

    // The whole state is as it was when the sequence started.
    Probe Untouched()
    {
        // Takes a new snapshot at the moment it is read and gives 1.0 when it equals the starting
        // state.
        return {"untouched", [this] { return Snapshot() == at_rest ? 1.0 : 0.0; }, 1.0};
    }

    Snapshot at_rest;
    ManualTimer timer{"input timer"};
    ManualTimer other_timer{"other timer"};
    TestInputHandler handler;
};

TEST_F(InputStateTest, EventSequencesLeaveTheirStates)
{
    constexpr int A = VORPA_KEY_A;
    // References to A's timers let the probes in the tables follow the live values.
    const float& a_held = key_held_duration[A];
    const float& a_since = since_last_keypress[A];
    const VorpaJoystickData& js = joysticks[0];
    const VorpaEvent key_char = EventOfType(VORPA_EVENT_KEY_CHAR);
    const VorpaEvent expose = EventOfType(VORPA_EVENT_DISPLAY_EXPOSE);
    // Recreates the input timer with a 0.25 s period, so two ticks reach the double-click time
    // exactly.
    const auto quarter_ticks = [this] { ASSERT_TRUE(timer.Create(kQuarterTick)); };

    // In the double-press cases, 29 ticks of 1/60 s come to about 0.483 s after the release, which
    // is under half a second, so the press is DBLCLICK. Thirty ticks reach 0.5 s and give a plain
    // PRESS, so the boundary itself does not count. Mouse button n maps to bit n - 1, so button 8
    // shows as 128, and buttons 0 and 9 fall outside the table. After a double press, the next
    // event turns the key into HELD.
    const std::vector<Sequence> sequences = {
        {"the life of a key",
         {{KeyDown(A), {KeyIs("A", A, PRESS), Is("keydown[A]", keydown[A], 1), Is("since A", a_since, 0)}},
          {Tick(), {KeyIs("A", A, HELD), Is("held A", a_held, kTick), Is("since A", a_since, kTick)}},
          {KeyUp(A), {KeyIs("A", A, RELEASE), Is("keydown[A]", keydown[A], 0)}},
          {key_char, {KeyIs("A", A, OPEN)}},
          {Tick(), {KeyIs("A", A, OPEN), Is("held A", a_held, kTick), Is("since A", a_since, 2 * kTick)}}}},
        {"an event of type 0 changes nothing",
         {{Movement(VORPA_EVENT_MOUSE_AXES, 1, 2, 3, 4), {}},
          {KeyDown(A), {}},
          {EventOfType(VORPA_EVENT_NONE), {KeyIs("A", A, PRESS), Is("mouse_dx", mouse_dx, 0)}},
          {Movement(VORPA_EVENT_MOUSE_AXES, 1, 2, 3, 4), {}},
          {EventOfType(VORPA_EVENT_NONE), {Is("mouse_dx", mouse_dx, 3), KeyIs("A", A, HELD)}}}},
        {"a press 29 input-timer ticks after the last is a double press",
         {{KeyDown(A), {}},
          {KeyUp(A), {}},
          Repeat(29, Tick()),
          {KeyDown(A), {KeyIs("A", A, DBLCLICK)}},
          {expose, {KeyIs("A", A, HELD)}}}},
        {"a press 30 input-timer ticks after the last is a plain press",
         {{KeyDown(A), {}}, {KeyUp(A), {}}, Repeat(30, Tick()), {KeyDown(A), {KeyIs("A", A, PRESS)}}}},
        {"a key pressed again exactly the double-click time later is pressed, not double-pressed",
         {{KeyDown(A), {}},
          {KeyUp(A), {}},
          {Tick(), {Is("since A", a_since, kQuarterTick)}},
          {KeyDown(A), {KeyIs("A", A, DBLCLICK)}},
          {KeyUp(A), {}},
          {Tick(), {Is("since A", a_since, 2 * kQuarterTick)}, 2},
          {KeyDown(A), {KeyIs("A", A, PRESS)}}},
         quarter_ticks},
        {"a mouse button pressed again exactly the double-click time later is pressed, not double-pressed",
         {{MouseDown(1), {}},
          {MouseUp(1), {}},
          {Tick(), {}},
          {MouseDown(1), {Is("press", mouse_press, 1), Is("double", mouse_dblclick, 1)}},
          {MouseUp(1), {}},
          {Tick(), {Is("since", since_last_mspress[0], 2 * kQuarterTick)}, 2},
          {MouseDown(1), {Is("press", mouse_press, 1), Is("double", mouse_dblclick, 0)}}},
         quarter_ticks},
        {"a joystick button pressed again exactly the double-click time later is pressed, not double-pressed",
         {{JoyDown(0, 3), {}},
          {JoyUp(0, 3), {}},
          {Tick(), {}},
          {JoyDown(0, 3), {Is("button 3", js.buttonstates[3], DBLCLICK)}},
          {JoyUp(0, 3), {}},
          {Tick(), {Is("since", js.since_last_jspress[3], 2 * kQuarterTick)}, 2},
          {JoyDown(0, 3), {Is("button 3", js.buttonstates[3], PRESS)}}},
         quarter_ticks},
        {"ticks of another timer do not age the press timers",
         {{KeyDown(A), {}},
          {KeyUp(A), {}},
          Repeat(60, OtherTick()),
          {KeyDown(A), {KeyIs("A", A, DBLCLICK), Is("held A", a_held, 0)}}}},
        {"without an input timer no tick ages the press timers",
         {{Tick(), {Untouched()}},
          {KeyDown(A), {}},
          {Tick(), {KeyIs("A", A, HELD), Is("held A", a_held, 0), Is("since A", a_since, 0)}}},
         [] { ResetInputState(); }},
        {"left shift sets the computed keys, which then age like keys",
         {{KeyDown(VORPA_KEY_LSHIFT),
           {KeyIs("ANY_SHIFT", VORPA_KEY_ANY_SHIFT, PRESS | OPEN), KeyIs("NO_SHIFT", VORPA_KEY_NO_SHIFT, 22),
            KeyIs("NO_CTRL", VORPA_KEY_NO_CTRL, 23), KeyIs("NO_MOD", VORPA_KEY_NO_MOD, 22),
            KeyIs("ONLY_SHIFT", VORPA_KEY_ONLY_SHIFT, PRESS), KeyIs("ONLY_CTRL", VORPA_KEY_ONLY_CTRL, 0)}},
          {Tick(),
           {KeyIs("ANY_SHIFT", VORPA_KEY_ANY_SHIFT, HELD), KeyIs("NO_SHIFT", VORPA_KEY_NO_SHIFT, HELD),
            KeyIs("ONLY_SHIFT", VORPA_KEY_ONLY_SHIFT, HELD),
            Is("held ANY_SHIFT", key_held_duration[VORPA_KEY_ANY_SHIFT], kTick)}},
          {KeyDown(VORPA_KEY_RSHIFT), {KeyIs("ANY_SHIFT", VORPA_KEY_ANY_SHIFT, HELD | PRESS)}},
          {KeyUp(VORPA_KEY_LSHIFT), {KeyIs("ANY_SHIFT", VORPA_KEY_ANY_SHIFT, RELEASE | HELD)}},
          {Tick(),
           {KeyIs("ANY_SHIFT", VORPA_KEY_ANY_SHIFT, RELEASE | HELD),
            Is("held ANY_SHIFT", key_held_duration[VORPA_KEY_ANY_SHIFT], kTick)}}}},
        {"a double click reads as pressed for one event and as double-clicked for two",
         {{MouseDown(1), {}},
          {MouseUp(1), {Is("release", mouse_release, 1), Is("down", mouse_down, 0)}},
          {MouseDown(1),
           {Is("press", mouse_press, 1), Is("double", mouse_dblclick, 1), Is("held", mouse_held, 0),
            Is("open", mouse_open, ~1), Is("release", mouse_release, 0), Is("down", mouse_down, 1)}},
          {Tick(), {Is("press", mouse_press, 0), Is("held", mouse_held, 1), Is("double", mouse_dblclick, 1)}},
          {Tick(),
           {Is("double", mouse_dblclick, 0), Is("held", mouse_held, 1),
            Is("held time", msbtn_held_duration[0], 2 * kTick), Is("since", since_last_mspress[0], 2 * kTick)}},
          {MouseUp(1), {Is("release", mouse_release, 1), Is("held", mouse_held, 0), Is("down", mouse_down, 0)}},
          {expose, {Is("release", mouse_release, 0), Is("open", mouse_open, -1)}}}},
        {"releasing a double-clicked button at once ends the double click",
         {{MouseDown(1), {}},
          {MouseUp(1), {}},
          {MouseDown(1), {Is("double", mouse_dblclick, 1)}},
          {MouseUp(1), {Is("double", mouse_dblclick, 0), Is("release", mouse_release, 1)}}}},
        {"button 8 pressed twice quickly sets bit 7",
         {{MouseDown(8), {}}, {MouseUp(8), {}}, {MouseDown(8), {Is("double", mouse_dblclick, 128)}}}},
        {"each button has its own press timer",
         {{MouseDown(2), {}},
          {MouseUp(2), {}},
          {MouseDown(1), {Is("press", mouse_press, 1), Is("double", mouse_dblclick, 0)}}}},
        {"a movement's changes last one event, its position stays",
         {{Movement(VORPA_EVENT_MOUSE_AXES, 10, 20, 3, 4),
           {Is("x", mouse_x, 10), Is("y", mouse_y, 20), Is("w", mouse_w, 100), Is("z", mouse_z, 200),
            Is("dx", mouse_dx, 3), Is("dy", mouse_dy, 4), Is("dw", mouse_dw, 13), Is("dz", mouse_dz, 14)}},
          {key_char,
           {Is("x", mouse_x, 10), Is("dx", mouse_dx, 0), Is("dy", mouse_dy, 0), Is("dw", mouse_dw, 0),
            Is("dz", mouse_dz, 0)}},
          {Movement(VORPA_EVENT_MOUSE_WARPED, 5, 6, -7, -8), {Is("x", mouse_x, 5), Is("dy", mouse_dy, -8)}}}},
        {"buttons and the display border take the position",
         {{MouseDown(1, 7, 8), {Is("x", mouse_x, 7), Is("y", mouse_y, 8), Is("z", mouse_z, 80)}},
          {MouseUp(1, 9, 10), {Is("x", mouse_x, 9), Is("w", mouse_w, 90)}},
          {MouseEvent(VORPA_EVENT_MOUSE_LEAVE_DISPLAY, 0, 11, 12), {Is("on", mouse_on, 0), Is("x", mouse_x, 11)}},
          {MouseEvent(VORPA_EVENT_MOUSE_ENTER_DISPLAY, 0, 13, 14), {Is("on", mouse_on, 1), Is("y", mouse_y, 14)}}}},
        {"the life of a joystick button",
         {{JoyDown(0, 3), {Is("button 3", js.buttonstates[3], PRESS), Is("since", js.since_last_jspress[3], 0)}},
          {Tick(), {Is("button 3", js.buttonstates[3], HELD), Is("held", js.button_held_duration[3], kTick)}},
          {JoyUp(0, 3), {Is("button 3", js.buttonstates[3], RELEASE)}},
          {expose, {Is("button 3", js.buttonstates[3], OPEN)}},
          Repeat(28, Tick()),
          {JoyDown(0, 3), {Is("button 3", js.buttonstates[3], DBLCLICK)}},
          {JoyAxis(0, 7, 3, 0.25f), {Is("axis 7/3", js.axes[7][3], 0.25)}}}},
        {"the buttons of an unplugged joystick neither age nor count ticks",
         {{JoyDown(0, 3), {Is("button 3", js.buttonstates[3], PRESS), Is("since", js.since_last_jspress[3], 0)}},
          {Tick(),
           {Is("button 3", js.buttonstates[3], PRESS), Is("since", js.since_last_jspress[3], 0),
            Is("held", js.button_held_duration[3], 0)}}},
         [] { joysticks[0].pluggedin = false; }},
        {"codes outside the tables change nothing",
         {{KeyDown(-1), {Untouched()}},
          {KeyDown(VORPA_KEY_MAX), {Untouched()}},
          {KeyDown(VORPA_KEY_STATE_EXTENDED_MAX), {Untouched()}},
          {KeyUp(INT_MAX), {Untouched()}},
          {KeyUp(INT_MIN), {Untouched()}},
          {MouseDown(0), {Untouched()}},
          {MouseDown(9), {Untouched()}},
          {MouseUp(9), {Untouched()}},
          {MouseDown(UINT32_MAX), {Untouched()}},
          {JoyDown(-1, 0), {Untouched()}},
          {JoyDown(1, 0), {Untouched()}},
          {JoyDown(8, 0), {Untouched()}},
          {JoyDown(INT_MIN, 0), {Untouched()}},
          {JoyDown(0, 16), {Untouched()}},
          {JoyDown(0, -1), {Untouched()}},
          {JoyUp(0, 16), {Untouched()}},
          {JoyAxis(0, 8, 0, 1.0f), {Untouched()}},
          {JoyAxis(0, 0, 4, 1.0f), {Untouched()}},
          {JoyAxis(0, -1, 0, 1.0f), {Untouched()}},
          {JoyAxis(1, 0, 0, 1.0f), {Untouched()}},
          {MouseDown(9, 3, 4), {Is("x", mouse_x, 3), Is("press", mouse_press, 0), Is("open", mouse_open, -1)}}}},
    };
    // Sequences run in order, each starting again from the fixture's set-up state.
    for (const Sequence& sequence : sequences) {
        Run(sequence);
    }
}

// A press counts as double while its press timer is under the double-click time. With every timer
// at zero, a first press of a key, of mouse button 1 (bit 0, value 1) and of joystick button 0 all
// count as double.
TEST_F(InputStateTest, FirstPressesCountAsDoubleBeforeHalfASecondOfTicks)
{
    // The press timers' start values.
    since_last_keypress.fill(0.0f);
    since_last_mspress.fill(0.0f);
    joysticks[0].since_last_jspress.fill(0.0f);
    handler.HandleInputEvent(KeyDown(VORPA_KEY_ESCAPE));
    EXPECT_EQ(keystates[VORPA_KEY_ESCAPE], DBLCLICK);
    handler.HandleInputEvent(MouseDown(1));
    EXPECT_EQ(mouse_dblclick, 1);
    handler.HandleInputEvent(JoyDown(0, 0));
    EXPECT_EQ(joysticks[0].buttonstates[0], DBLCLICK);
}

TEST_F(InputStateTest, JoysticksBeyondTheTableAreNotRead)
{
    // More joysticks and buttons than the table holds, as a platform may report.
    num_joysticks = 100;
    // Every button in the table starts as PRESS, so the tick turns in-table buttons into HELD. The
    // next press then sets the last button back to PRESS.
    for (VorpaJoystickData& joystick : joysticks) {
        joystick.num_buttons = 100;
        joystick.buttonstates.fill(PRESS);
    }
    handler.HandleInputEvent(Tick());
    handler.HandleInputEvent(JoyDown(VORPA_JOYSTICK_SLOTS - 1, VORPA_JOYSTICK_BUTTONS - 1));
    EXPECT_EQ(joysticks[VORPA_JOYSTICK_SLOTS - 1].buttonstates[VORPA_JOYSTICK_BUTTONS - 2], HELD);
    EXPECT_EQ(joysticks[VORPA_JOYSTICK_SLOTS - 1].buttonstates[VORPA_JOYSTICK_BUTTONS - 1], PRESS);
    // No slot holds the handler's address as its handle, so the search returns -1 even though
    // num_joysticks is 100.
    EXPECT_EQ(VorpaInputHandler::get_joystick_n(&handler), -1);
}

TEST_F(InputStateTest, JoysticksAreFoundByTheirNativeHandleAmongInstalledSlots)
{
    int first = 0;
    int second = 0;
    int third = 0;
    joysticks[0].joystick = &first;
    joysticks[1].joystick = &second;
    joysticks[2].joystick = &third;
    // Only the first num_joysticks slots are searched. The third handle is found only after
    // ReportJoysticks raises the count to 3.
    num_joysticks = 2;
    EXPECT_EQ(VorpaInputHandler::get_joystick_n(&first), 0);
    EXPECT_EQ(VorpaInputHandler::get_joystick_n(&second), 1);
    EXPECT_EQ(VorpaInputHandler::get_joystick_n(&third), -1);
    handler.ReportJoysticks(3);
    EXPECT_EQ(handler.NumJoysticksInstalled(), 3);
    EXPECT_EQ(VorpaInputHandler::get_joystick_n(&third), 2);
}

TEST_F(InputStateTest, ClearingTheKeysLeavesEverythingElse)
{
    handler.HandleInputEvent(KeyDown(VORPA_KEY_LCTRL));
    handler.HandleInputEvent(Tick());
    // Mouse button 2 is bit 1, so mouse_press reads 2 and must survive the clear.
    handler.HandleInputEvent(MouseDown(2));
    ASSERT_GT(key_held_duration[VORPA_KEY_ANY_CTRL], 0.0f);
    const float ctrl_since = since_last_keypress[VORPA_KEY_LCTRL];

    // Sets every key state to OPEN and clears keydown and the physical keys' held times. It keeps
    // since-press times and mouse state.
    VorpaInputHandler::ClearKeyState();

    for (int key = 0; key < VORPA_KEY_STATE_EXTENDED_MAX; ++key) {
        EXPECT_EQ(keystates[key], OPEN) << key;
    }
    EXPECT_FALSE(keydown[VORPA_KEY_LCTRL]);
    EXPECT_EQ(key_held_duration[VORPA_KEY_LCTRL], 0.0f);
    EXPECT_FLOAT_EQ(key_held_duration[VORPA_KEY_ANY_CTRL], kTick); // only physical keys' times reset
    EXPECT_EQ(since_last_keypress[VORPA_KEY_LCTRL], ctrl_since);
    EXPECT_EQ(mouse_press, 2);
}

TEST_F(InputStateTest, InitializationCallsTheDeviceHooksInOrder)
{
    keystates[VORPA_KEY_Q] = PRESS;
    // InitializeInput runs the hooks in a fixed order and also resets key states. The mouse and
    // touch initializers alone leave key states as they are.
    handler.InitializeInput();
    EXPECT_EQ(handler.initialized, (std::vector<std::string>{"keyboard", "joystick", "mouse", "touch"}));
    EXPECT_EQ(keystates[VORPA_KEY_Q], OPEN);

    handler.initialized.clear();
    keystates[VORPA_KEY_Q] = PRESS;
    handler.InitializeMouseInput();
    handler.InitializeTouchInput();
    EXPECT_EQ(keystates[VORPA_KEY_Q], PRESS);

    // A joystick configuration event runs the joystick hook again.
    handler.HandleInputEvent(EventOfType(VORPA_EVENT_JOYSTICK_CONFIGURATION));
    EXPECT_EQ(handler.initialized, (std::vector<std::string>{"mouse", "touch", "joystick"}));
}

TEST_F(InputStateTest, ReadKeyReturnsTheNextKeyDownWithoutUpdatingTheState)
{
    StdEventQueue queue("read key queue");
    ASSERT_TRUE(queue.Create());
    TestSource source;
    queue.ListenTo(&source);
    queue.PushEvent(Movement(VORPA_EVENT_MOUSE_AXES, 30, 40, 1, 1), MAIN_THREAD);
    queue.PushEvent(KeyUp(VORPA_KEY_B), MAIN_THREAD);
    queue.PushEvent(KeyDown(VORPA_KEY_Q), MAIN_THREAD);
    queue.PushEvent(KeyDown(VORPA_KEY_W), MAIN_THREAD);
    // Events are taken from the queue until a key-down arrives, and its key is returned. The
    // movement and key-up before it do not reach the tables, so mouse_x stays 0 and Q stays OPEN.
    EXPECT_EQ(VorpaInputHandler::ReadKey(&queue), VORPA_KEY_Q);
    EXPECT_EQ(mouse_x, 0);
    EXPECT_EQ(keystates[VORPA_KEY_Q], OPEN);
    EXPECT_EQ(VorpaInputHandler::ReadKey(&queue), VORPA_KEY_W);
    EXPECT_FALSE(queue.HasEvent(MAIN_THREAD));
}

TEST_F(InputStateTest, ReadKeyWithoutAQueueIsAProgrammingError)
{
    // When checks do not abort, a null queue gives VORPA_KEY_NONE.
    if (vorpatest::kChecksAreFatal) {
        VORPA_EXPECT_FATAL(VorpaInputHandler::ReadKey(nullptr), "Assertion failed : queue in file ");
    } else {
        EXPECT_EQ(VorpaInputHandler::ReadKey(nullptr), VORPA_KEY_NONE);
    }
}

} // namespace
