#ifndef VORPA_TESTS_TESTINPUTHANDLER_HPP
#define VORPA_TESTS_TESTINPUTHANDLER_HPP

// An input handler without devices, a reset of the process-wide input state
// and makers of the events that change it, for tests that feed events to the
// state by hand.

#include "EventProbes.hpp"

#include "Vorpa/InputHandler.hpp"
#include "Vorpa/Timer.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vorpatest {

// Its hooks do nothing but note that the core called them; it reports as
// many joysticks as it is told to.
class TestInputHandler : public VorpaInputHandler {
public:
    explicit TestInputHandler(const std::string& name = "TestInputHandler");
    ~TestInputHandler() override { StopListening(); }

    int NumJoysticksInstalled() override;
    void GetKeyboardState() override {}
    void GetMouseState() override {}
    void GetJoystickStates() override {}
    void GetTouchState() override {}
    void StartKeyboardEventHandler() override {}
    void StartJoystickEventHandler() override {}
    void StartMouseEventHandler() override {}
    void StartTouchEventHandler() override {}
    // Passes every event on, as a backend's handler does.
    void RespondToEvent(VorpaEvent e, VorpaThread* thread) override { EmitEvent(e, thread); }

    void ReportJoysticks(int count) { reported_joysticks = count; }

    // The devices whose initialization hook ran, in call order:
    // "keyboard", "joystick", "mouse", "touch".
    std::vector<std::string> initialized;

private:
    void PrivateInitializeJoystickInput() override { initialized.push_back("joystick"); }
    void PrivateInitializeKeyboardInput() override { initialized.push_back("keyboard"); }
    void PrivateInitializeMouseInput() override { initialized.push_back("mouse"); }
    void PrivateInitializeTouchInput() override { initialized.push_back("touch"); }

    int reported_joysticks = 0;
};

// The whole input state back to its start values (the tables persist for the
// whole test program), then the keyboard cleared as installing it does. No
// input timer, no joysticks, and every press timer aged past the double-click
// time, so that a first press is a plain press whatever ran before.
void ResetInputState();

namespace input_events {

using vorpatest::EventOfType;
VorpaEvent KeyDown(int key);
VorpaEvent KeyUp(int key);
// Position (x, y), wheels (10 x, 10 y).
VorpaEvent MouseEvent(int type, std::uint32_t button, int x, int y);
VorpaEvent MouseDown(std::uint32_t button, int x = 0, int y = 0);
VorpaEvent MouseUp(std::uint32_t button, int x = 0, int y = 0);
// Position (x, y), wheels (10 x, 10 y), changes (dx, dy, dx + 10, dy + 10).
VorpaEvent Movement(int type, int x, int y, int dx, int dy);
// Slot nid, as the backend fills it; no joystick record.
VorpaEvent JoystickEvent(int type, int nid, int button, int stick = 0, int axis = 0, float pos = 0.0f);
VorpaEvent JoyDown(int nid, int button);
VorpaEvent JoyUp(int nid, int button);
VorpaEvent JoyAxis(int nid, int stick, int axis, float pos);
// One tick of the timer, as the timer emits it.
VorpaEvent TickOf(VorpaTimer& timer);

} // namespace input_events

} // namespace vorpatest

#endif // VORPA_TESTS_TESTINPUTHANDLER_HPP
