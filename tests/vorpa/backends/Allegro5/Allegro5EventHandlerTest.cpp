// Event queues on Allegro 5 and the conversion of native events, without a
// display.

#include "Allegro5TestSupport.hpp"
#include "EventProbes.hpp"
#include "TestInputHandler.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/InputHandler.hpp"
#include "Vorpa/Timer.hpp"
#include "Vorpa/backends/Allegro5/Allegro5EventConversion.hpp"
#include "Vorpa/backends/Allegro5/Allegro5EventHandler.hpp"
#include "Vorpa/backends/Allegro5/Allegro5InputHandler.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using vorpatest::LogCapture;
using vorpatest::RecordingListener;
using vorpatest::TestSource;

namespace {

// Emits hand-made native events into a queue's native side.
class NativeSource {
public:
    explicit NativeSource(ALLEGRO_EVENT_QUEUE* queue)
    {
        al_init_user_event_source(&source);
        al_register_event_source(queue, &source);
    }
    ~NativeSource() { al_destroy_user_event_source(&source); }
    NativeSource(const NativeSource&) = delete;
    NativeSource& operator=(const NativeSource&) = delete;

    void Emit(unsigned type, std::intptr_t data1 = 0)
    {
        ALLEGRO_EVENT e{};
        e.user.type = type;
        e.user.data1 = data1;
        al_emit_user_event(&source, &e, nullptr);
    }

private:
    ALLEGRO_EVENT_SOURCE source{};
};

class InspectableQueue : public Allegro5EventHandler {
public:
    using Allegro5EventHandler::Allegro5EventHandler;
    ~InspectableQueue() override { Allegro5EventHandler::Destroy(); }
    using Allegro5EventHandler::EventThread;
};

// A created queue that listens to one plain source, so it may be waited on.
class Allegro5QueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        a5test::StartedAllegro();
        ASSERT_TRUE(queue.Create());
        queue.ListenTo(&source);
    }

    LogCapture log;
    TestSource source;
    InspectableQueue queue{"queue", false};
};

constexpr unsigned kUserType = VORPA_EVENT_USER_START + 1;

TEST_F(Allegro5QueueTest, CreatedQueueIsValidAndCreatesAgain)
{
    EXPECT_TRUE(queue.Valid());
    EXPECT_NE(queue.AllegroQueue(), nullptr);
    EXPECT_TRUE(queue.EventThread()->Running());
    EXPECT_TRUE(queue.Create());
    EXPECT_TRUE(queue.Valid());
    queue.Destroy();
    EXPECT_FALSE(queue.Valid());
    EXPECT_EQ(queue.AllegroQueue(), nullptr);
}

// A lost wake-up shows as the test's time-out.
TEST_F(Allegro5QueueTest, NoWakeUpIsLostOverManyNativeRounds)
{
    constexpr int kRounds = 10000;
    NativeSource native(queue.AllegroQueue());
    log.Clear();
    std::atomic<int> taken{0};
    std::thread consumer([this, &taken] {
        for (int round = 0; round < kRounds; ++round) {
            if (queue.WaitForEvent(NOT_A_THREAD).type == static_cast<int>(kUserType)) {
                ++taken;
            }
        }
    });
    for (int round = 0; round < kRounds; ++round) {
        while (taken.load() != round) {
            std::this_thread::yield();
        }
        native.Emit(kUserType);
    }
    consumer.join();
    EXPECT_EQ(taken.load(), kRounds);
}

TEST_F(Allegro5QueueTest, NativeEventsArriveWithTheQueueAsSourceAndNothingElseOfTheirData)
{
    NativeSource native(queue.AllegroQueue());
    native.Emit(kUserType, 1234);
    const VorpaEvent e = queue.WaitForEvent(MAIN_THREAD);
    EXPECT_EQ(e.type, static_cast<int>(kUserType));
    EXPECT_EQ(e.source, &queue);
    EXPECT_EQ(e.window, nullptr);
    EXPECT_GT(e.timestamp, 0.0);
    EXPECT_EQ(e.data.userdata, nullptr);
}

// Messages of other owners (type 1024 on another source), Allegro's display
// connection events (60, 61: the library's animation numbers) and built-in
// kinds unknown to the library never reach the queue.
TEST_F(Allegro5QueueTest, EventsWithoutMeaningHereAreDropped)
{
    NativeSource native(queue.AllegroQueue());
    for (const unsigned type : {1024u, 60u, 61u, 70u, 511u}) {
        native.Emit(type);
    }
    native.Emit(kUserType);
    EXPECT_EQ(queue.WaitForEvent(MAIN_THREAD).type, static_cast<int>(kUserType));
    EXPECT_FALSE(queue.HasEvent(MAIN_THREAD));
}

TEST_F(Allegro5QueueTest, ListenersHearNativeEventsOnTheEventThread)
{
    RecordingListener listener;
    listener.ListenTo(&queue);
    NativeSource native(queue.AllegroQueue());
    native.Emit(kUserType);
    // The event thread emits after it has queued the event: a waiter can wake
    // before the listener hears it, and Destroy first unsubscribes listeners.
    while (listener.Count() == 0) {
        std::this_thread::yield();
    }
    queue.Destroy();
    EXPECT_EQ(listener.Types(), std::vector<int>{static_cast<int>(kUserType)});
}

TEST(Allegro5DelayedQueueTest, PassesEventsOnOnlyWhenTheyAreTaken)
{
    a5test::StartedAllegro();
    LogCapture log;
    TestSource source;
    Allegro5EventHandler queue("delayed", true);
    ASSERT_TRUE(queue.Create());
    queue.ListenTo(&source);
    RecordingListener listener;
    listener.ListenTo(&queue);
    NativeSource native(queue.AllegroQueue());
    native.Emit(kUserType);
    while (!queue.HasEvent(MAIN_THREAD)) {
        std::this_thread::yield();
    }
    EXPECT_EQ(listener.Count(), 0);
    queue.TakeNextEvent(MAIN_THREAD);
    EXPECT_EQ(listener.Count(), 1);
}

// Joined by its owner, the event thread gives the queue as its result; the
// queue's Destroy then sends no second close message and does not wait.
TEST_F(Allegro5QueueTest, TheEventThreadEndsOnOneCloseMessageWithTheQueueAsResult)
{
    EXPECT_EQ(queue.EventThread()->Join(), &queue);
    queue.Destroy();
    const std::string text = log.Text();
    EXPECT_NE(text.find("on entrance : Running = false"), std::string::npos) << text;
    EXPECT_EQ(text.find("emitting close event"), std::string::npos);
    std::size_t closes = 0;
    for (const std::string& line : vorpatest::LinesOf(text)) {
        closes += line.find("Allegro5EventThreadProcess signaled to close thread") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(closes, 1u);
}

TEST_F(Allegro5QueueTest, DestroySendsOneCloseMessageAndWaits)
{
    log.Clear();
    queue.Destroy();
    const std::vector<std::string> lines = vorpatest::LinesOf(log.Text());
    std::vector<std::string> ours;
    // Start returns once the process runs, which may be before its first
    // line is written.
    for (const std::string& line : lines) {
        if (line.find("Allegro5EventThreadProcess process starting") != std::string::npos) {
            continue;
        }
        if (line.find("Allegro5EventHandler::Destroy") != std::string::npos ||
            line.find("Allegro5EventThreadProcess") != std::string::npos) {
            ours.push_back(line);
        }
    }
    const std::string queue_address = StringPrintF("%p", static_cast<void*>(&queue));
    ASSERT_EQ(ours.size(), 4u) << log.Text();
    EXPECT_NE(ours[0].find("Allegro5EventHandler::Destroy (this = " + queue_address +
                           ") - on entrance : Running = true , on VorpaThread "),
              std::string::npos);
    EXPECT_NE(ours[1].find("emitting close event to VorpaThread"), std::string::npos);
    EXPECT_NE(ours[2].find("Allegro5EventThreadProcess signaled to close thread"), std::string::npos);
    EXPECT_NE(ours[3].find("Allegro5EventThreadProcess process stopping on VorpaThread"), std::string::npos);
}

// ------------------------------------------------------------ conversion

ALLEGRO_EVENT NativeOfType(ALLEGRO_EVENT_TYPE type)
{
    ALLEGRO_EVENT native{};
    native.any.type = type;
    native.any.timestamp = 2.5;
    return native;
}

// Queues made and freed through the system on the main thread while a fast
// timer's worker delivers ticks to them: freeing waits for a tick in flight.
TEST(Allegro5QueueLifetimeTest, QueuesFreedWhileATimerDeliversToThem)
{
    LogCapture quiet;
    Allegro5System* sys = a5test::StartedAllegro();
    VorpaTimer* timer = sys->CreateTimer("fast");
    ASSERT_TRUE(timer->Create(0.0002));
    timer->Start();
    for (int round = 0; round < 300; ++round) {
        VorpaEventHandler* queue = sys->CreateEventHandler("fed by the timer", false);
        ASSERT_NE(queue, nullptr);
        timer->RegisterTimerInput(queue);
        EXPECT_EQ(queue->WaitForEvent(MAIN_THREAD).type, VORPA_EVENT_TIMER);
        sys->FreeEventHandler(queue);
    }
    sys->FreeTimer(timer);
}

// Made and freed on the main thread, one after another, while another thread
// delivers the source's events to each: the listener must stop listening
// before any part of it goes, the parts of the class that overrides the
// notification first among them.
template <class Listener>
void FreeEachWhileDeliveredTo(VorpaEventSource& source, int rounds,
                              const std::function<std::unique_ptr<Listener>()>& make)
{
    for (int round = 0; round < rounds; ++round) {
        RecordingListener downstream;
        std::unique_ptr<Listener> listener = make();
        downstream.ListenTo(listener.get());
        listener->ListenTo(&source);
        ASSERT_TRUE(downstream.WaitFor(VORPA_EVENT_TIMER, nullptr, 5.0));
        listener.reset();
    }
}

// The ticks of a fast timer's worker.
template <class Listener>
void FreeEachWhileATimerDeliversToIt(int rounds, const std::function<std::unique_ptr<Listener>()>& make)
{
    LogCapture quiet;
    Allegro5System* sys = a5test::StartedAllegro();
    VorpaTimer* timer = sys->CreateTimer("fast");
    ASSERT_TRUE(timer->Create(0.0002));
    timer->Start();
    FreeEachWhileDeliveredTo(*timer, rounds, make);
    sys->FreeTimer(timer);
}

// A thread that emits without a pause, so that deliveries are under way
// whenever the destruction begins: one that reached the object after its
// derived part had gone would call the wrong class's notification, a race
// on the object's virtual table that ThreadSanitizer reports.
template <class Listener>
void FreeEachWhileAThreadEmitsWithoutPause(int rounds, const std::function<std::unique_ptr<Listener>()>& make)
{
    LogCapture quiet;
    a5test::StartedAllegro();
    TestSource source;
    std::atomic<bool> done{false};
    std::thread emitter([&] {
        while (!done) {
            source.Emit(VORPA_EVENT_TIMER, NOT_A_THREAD);
        }
    });
    FreeEachWhileDeliveredTo(source, rounds, make);
    done = true;
    emitter.join();
}

std::unique_ptr<Allegro5DeviceQueue> CreatedDeviceQueue()
{
    auto queue = std::make_unique<Allegro5DeviceQueue>("fed from elsewhere");
    EXPECT_TRUE(queue->Create());
    return queue;
}

std::unique_ptr<Allegro5InputHandler> NewInputHandler()
{
    return std::make_unique<Allegro5InputHandler>("fed from elsewhere");
}

TEST(Allegro5QueueLifetimeTest, DeviceQueuesFreedWhileATimerDeliversToThem)
{
    FreeEachWhileATimerDeliversToIt<Allegro5DeviceQueue>(100, CreatedDeviceQueue);
}

TEST(Allegro5QueueLifetimeTest, InputHandlersFreedWhileATimerDeliversToThem)
{
    FreeEachWhileATimerDeliversToIt<Allegro5InputHandler>(20, NewInputHandler);
}

TEST(Allegro5QueueLifetimeTest, DeviceQueuesFreedWhileAnotherThreadDeliversToThem)
{
    FreeEachWhileAThreadEmitsWithoutPause<Allegro5DeviceQueue>(100, CreatedDeviceQueue);
}

TEST(Allegro5QueueLifetimeTest, InputHandlersFreedWhileAnotherThreadDeliversToThem)
{
    FreeEachWhileAThreadEmitsWithoutPause<Allegro5InputHandler>(50, NewInputHandler);
}

// A device queue freed while its own event thread still has native events to
// pass on: the thread stops before the class whose RespondToEvent it calls.
TEST(Allegro5QueueLifetimeTest, DeviceQueuesFreedWhileTheirThreadPassesEventsOn)
{
    LogCapture quiet;
    a5test::StartedAllegro();
    for (int round = 0; round < 50; ++round) {
        auto queue = std::make_unique<Allegro5DeviceQueue>("fed natively");
        ASSERT_TRUE(queue->Create());
        RecordingListener downstream;
        downstream.ListenTo(queue.get());
        ALLEGRO_EVENT_SOURCE native{};
        al_init_user_event_source(&native);
        al_register_event_source(queue->AllegroQueue(), &native);
        for (int i = 0; i < 500; ++i) {
            ALLEGRO_EVENT e{};
            e.user.type = kUserType;
            al_emit_user_event(&native, &e, nullptr);
        }
        ASSERT_TRUE(downstream.WaitFor(static_cast<int>(kUserType), nullptr, 5.0));
        queue.reset();
        al_destroy_user_event_source(&native);
    }
}

TEST(GetVorpaEventTest, ConvertsEachKindItKnows)
{
    a5test::StartedAllegro();
    int some_object = 0;
    auto* const somewhere = reinterpret_cast<ALLEGRO_EVENT_SOURCE*>(&some_object);
    struct Case {
        std::string name;
        ALLEGRO_EVENT native;
        void (*check)(const VorpaEvent& e, const ALLEGRO_EVENT& native);
    };
    std::vector<Case> cases;

    // Every kind, a warp too: the input state takes the pointer's position
    // from warps as from movements.
    const auto mouse_data = [](const VorpaEvent& e, const ALLEGRO_EVENT&) {
        const MOUSE_EVENT_DATA& m = e.mouse;
        EXPECT_EQ(std::vector<int>({m.x, m.y, m.z, m.w, m.dx, m.dy, m.dz, m.dw}),
                  std::vector<int>({10, 20, 3, 4, -1, -2, -3, -4}));
        EXPECT_EQ(m.button, 2u);
    };
    for (const ALLEGRO_EVENT_TYPE type :
         {ALLEGRO_EVENT_MOUSE_AXES, ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, ALLEGRO_EVENT_MOUSE_BUTTON_UP,
          ALLEGRO_EVENT_MOUSE_ENTER_DISPLAY, ALLEGRO_EVENT_MOUSE_LEAVE_DISPLAY, ALLEGRO_EVENT_MOUSE_WARPED}) {
        ALLEGRO_EVENT mouse = NativeOfType(type);
        mouse.mouse = ALLEGRO_MOUSE_EVENT{type, nullptr, 2.5, nullptr, 10, 20, 3, 4, -1, -2, -3, -4, 2, 0.75f};
        cases.push_back({VorpaEventName(static_cast<int>(type)), mouse, mouse_data});
    }

    ALLEGRO_EVENT timer = NativeOfType(ALLEGRO_EVENT_TIMER);
    timer.any.source = somewhere;
    timer.timer.count = 17;
    cases.push_back({"timer", timer, [](const VorpaEvent& e, const ALLEGRO_EVENT& native) {
                         EXPECT_EQ(e.timer.vorpa_timer_source, nullptr);
                         EXPECT_EQ(e.timer.raw_source, native.any.source);
                         EXPECT_EQ(e.timer.count, 17);
                     }});

    ALLEGRO_EVENT joystick = NativeOfType(ALLEGRO_EVENT_JOYSTICK_BUTTON_DOWN);
    joystick.joystick.id = reinterpret_cast<ALLEGRO_JOYSTICK*>(&some_object);
    joystick.joystick.stick = 1;
    joystick.joystick.axis = 2;
    joystick.joystick.button = 3;
    joystick.joystick.pos = 0.5f;
    cases.push_back({"joystick in no slot", joystick, [](const VorpaEvent& e, const ALLEGRO_EVENT&) {
                         EXPECT_EQ(e.joystick.nid, -1);
                         EXPECT_EQ(e.joystick.id, nullptr);
                         EXPECT_EQ(std::vector<int>({e.joystick.stick, e.joystick.axis, e.joystick.button}),
                                   std::vector<int>({1, 2, 3}));
                         EXPECT_EQ(e.joystick.pos, 0.5f);
                     }});

    ALLEGRO_EVENT key = NativeOfType(ALLEGRO_EVENT_KEY_CHAR);
    key.keyboard.display = reinterpret_cast<ALLEGRO_DISPLAY*>(&some_object);
    key.keyboard.keycode = ALLEGRO_KEY_Q;
    key.keyboard.unichar = 'q';
    key.keyboard.modifiers = ALLEGRO_KEYMOD_SHIFT;
    key.keyboard.repeat = true;
    cases.push_back({"key of a display nobody knows", key, [](const VorpaEvent& e, const ALLEGRO_EVENT&) {
                         EXPECT_EQ(e.window, nullptr);
                         EXPECT_EQ(e.keyboard.keycode, VORPA_KEY_Q);
                         EXPECT_EQ(e.keyboard.unicode, 'q');
                         EXPECT_EQ(e.keyboard.modifiers, ALLEGRO_KEYMOD_SHIFT);
                         EXPECT_TRUE(e.keyboard.repeat);
                     }});

    ALLEGRO_EVENT unnamed_key = NativeOfType(ALLEGRO_EVENT_KEY_DOWN);
    unnamed_key.keyboard.keycode = ALLEGRO_KEY_UNKNOWN + 5;
    cases.push_back({"key Allegro cannot name", unnamed_key, [](const VorpaEvent& e, const ALLEGRO_EVENT&) {
                         EXPECT_EQ(e.keyboard.keycode, VORPA_KEY_UNKNOWN);
                     }});

    // The kinds of a display: both ends of their range and one between.
    const auto display_data = [](const VorpaEvent& e, const ALLEGRO_EVENT&) {
        const DISPLAY_EVENT_DATA& d = e.display;
        EXPECT_EQ(std::vector<int>({d.x, d.y, d.width, d.height, d.orientation}),
                  std::vector<int>({5, 6, 640, 480, ALLEGRO_DISPLAY_ORIENTATION_90_DEGREES}));
    };
    for (const ALLEGRO_EVENT_TYPE type :
         {ALLEGRO_EVENT_DISPLAY_EXPOSE, ALLEGRO_EVENT_DISPLAY_RESIZE, ALLEGRO_EVENT_DISPLAY_RESUME_DRAWING}) {
        ALLEGRO_EVENT display = NativeOfType(type);
        display.display.x = 5;
        display.display.y = 6;
        display.display.width = 640;
        display.display.height = 480;
        display.display.orientation = ALLEGRO_DISPLAY_ORIENTATION_90_DEGREES;
        cases.push_back({VorpaEventName(static_cast<int>(type)), display, display_data});
    }

    ALLEGRO_EVENT touch = NativeOfType(ALLEGRO_EVENT_TOUCH_MOVE);
    touch.touch.id = 9;
    touch.touch.x = 1.5f;
    touch.touch.y = 2.5f;
    touch.touch.dx = -0.5f;
    touch.touch.dy = 0.25f;
    touch.touch.primary = true;
    cases.push_back({"touch", touch, [](const VorpaEvent& e, const ALLEGRO_EVENT&) {
                         const TOUCH_EVENT_DATA& t = e.touch;
                         EXPECT_EQ(t.id, 9);
                         EXPECT_EQ(std::vector<float>({t.x, t.y, t.dx, t.dy}),
                                   std::vector<float>({1.5f, 2.5f, -0.5f, 0.25f}));
                         EXPECT_TRUE(t.primary);
                     }});

    cases.push_back({"kind the library does not know", NativeOfType(70), [](const VorpaEvent& e, const ALLEGRO_EVENT&) {
                         for (const unsigned char byte : e.raw) {
                             EXPECT_EQ(byte, 0);
                         }
                     }});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VorpaEvent e = GetVorpaEvent(c.native);
        EXPECT_EQ(e.type, static_cast<int>(c.native.type));
        EXPECT_EQ(e.timestamp, 2.5);
        EXPECT_EQ(e.source, nullptr);
        EXPECT_EQ(e.window, nullptr); // no window manager: no window
        c.check(e, c.native);
    }
}

// Allegro's X11 driver leaves the repeat flag of a key-up unset. The native
// event's bytes start as garbage, as Allegro's own may be, and only the
// fields Allegro sets on a key going down or up are filled: the flag is read
// from a character event alone (a bool of garbage is not read at all, which
// the undefined-behaviour check would stop).
TEST(GetVorpaEventTest, OnlyACharacterEventCarriesTheRepeatFlag)
{
    a5test::StartedAllegro();
    // Bytes of 1 make an unset flag true in any build; 0xD0 is what a key-up
    // once carried.
    for (const int garbage : {0x01, 0xD0}) {
        for (const ALLEGRO_EVENT_TYPE type : {ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_EVENT_KEY_UP}) {
            SCOPED_TRACE(VorpaEventName(static_cast<int>(type)) + " over bytes " + std::to_string(garbage));
            ALLEGRO_EVENT native;
            std::memset(static_cast<void*>(&native), garbage, sizeof native);
            native.keyboard.type = type;
            native.keyboard.timestamp = 2.5;
            native.keyboard.display = nullptr;
            native.keyboard.keycode = ALLEGRO_KEY_ESCAPE;
            native.keyboard.unichar = 0;
            native.keyboard.modifiers = ALLEGRO_KEYMOD_SHIFT;
            const VorpaEvent e = GetVorpaEvent(native);
            EXPECT_EQ(e.keyboard.keycode, VORPA_KEY_ESCAPE);
            EXPECT_EQ(e.keyboard.unicode, 0);
            EXPECT_EQ(e.keyboard.modifiers, ALLEGRO_KEYMOD_SHIFT);
            EXPECT_FALSE(e.keyboard.repeat);
        }
    }
}

// The slot is found by the native joystick, and the event points at that
// slot's entry of the table: the first slot as much as the last.
TEST(GetVorpaEventTest, AJoystickEventNamesTheSlotOfItsJoystick)
{
    a5test::StartedAllegro();
    std::array<int, VORPA_JOYSTICK_SLOTS> natives{};
    for (int slot = 0; slot < VORPA_JOYSTICK_SLOTS; ++slot) {
        joysticks[slot].joystick = &natives[slot];
    }
    num_joysticks = VORPA_JOYSTICK_SLOTS;
    for (int slot = 0; slot < VORPA_JOYSTICK_SLOTS; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        ALLEGRO_EVENT native = NativeOfType(ALLEGRO_EVENT_JOYSTICK_AXIS);
        native.joystick.id = reinterpret_cast<ALLEGRO_JOYSTICK*>(&natives[slot]);
        const VorpaEvent e = GetVorpaEvent(native);
        EXPECT_EQ(e.joystick.nid, slot);
        EXPECT_EQ(e.joystick.id, &joysticks[slot]);
    }
    vorpatest::ResetInputState();
}

} // namespace
