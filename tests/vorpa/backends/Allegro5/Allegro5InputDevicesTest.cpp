// The real keyboard and mouse under Xvfb: synthetic X input into a display of
// the test's own reaches the system queue through the device queues and the
// input handler, and the input state follows as the main thread takes it.
// The backend's windows are not part of this test: the display is Allegro's
// own, so events name no window.

#include "Allegro5TestSupport.hpp"
#include "TestInputHandler.hpp"
#include "VorpaTest.hpp"
#include "XSession.hpp"

#include "Vorpa/Input.hpp"
#include "Vorpa/VorpaLibrary.hpp"

#include <gtest/gtest.h>

#include <allegro5/allegro_x.h>

#include <X11/keysym.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Events = std::vector<VorpaEvent>;

std::string SourceName(const VorpaEvent& e)
{
    const auto* object = dynamic_cast<const VorpaObject*>(e.source);
    return object ? object->ShortName() : "";
}

std::vector<int> TypesOf(const Events& events)
{
    std::vector<int> types;
    for (const VorpaEvent& e : events) {
        types.push_back(e.type);
    }
    return types;
}

Events Only(const Events& events, const std::function<bool(const VorpaEvent&)>& keep)
{
    Events kept;
    for (const VorpaEvent& e : events) {
        if (keep(e)) {
            kept.push_back(e);
        }
    }
    return kept;
}

// One system, display and X connection for the whole suite: started anew for
// every test, Allegro now and then finds no X server to connect to.
class Allegro5InputDevicesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Vorpa::VorpaLibrary::RegisterSystemCreator("Allegro5", a5test::CreateAllegro5SystemWithDoubles);
        sys = GetAllegro5System();
        vorpatest::KeepFailureHandlers keep;
        vorpatest::LogCapture quiet;
        if (sys->InitializeSystem() && sys->InstallKeyboard() && sys->InstallMouse() && sys->FinalizeSystem()) {
            display = al_create_display(320, 240);
        }
        x = std::make_unique<x11test::XSession>();
        if (display && x->Ready()) {
            x->UseWindow(al_get_x_window_id(display));
        }
    }

    static void TearDownTestSuite()
    {
        x.reset();
        if (display) {
            al_destroy_display(display);
            display = nullptr;
        }
        vorpatest::LogCapture quiet;
        sys->Shutdown();
    }

    void SetUp() override
    {
        ASSERT_TRUE(sys->SystemUp()) << "the system with keyboard and mouse did not start";
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(x->Ready()) << "no XTEST on this X server";
        // Into the display, and whatever that brings taken: the motion to
        // the corner awaited however late a loaded machine brings it (a
        // quiet while alone may end before it comes, and it would then count
        // among the test's own), after a step beside it so that there is one
        // also when the pointer is there already.
        x->MoveTo(4, 4);
        x->MoveTo(5, 5);
        TakeUntil([](const VorpaEvent& e) { return e.type == VORPA_EVENT_MOUSE_AXES && e.mouse.x == 5 && e.mouse.y == 5; });
        TakeQuietly();
        vorpatest::ResetInputState();
    }

    void TearDown() override { vorpatest::ResetInputState(); }

    // Takes events as the main loop does, up to the first that matches; a
    // missing one fails the test after a few seconds.
    Events TakeUntil(const std::function<bool(const VorpaEvent&)>& match)
    {
        Events taken;
        for (;;) {
            const VorpaEvent e = sys->TimedWaitForSystemEventAndUpdateState(5.0);
            if (e.type == VORPA_EVENT_NONE) {
                ADD_FAILURE() << "the awaited event did not come";
                return taken;
            }
            taken.push_back(e);
            if (match(e)) {
                return taken;
            }
        }
    }

    // Takes what still comes within a short while.
    Events TakeQuietly()
    {
        Events taken;
        for (VorpaEvent e = sys->TimedWaitForSystemEventAndUpdateState(0.3); e.type != VORPA_EVENT_NONE;
             e = sys->TimedWaitForSystemEventAndUpdateState(0.3)) {
            taken.push_back(e);
        }
        return taken;
    }

    static Allegro5System* sys;
    static ALLEGRO_DISPLAY* display;
    static std::unique_ptr<x11test::XSession> x;
};

Allegro5System* Allegro5InputDevicesTest::sys = nullptr;
ALLEGRO_DISPLAY* Allegro5InputDevicesTest::display = nullptr;
std::unique_ptr<x11test::XSession> Allegro5InputDevicesTest::x;

bool IsKeyA(const VorpaEvent& e)
{
    return IsKeyboardEvent(e) && e.keyboard.keycode == VORPA_KEY_A;
}

TEST_F(Allegro5InputDevicesTest, AMotionArrivesOnceWithItsPosition)
{
    x->MoveTo(60, 45);
    Events taken = TakeUntil([](const VorpaEvent& e) { return e.type == VORPA_EVENT_MOUSE_AXES; });
    const Events later = TakeQuietly();
    taken.insert(taken.end(), later.begin(), later.end());

    const Events motions = Only(taken, [](const VorpaEvent& e) { return e.type == VORPA_EVENT_MOUSE_AXES; });
    ASSERT_EQ(motions.size(), 1u);
    EXPECT_EQ(motions[0].mouse.x, 60);
    EXPECT_EQ(motions[0].mouse.y, 45);
    EXPECT_EQ(motions[0].mouse.dx, 55);
    EXPECT_EQ(motions[0].mouse.dy, 40);
    EXPECT_EQ(SourceName(motions[0]), "A5 MouseEventHandler");
    EXPECT_EQ(mouse_x, 60);
    EXPECT_EQ(mouse_y, 45);
}

TEST_F(Allegro5InputDevicesTest, AClickGivesButtonDownThenUp)
{
    x->MoveTo(30, 20);
    TakeUntil([](const VorpaEvent& e) { return e.type == VORPA_EVENT_MOUSE_AXES; });
    x->Button(x11test::Button::Left, true);
    TakeUntil([](const VorpaEvent& e) { return e.type == VORPA_EVENT_MOUSE_BUTTON_DOWN; });
    EXPECT_TRUE(mouse_press & 1);
    x->Button(x11test::Button::Left, false);
    TakeUntil([](const VorpaEvent& e) { return e.type == VORPA_EVENT_MOUSE_BUTTON_UP; });
    EXPECT_TRUE(mouse_release & 1);
    const Events taken = TakeQuietly();
    EXPECT_TRUE(Only(taken, [](const VorpaEvent& e) { return IsMouseEvent(e) && e.type != VORPA_EVENT_MOUSE_AXES; })
                    .empty());
}

// X's third button is the right one, Allegro's second.
TEST_F(Allegro5InputDevicesTest, AClickCarriesButtonAndPosition)
{
    x->MoveTo(30, 20);
    x->Button(x11test::Button::Right, true);
    x->Button(x11test::Button::Right, false);
    Events taken = TakeUntil([](const VorpaEvent& e) { return e.type == VORPA_EVENT_MOUSE_BUTTON_UP; });
    const Events buttons = Only(taken, [](const VorpaEvent& e) {
        return e.type == VORPA_EVENT_MOUSE_BUTTON_DOWN || e.type == VORPA_EVENT_MOUSE_BUTTON_UP;
    });
    ASSERT_EQ(TypesOf(buttons), (std::vector<int>{VORPA_EVENT_MOUSE_BUTTON_DOWN, VORPA_EVENT_MOUSE_BUTTON_UP}));
    for (const VorpaEvent& e : buttons) {
        EXPECT_EQ(e.mouse.button, 2u);
        EXPECT_EQ(e.mouse.x, 30);
        EXPECT_EQ(e.mouse.y, 20);
    }
}

// Down, character, up, in that order; the state reads the press for one
// event, then held, with Ctrl held throughout.
TEST_F(Allegro5InputDevicesTest, KeysArriveInOrderAndMoveTheInputState)
{
    x->Key(XK_Control_L, true);
    TakeUntil([](const VorpaEvent& e) {
        return e.type == VORPA_EVENT_KEY_DOWN && e.keyboard.keycode == VORPA_KEY_LCTRL;
    });
    x->Key(XK_a, true);
    Events taken = TakeUntil([](const VorpaEvent& e) { return e.type == VORPA_EVENT_KEY_DOWN && IsKeyA(e); });
    EXPECT_TRUE(input_key_press(VORPA_KEY_A));
    EXPECT_TRUE(input_key_held(VORPA_KEY_ANY_CTRL));
    EXPECT_TRUE(input_key_held(VORPA_KEY_ANY_CTRL) && input_key_press(VORPA_KEY_A));

    const Events character = TakeUntil([](const VorpaEvent& e) { return e.type == VORPA_EVENT_KEY_CHAR; });
    taken.insert(taken.end(), character.begin(), character.end());
    EXPECT_FALSE(input_key_press(VORPA_KEY_A));
    EXPECT_TRUE(input_key_held(VORPA_KEY_A));

    x->Key(XK_a, false);
    x->Key(XK_Control_L, false);
    const Events rest = TakeUntil([](const VorpaEvent& e) {
        return e.type == VORPA_EVENT_KEY_UP && e.keyboard.keycode == VORPA_KEY_LCTRL;
    });
    taken.insert(taken.end(), rest.begin(), rest.end());
    EXPECT_EQ(TypesOf(Only(taken, IsKeyA)),
              (std::vector<int>{VORPA_EVENT_KEY_DOWN, VORPA_EVENT_KEY_CHAR, VORPA_EVENT_KEY_UP}));
    for (const VorpaEvent& e : Only(taken, IsKeyA)) {
        EXPECT_EQ(SourceName(e), "A5 KeyboardEventHandler");
    }
    EXPECT_FALSE(keydown[VORPA_KEY_A]);
    EXPECT_FALSE(input_key_held(VORPA_KEY_ANY_CTRL));
}

// Allegro's joystick driver installs here but finds no joystick: every slot
// is empty and nothing is read into the table.
TEST_F(Allegro5InputDevicesTest, NoJoystickLeavesEverySlotEmpty)
{
    joysticks[2].pluggedin = true;
    joysticks[2].num_buttons = 4;
    {
        vorpatest::LogCapture quiet;
        ASSERT_TRUE(sys->InstallJoystick());
    }
    VorpaInputHandler* handler = sys->GetSystemInput();
    EXPECT_EQ(handler->NumJoysticksInstalled(), 0);
    handler->GetJoystickStates();
    for (const VorpaJoystickData& slot : joysticks) {
        EXPECT_FALSE(slot.pluggedin);
        EXPECT_EQ(slot.joystick, nullptr);
    }
    EXPECT_EQ(joysticks[2].num_buttons, 4);
}

} // namespace
