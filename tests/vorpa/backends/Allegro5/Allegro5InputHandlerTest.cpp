// The input handler without a display: its device queues, the input thread's
// stop, events passing through and the joystick table. The devices
// themselves, with real X input, are in Allegro5InputDevicesTest.

#include "Allegro5TestSupport.hpp"
#include "EventProbes.hpp"
#include "TestInputHandler.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/StringWork.hpp"
#include "Vorpa/backends/Allegro5/Allegro5EventConversion.hpp"
#include "Vorpa/backends/Allegro5/Allegro5InputHandler.hpp"
#include "Vorpa/backends/Allegro5/Allegro5MessageChannel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using vorpatest::LinesOf;
using vorpatest::LogCapture;
using vorpatest::RecordingListener;
using vorpatest::RegexEscape;

namespace {

// Tests the Allegro5 input handler with no display. A subclass makes the handler's protected
// device queues, input channel and thread stop callable, and the fixture starts Allegro before
// each test and resets the global input state after it. Tests either feed native events through
// user event sources into the handler's own queue or into a device queue and read what listeners
// hear, or read the order in which the queues close from captured log lines. The joystick slot
// fillers are driven with hand-built readings. The last two tests install Allegro's joystick
// driver, and it stays installed for the rest of the run.
class ProbedInputHandler : public Allegro5InputHandler {
public:
    ProbedInputHandler()
        : Allegro5InputHandler("probed")
    {
    }
    // StopListening runs here, in the derived destructor, so by the language's order it comes
    // before any of Allegro5InputHandler's own destruction.
    ~ProbedInputHandler() override { StopListening(); }

    using Allegro5InputHandler::InputChannel;
    using Allegro5InputHandler::JoystickQueue;
    using Allegro5InputHandler::KeyboardQueue;
    using Allegro5InputHandler::MouseQueue;
    using Allegro5InputHandler::StopInputThread;
    using Allegro5InputHandler::TouchQueue;
};

// Allegro is started in the constructor, before any handler is built. The destructor resets input
// state because several tests write the global joystick table and counters directly.
class Allegro5InputHandlerTest : public ::testing::Test {
protected:
    Allegro5InputHandlerTest() { a5test::StartedAllegro(); }
    ~Allegro5InputHandlerTest() override { vorpatest::ResetInputState(); }

    vorpatest::KeepFailureHandlers keep;
};

// Prints the pointer as %p does, so it can be compared with the address that follows "this = " in
// the handler's log lines.
std::string Address(const void* p)
{
    return StringPrintF("%p", p);
}

TEST_F(Allegro5InputHandlerTest, MakesFourWorkingDeviceQueuesItListensTo)
{
    LogCapture quiet;
    ProbedInputHandler handler;
    for (Allegro5DeviceQueue* queue :
         {&handler.KeyboardQueue(), &handler.JoystickQueue(), &handler.MouseQueue(), &handler.TouchQueue()}) {
        EXPECT_TRUE(queue->Valid()) << queue->ShortName();
        // The handler is the one and only listener on each of the four queues.
        EXPECT_EQ(queue->Listeners(), std::vector<VorpaEventListener*>{&handler}) << queue->ShortName();
    }
    EXPECT_STREQ(handler.KeyboardQueue().ShortName(), "A5 KeyboardEventHandler");
    EXPECT_STREQ(handler.JoystickQueue().ShortName(), "A5 JoystickEventHandler");
    EXPECT_STREQ(handler.MouseQueue().ShortName(), "A5 MouseEventHandler");
    EXPECT_STREQ(handler.TouchQueue().ShortName(), "A5 TouchEventHandler");
}

// The stop message goes once, however often the thread is stopped, and the
// thread's result is the handler.
TEST_F(Allegro5InputHandlerTest, InputThreadStopsOnOneMessage)
{
    LogCapture quiet;
    Allegro5MessageChannel stop_messages;
    ASSERT_TRUE(stop_messages.Open());
    ProbedInputHandler handler;
    // Registers the handler's input channel source into this test's own queue, so stop messages
    // sent on the channel can be read here instead of by the input thread.
    al_register_event_source(stop_messages.Queue(), handler.InputChannel().Source());

    EXPECT_EQ(handler.StopInputThread(), &handler);
    // The second call returns the handler as well; the check below shows it sends nothing more.
    EXPECT_EQ(handler.StopInputThread(), &handler);

    ALLEGRO_EVENT message;
    ASSERT_TRUE(al_get_next_event(stop_messages.Queue(), &message));
    // The stop code travels in the user event's data1.
    EXPECT_EQ(message.user.data1, A5INPUT_THREAD_SHOULD_STOP);
    EXPECT_FALSE(al_get_next_event(stop_messages.Queue(), &message)) << "a second stop message";
}

// After the input thread the device queues close, touch first, keyboard last.
TEST_F(Allegro5InputHandlerTest, DestructionClosesTheDeviceQueuesNewestFirst)
{
    LogCapture log;
    auto handler = std::make_unique<ProbedInputHandler>();
    // The expected closing order: touch, mouse, joystick, keyboard.
    const std::vector<std::string> queues = {Address(&handler->TouchQueue()), Address(&handler->MouseQueue()),
                                             Address(&handler->JoystickQueue()),
                                             Address(&handler->KeyboardQueue())};
    // Drops the construction lines, so that only lines written during destruction are scanned.
    log.Clear();
    handler.reset();

    std::vector<std::string> closed;
    const std::string closing = "Allegro5EventHandler::Destroy (this = ";
    for (const std::string& line : LinesOf(log.Text())) {
        if (line.rfind(closing, 0) == 0 && line.find("emitting close event") != std::string::npos) {
            // Keeps only the text after "this = ", cut to the length of a printed queue address so
            // that the rest of the line is dropped.
            closed.push_back(line.substr(closing.size(), queues[0].size()));
        }
    }
    EXPECT_EQ(closed, queues);
}

// Every event reaches the handler's listeners on the device queue's thread,
// with that queue as its source, and the device queue keeps none of them.
TEST_F(Allegro5InputHandlerTest, DeviceQueuesPassEventsOnWithoutKeepingThem)
{
    LogCapture quiet;
    ProbedInputHandler handler;
    Allegro5EventHandler listener("listener", false);
    ASSERT_TRUE(listener.Create());
    listener.ListenTo(&handler);
    ALLEGRO_EVENT_SOURCE device{};
    al_init_user_event_source(&device);
    // The source feeds the mouse queue's Allegro queue directly, without going through the input
    // thread.
    al_register_event_source(handler.MouseQueue().AllegroQueue(), &device);

    constexpr int kEvents = 2000;
    for (int i = 0; i < kEvents; ++i) {
        ALLEGRO_EVENT native{};
        native.user.type = VORPA_EVENT_USER_START + 1;
        al_emit_user_event(&device, &native, nullptr);
    }
    for (int i = 0; i < kEvents; ++i) {
        // Each wait allows 10 seconds on the main thread, so a slow machine does not fail the test
        // before all 2000 events have arrived.
        const VorpaEvent e = listener.WaitForEvent(10.0, MAIN_THREAD);
        ASSERT_EQ(e.type, VORPA_EVENT_USER_START + 1) << "event " << i;
        ASSERT_EQ(e.source, &handler.MouseQueue());
    }
    // Once all 2000 events have been taken, neither the device queue nor the listener holds any
    // more.
    EXPECT_FALSE(handler.MouseQueue().HasEvent(MAIN_THREAD));
    EXPECT_FALSE(listener.HasEvent(MAIN_THREAD));
    al_destroy_user_event_source(&device);
}

// A native event given to the input thread's own queue leaves by the device
// queue of its kind, on the input thread; one of no device's kind goes
// nowhere. The thread takes its events in order, so once the last has come
// out, every earlier one has come out too.
TEST_F(Allegro5InputHandlerTest, InputThreadRoutesEachEventToTheQueueOfItsKind)
{
    LogCapture quiet;
    ProbedInputHandler handler;
    const struct {
        const char* kind;
        ALLEGRO_EVENT_TYPE type;
        Allegro5DeviceQueue* queue;
    } routes[] = {
        {"display", ALLEGRO_EVENT_DISPLAY_EXPOSE, nullptr},
        {"keyboard", ALLEGRO_EVENT_KEY_DOWN, &handler.KeyboardQueue()},
        {"mouse", ALLEGRO_EVENT_MOUSE_AXES, &handler.MouseQueue()},
        {"touch", ALLEGRO_EVENT_TOUCH_BEGIN, &handler.TouchQueue()},
        {"joystick", ALLEGRO_EVENT_JOYSTICK_AXIS, &handler.JoystickQueue()},
    };
    // operator[] builds a RecordingListener in place the first time a queue is looked up.
    std::map<const Allegro5DeviceQueue*, RecordingListener> heard;
    for (Allegro5DeviceQueue* queue :
         {&handler.KeyboardQueue(), &handler.MouseQueue(), &handler.TouchQueue(), &handler.JoystickQueue()}) {
        heard[queue].ListenTo(queue);
    }
    ALLEGRO_EVENT_SOURCE fed{};
    al_init_user_event_source(&fed);
    al_register_event_source(handler.InputChannel().Queue(), &fed);
    // The display event goes first. Because the thread keeps order, its absence from every queue
    // is settled once each later event has been heard.
    for (const auto& route : routes) {
        ALLEGRO_EVENT native{};
        native.any.type = route.type;
        al_emit_user_event(&fed, &native, nullptr);
    }
    for (const auto& route : routes) {
        if (route.queue == nullptr) {
            continue;
        }
        SCOPED_TRACE(route.kind);
        RecordingListener::Heard out{};
        ASSERT_TRUE(heard[route.queue].WaitFor(static_cast<int>(route.type), nullptr, 5.0, &out));
        // As heard on the device queue, the source is the handler itself.
        EXPECT_EQ(out.event.source, &handler);
        EXPECT_NE(out.thread, nullptr);
        // Exactly one event per queue, so the display event reached none of them.
        EXPECT_EQ(heard[route.queue].Types(), std::vector<int>{static_cast<int>(route.type)});
    }
    // Unregistered before the source is destroyed, because the handler's queue still refers to it.
    al_unregister_event_source(handler.InputChannel().Queue(), &fed);
    al_destroy_user_event_source(&fed);
}

TEST_F(Allegro5InputHandlerTest, StateReadsOtherThanJoysticksAreRefused)
{
    std::unique_ptr<ProbedInputHandler> made;
    {
        LogCapture quiet;
        // Built under its own capture, so only the refusals below are checked against their
        // messages.
        made = std::make_unique<ProbedInputHandler>();
    }
    ProbedInputHandler& handler = *made;
    const std::string touch = "Allegro5InputHandler::GetTouchState : Sorry, not implemented yet.";
    // Depending on the build, the refusal either ends the process, checked as a death test, or
    // throws VorpaException.
    if (vorpatest::kChecksAreFatal) {
        VORPA_EXPECT_FATAL(handler.GetTouchState(), RegexEscape(touch));
        VORPA_EXPECT_FATAL(handler.GetKeyboardState(), "Allegro5InputHandler::GetKeyboardState : Sorry");
        VORPA_EXPECT_FATAL(handler.GetMouseState(), "Allegro5InputHandler::GetMouseState : Sorry");
    } else {
        try {
            handler.GetTouchState();
            ADD_FAILURE() << "GetTouchState raised nothing";
        } catch (const VorpaException& e) {
            // Only the touch message is compared in full; the other two are checked by their
            // prefix or by the exception type.
            EXPECT_EQ(std::string(e.what()), touch);
        }
        LogCapture quiet;
        EXPECT_THROW(handler.GetKeyboardState(), VorpaException);
        EXPECT_THROW(handler.GetMouseState(), VorpaException);
    }
    LogCapture quiet;
    made.reset();
}

TEST_F(Allegro5InputHandlerTest, KeyEventConvertsWithoutWindow)
{
    ALLEGRO_EVENT native{};
    native.keyboard.type = ALLEGRO_EVENT_KEY_DOWN;
    native.keyboard.timestamp = 2.5;
    native.keyboard.keycode = ALLEGRO_KEY_Q;
    native.keyboard.unichar = 'q';
    native.keyboard.modifiers = ALLEGRO_KEYMOD_CTRL;
    // Converted without a display or device queue, so the event names no window and no source.
    const VorpaEvent e = GetVorpaInputEvent(native);
    EXPECT_EQ(e.type, VORPA_EVENT_KEY_DOWN);
    EXPECT_EQ(e.timestamp, 2.5);
    EXPECT_EQ(e.keyboard.keycode, VORPA_KEY_Q);
    EXPECT_EQ(e.keyboard.unicode, 'q');
    // The modifier bits pass through unchanged as Allegro's values.
    EXPECT_EQ(e.keyboard.modifiers, ALLEGRO_KEYMOD_CTRL);
    EXPECT_EQ(e.window, nullptr);
    EXPECT_EQ(e.source, nullptr);
}

// ------------------------------------------------------------- joysticks

// No joystick driver here: nothing reported, nothing written.
TEST_F(Allegro5InputHandlerTest, WithoutJoysticksTheTableStaysAsItIs)
{
    LogCapture quiet;
    ProbedInputHandler handler;
    joysticks[0].num_buttons = 3;
    // Stale values are set first, to show what the calls below overwrite and what they leave
    // alone.
    num_joysticks = 5;
    EXPECT_EQ(handler.NumJoysticksInstalled(), 0);
    // Asking for the count stores the zero in num_joysticks.
    EXPECT_EQ(num_joysticks, 0);
    handler.GetJoystickStates();
    handler.InitializeJoystickInput();
    // With no joystick reported, the slot's preset button count stays at 3.
    EXPECT_EQ(joysticks[0].num_buttons, 3);
    EXPECT_FALSE(joysticks[0].pluggedin);
}

// A reading with two sticks of two axes each and ten buttons, where only button 3 is nonzero.
Allegro5JoystickReading TwoSticksTenButtons()
{
    Allegro5JoystickReading reading;
    reading.num_sticks = 2;
    reading.num_axes[0] = 2;
    reading.num_axes[1] = 2;
    reading.num_buttons = 10;
    reading.state.stick[0].axis[0] = -0.5f;
    reading.state.stick[0].axis[1] = 0.25f;
    reading.state.stick[1].axis[0] = 1.0f;
    reading.state.stick[1].axis[1] = -1.0f;
    reading.state.button[3] = 32767;
    return reading;
}

TEST_F(Allegro5InputHandlerTest, SlotTakesCountsAxesAndButtons)
{
    VorpaJoystickData slot;
    int native_joystick = 0;
    slot.pluggedin = true;
    // The slot starts plugged in, with a joystick pointer and nonzero timers. The checks below
    // show the fill keeps the first two and zeroes the timers.
    slot.joystick = &native_joystick;
    for (int b = 0; b < 10; ++b) {
        slot.since_last_jspress[b] = 1.0f;
        slot.button_held_duration[b] = 2.0f;
    }
    FillJoystickSlot(slot, TwoSticksTenButtons());

    EXPECT_TRUE(slot.pluggedin);
    EXPECT_EQ(slot.joystick, &native_joystick);
    EXPECT_EQ(slot.num_sticks, 2);
    EXPECT_EQ(slot.num_axes[0], 2);
    EXPECT_EQ(slot.num_axes[1], 2);
    EXPECT_EQ(slot.num_buttons, 10);
    EXPECT_EQ(slot.axes[0][0], -0.5f);
    EXPECT_EQ(slot.axes[0][1], 0.25f);
    EXPECT_EQ(slot.axes[1][0], 1.0f);
    EXPECT_EQ(slot.axes[1][1], -1.0f);
    for (int b = 0; b < 10; ++b) {
        // A nonzero button value reads HELD: here only button 3, set to 32767.
        EXPECT_EQ(slot.buttonstates[b], b == 3 ? HELD : OPEN) << "button " << b;
        EXPECT_EQ(slot.since_last_jspress[b], 0.0f) << "button " << b;
        EXPECT_EQ(slot.button_held_duration[b], 0.0f) << "button " << b;
    }
}

// Counts beyond the table's or Allegro's room are cut to what both hold;
// negative counts to none.
TEST_F(Allegro5InputHandlerTest, SlotCountsAreClampedToTheTable)
{
    struct Case {
        int sticks, axes, buttons;
        int want_sticks, want_axes, want_buttons;
    };
    const int allegro_axes = _AL_MAX_JOYSTICK_AXES;
    // In the first two cases the axes come out as Allegro's maximum whether 9 or
    // VORPA_JOYSTICK_AXES is asked for. Sticks and buttons are cut to the table's room. The last
    // case keeps its one stick while the -3 axes and 0 buttons become none.
    for (const Case& c : {Case{_AL_MAX_JOYSTICK_STICKS, 9, _AL_MAX_JOYSTICK_BUTTONS, VORPA_JOYSTICK_STICKS,
                               allegro_axes, VORPA_JOYSTICK_BUTTONS},
                          Case{9, VORPA_JOYSTICK_AXES, 17, VORPA_JOYSTICK_STICKS, allegro_axes, VORPA_JOYSTICK_BUTTONS},
                          Case{-1, -1, -1, 0, 0, 0}, Case{1, -3, 0, 1, 0, 0}}) {
        SCOPED_TRACE(StringPrintF("sticks %d, axes %d, buttons %d", c.sticks, c.axes, c.buttons));
        Allegro5JoystickReading reading;
        reading.num_sticks = c.sticks;
        reading.num_axes.fill(c.axes);
        reading.num_buttons = c.buttons;
        for (int b = 0; b < _AL_MAX_JOYSTICK_BUTTONS; ++b) {
            // Every native button is pressed, so each kept button reads HELD and each button
            // beyond the kept count reads OPEN.
            reading.state.button[b] = 1;
        }
        VorpaJoystickData slot;
        FillJoystickSlot(slot, reading);
        EXPECT_EQ(slot.num_sticks, c.want_sticks);
        // Only the axes of the sticks that were kept are checked.
        for (int s = 0; s < c.want_sticks; ++s) {
            EXPECT_EQ(slot.num_axes[s], c.want_axes);
        }
        EXPECT_EQ(slot.num_buttons, c.want_buttons);
        for (int b = 0; b < VORPA_JOYSTICK_BUTTONS; ++b) {
            EXPECT_EQ(slot.buttonstates[b], b < c.want_buttons ? HELD : OPEN) << "button " << b;
        }
    }
}

TEST_F(Allegro5InputHandlerTest, OnlyTheTablesSlotsAreRead)
{
    std::vector<int> read;
    const auto reader = [&read](int n) {
        read.push_back(n);
        return TwoSticksTenButtons();
    };
    FillJoystickSlots(VORPA_JOYSTICK_SLOTS + 3, reader);
    // Three slots more than the table were asked for, yet only indices 0 through 7 are read.
    EXPECT_EQ(read, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // The last slot takes the reading's ten buttons.
    EXPECT_EQ(joysticks[7].num_buttons, 10);

    read.clear();
    FillJoystickSlots(-2, reader);
    FillJoystickSlots(0, reader);
    // Neither a negative count nor zero calls the reader at all.
    EXPECT_TRUE(read.empty());
}

// ------------------------------------------- with the joystick driver on

// From here on the joystick driver is installed: it installs without a
// display (with no joystick), and it stays, since Allegro's driver leaks its
// thread when uninstalled.
bool InstallJoystick()
{
    // The || short-circuits, so the driver is installed only when it is not already.
    return al_is_joystick_installed() || al_install_joystick();
}

// A device queue whose Create failed is left as constructed, without a
// native queue: starting its installed device leaves that device without
// events.
TEST_F(Allegro5InputHandlerTest, StartingADeviceWhoseQueueFailedLeavesItWithoutEvents)
{
    LogCapture quiet;
    ASSERT_TRUE(InstallJoystick());
    ProbedInputHandler handler;
    // Destroying the queue first leaves it as a failed Create would, with no native queue.
    handler.JoystickQueue().Destroy();
    handler.StartJoystickEventHandler();
    EXPECT_EQ(handler.JoystickQueue().AllegroQueue(), nullptr);
    EXPECT_FALSE(handler.JoystickQueue().Valid());
}

// The main thread stores the joystick count and handles at a configuration
// change while the joystick queue's thread looks a handle up to fill an
// event. Both sides, raced: the tree built with ThreadSanitizer runs this.
TEST_F(Allegro5InputHandlerTest, JoysticksReconfiguredWhileTheirEventsAreFilled)
{
    LogCapture quiet;
    ASSERT_TRUE(InstallJoystick());
    ProbedInputHandler handler;
    // The address of a local int stands in as an id that matches no installed joystick, so each
    // conversion gives nid -1.
    int unknown_joystick = 0;
    std::atomic<bool> done{false};
    std::atomic<int> filled{0};
    std::thread filler([&] {
        ALLEGRO_EVENT native{};
        native.joystick.type = ALLEGRO_EVENT_JOYSTICK_AXIS;
        native.joystick.id = reinterpret_cast<ALLEGRO_JOYSTICK*>(&unknown_joystick);
        while (!done) {
            // GetVorpaEvent looks the handle up on this thread while the main loop below rewrites
            // the count and handles.
            EXPECT_EQ(GetVorpaEvent(native).joystick.nid, -1);
            ++filled;
        }
    });
    // Runs at least 200 rounds and keeps going until the filler has converted 1000 events, so that
    // the two sides overlap.
    for (int round = 0; round < 200 || filled < 1000; ++round) {
        handler.InitializeJoystickInput();
        handler.NumJoysticksInstalled();
    }
    done = true;
    // Joined before the locals it captured by reference go out of scope.
    filler.join();
}

} // namespace
