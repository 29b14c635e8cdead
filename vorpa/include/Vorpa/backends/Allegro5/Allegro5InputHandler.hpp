#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5INPUTHANDLER_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5INPUTHANDLER_HPP

// The input devices on Allegro 5. Each device has a queue of its own whose
// event thread converts the device's native events; the handler listens to
// the four queues and passes every event on to its listeners (the system
// queue among them) on that thread. The input thread reads a channel of its
// own, whose queue can route native events to the device queues, and ends on
// the stop message.

#include "Vorpa/InputHandler.hpp"
#include "Vorpa/backends/Allegro5/Allegro5EventHandler.hpp"
#include "Vorpa/backends/Allegro5/Allegro5MessageChannel.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Threads.hpp"

#include <allegro5/allegro.h>

#include <array>
#include <functional>
#include <string>

enum A5INPUT_THREAD_MESSAGE { A5INPUT_THREAD_SHOULD_STOP = -1 };

// A device queue passes every event on and keeps none: nothing ever takes
// events out of it, and a queue that kept them would grow with every mouse
// movement for as long as the program runs.
class Allegro5DeviceQueue : public Allegro5EventHandler {
public:
    explicit Allegro5DeviceQueue(std::string objname, Allegro5System* owner = nullptr);
    ~Allegro5DeviceQueue() override;

    void RespondToEvent(VorpaEvent e, VorpaThread* thread) override;
};

class Allegro5InputHandler : public VorpaInputHandler {
public:
    // Its events take the active window of the system given, or, without
    // one, of the system running when they come (Allegro5System::Serving).
    explicit Allegro5InputHandler(std::string objname, Allegro5System* owner = nullptr);
    ~Allegro5InputHandler() override;

    // Also stores the number in num_joysticks.
    int NumJoysticksInstalled() override;
    // Neither reads the keyboard or mouse: the input state follows their
    // events. Both raise.
    void GetKeyboardState() override;
    void GetMouseState() override;
    // Fills the slots of the joysticks Allegro reports, within the table.
    void GetJoystickStates() override;
    void GetTouchState() override;

    void StartKeyboardEventHandler() override;
    void StartJoystickEventHandler() override;
    void StartMouseEventHandler() override;
    void StartTouchEventHandler() override;

    // Passes the event on, unchanged, on the thread that brought it.
    void RespondToEvent(VorpaEvent e, VorpaThread* thread) override;

protected:
    // Sends the stop message once and gives the input thread's result; a
    // thread that no longer runs gets no message.
    void* StopInputThread();
    Allegro5MessageChannel& InputChannel() { return input_channel; }

    Allegro5DeviceQueue& KeyboardQueue() { return keyboard_event_handler; }
    Allegro5DeviceQueue& JoystickQueue() { return joystick_event_handler; }
    Allegro5DeviceQueue& MouseQueue() { return mouse_event_handler; }
    Allegro5DeviceQueue& TouchQueue() { return touch_event_handler; }

private:
    friend void* A5InputThreadProcess(VorpaThread* thread, void* data);

    void PrivateInitializeJoystickInput() override;
    void PrivateInitializeKeyboardInput() override {}
    void PrivateInitializeMouseInput() override {}
    void PrivateInitializeTouchInput() override {}

    void StartDevice(Allegro5DeviceQueue& queue, ALLEGRO_EVENT_SOURCE* (*device_source)());
    // True once the stop message has come.
    bool RouteNativeEvent(const ALLEGRO_EVENT& native, VorpaThread* thread);
    // The device queue of an event's kind, or null.
    Allegro5DeviceQueue* DeviceQueueOf(const VorpaEvent& e);

    Allegro5System* const system;
    Allegro5MessageChannel input_channel;
    Allegro5Thread input_thread;
    Allegro5DeviceQueue keyboard_event_handler;
    Allegro5DeviceQueue joystick_event_handler;
    Allegro5DeviceQueue mouse_event_handler;
    Allegro5DeviceQueue touch_event_handler;
};

void* A5InputThreadProcess(VorpaThread* thread, void* data);

// ------------------------------------------------------------- joysticks
//
// Allegro may report more joysticks than the table has slots, more sticks
// or buttons than a slot holds, and its own state has room for fewer axes
// than a slot: the slots take what fits and the rest is ignored.

// What Allegro reports of one joystick, read at once.
struct Allegro5JoystickReading {
    int num_sticks = 0;
    std::array<int, _AL_MAX_JOYSTICK_STICKS> num_axes{};
    int num_buttons = 0;
    ALLEGRO_JOYSTICK_STATE state{};
};

Allegro5JoystickReading ReadAllegroJoystick(ALLEGRO_JOYSTICK* joystick);

// Counts, axis positions and button states (HELD or OPEN, both timers 0);
// the slot's pluggedin flag and native joystick stay as they are.
void FillJoystickSlot(VorpaJoystickData& slot, const Allegro5JoystickReading& reading);

// Fills the first count slots, never more than the table has, from read(n).
void FillJoystickSlots(int count, const std::function<Allegro5JoystickReading(int)>& read);

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5INPUTHANDLER_HPP
