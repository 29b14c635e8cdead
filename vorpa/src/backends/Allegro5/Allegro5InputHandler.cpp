#include "Vorpa/backends/Allegro5/Allegro5InputHandler.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/backends/Allegro5/Allegro5EventConversion.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <algorithm>

// ----------------------------------------------------------- device queue

Allegro5DeviceQueue::Allegro5DeviceQueue(std::string objname, Allegro5System* owner)
    : Allegro5EventHandler(std::move(objname), false, owner)
{
}

// Its event thread calls this class's RespondToEvent: it stops before the
// class goes.
Allegro5DeviceQueue::~Allegro5DeviceQueue()
{
    Allegro5EventHandler::Destroy();
}

void Allegro5DeviceQueue::RespondToEvent(VorpaEvent e, VorpaThread* thread)
{
    EmitEvent(e, thread);
}

// ---------------------------------------------------------------- handler

Allegro5InputHandler::Allegro5InputHandler(std::string objname, Allegro5System* owner)
    : VorpaInputHandler("Allegro5InputHandler", std::move(objname))
    , system(owner)
    , input_thread("A5 Input Thread")
    , keyboard_event_handler("A5 KeyboardEventHandler", owner)
    , joystick_event_handler("A5 JoystickEventHandler", owner)
    , mouse_event_handler("A5 MouseEventHandler", owner)
    , touch_event_handler("A5 TouchEventHandler", owner)
{
    // A queue that fails logs it and only leaves its device without events.
    keyboard_event_handler.Create();
    joystick_event_handler.Create();
    mouse_event_handler.Create();
    touch_event_handler.Create();
    ListenTo(&keyboard_event_handler);
    ListenTo(&mouse_event_handler);
    ListenTo(&joystick_event_handler);
    ListenTo(&touch_event_handler);

    // The devices' events do not pass through the input thread: a handler
    // the platform gives no thread or queue logs it and goes on without one.
    if (!input_thread.Create(A5InputThreadProcess, this)) {
        VorpaError() << "Allegro5InputHandler::Allegro5InputHandler : Failed to create input thread." << std::endl;
        return;
    }
    if (!input_channel.Open()) {
        VorpaError() << "Allegro5InputHandler::Allegro5InputHandler : Failed to create input_queue." << std::endl;
        input_thread.Destroy();
        return;
    }
    input_thread.SetStopMessage(&input_channel, A5INPUT_THREAD_SHOULD_STOP);
    input_thread.Start();
}

// The members then go newest first: the touch, mouse, joystick and keyboard
// queues, each closing its own thread, then the input thread.
Allegro5InputHandler::~Allegro5InputHandler()
{
    StopListening();
    if (input_channel.IsOpen()) {
        StopInputThread();
        input_channel.Close();
    }
}

void* Allegro5InputHandler::StopInputThread()
{
    if (input_thread.Running()) {
        input_channel.Send(A5INPUT_THREAD_SHOULD_STOP);
    }
    return input_thread.FinishThread();
}

void Allegro5InputHandler::RespondToEvent(VorpaEvent e, VorpaThread* thread)
{
    EmitEvent(e, thread);
}

// A device queue whose Create failed has no native queue: that device stays
// without events (its queue logged the failure).
void Allegro5InputHandler::StartDevice(Allegro5DeviceQueue& queue, ALLEGRO_EVENT_SOURCE* (*device_source)())
{
    if (queue.AllegroQueue()) {
        al_register_event_source(queue.AllegroQueue(), device_source());
    }
}

void Allegro5InputHandler::StartKeyboardEventHandler()
{
    StartDevice(keyboard_event_handler, al_get_keyboard_event_source);
}

void Allegro5InputHandler::StartJoystickEventHandler()
{
    StartDevice(joystick_event_handler, al_get_joystick_event_source);
}

void Allegro5InputHandler::StartMouseEventHandler()
{
    StartDevice(mouse_event_handler, al_get_mouse_event_source);
}

void Allegro5InputHandler::StartTouchEventHandler()
{
    StartDevice(touch_event_handler, al_get_touch_input_event_source);
}

void Allegro5InputHandler::GetKeyboardState()
{
    throw VorpaException("Allegro5InputHandler::GetKeyboardState : Sorry, not implemented yet. Keystates are up to "
                         "date anyway, as long as you feed it your events");
}

void Allegro5InputHandler::GetMouseState()
{
    throw VorpaException("Allegro5InputHandler::GetMouseState : Sorry, not implemented yet. Mousestates are up to "
                         "date anyway, as long as you feed it your events");
}

void Allegro5InputHandler::GetTouchState()
{
    throw VorpaException("Allegro5InputHandler::GetTouchState : Sorry, not implemented yet.");
}

// ------------------------------------------------------------- joysticks

int Allegro5InputHandler::NumJoysticksInstalled()
{
    StoreJoystickCount(al_is_joystick_installed() ? al_get_num_joysticks() : 0);
    return num_joysticks;
}

void Allegro5InputHandler::GetJoystickStates()
{
    FillJoystickSlots(NumJoysticksInstalled(),
                      [](int n) { return ReadAllegroJoystick(al_get_joystick(n)); });
}

// Joystick events name their joystick by Allegro's handle, which the slots
// must hold for the events to find their slot. Run when the joystick is
// installed and at every configuration change, when Allegro's list changes.
void Allegro5InputHandler::PrivateInitializeJoystickInput()
{
    if (!al_is_joystick_installed()) {
        return;
    }
    al_reconfigure_joysticks();
    const int count = al_get_num_joysticks();
    std::array<void*, VORPA_JOYSTICK_SLOTS> handles{};
    for (int slot = 0; slot < std::min(count, VORPA_JOYSTICK_SLOTS); ++slot) {
        handles[static_cast<std::size_t>(slot)] = al_get_joystick(slot);
    }
    // The joystick queue's thread looks handles up as it fills events.
    StoreJoystickHandles(count, handles);
    for (int slot = 0; slot < VORPA_JOYSTICK_SLOTS; ++slot) {
        auto* joystick = static_cast<ALLEGRO_JOYSTICK*>(handles[static_cast<std::size_t>(slot)]);
        joysticks[slot].pluggedin = joystick && al_get_joystick_active(joystick);
    }
}

Allegro5JoystickReading ReadAllegroJoystick(ALLEGRO_JOYSTICK* joystick)
{
    Allegro5JoystickReading reading;
    reading.num_sticks = al_get_joystick_num_sticks(joystick);
    const int sticks = std::clamp(reading.num_sticks, 0, _AL_MAX_JOYSTICK_STICKS);
    for (int stick = 0; stick < sticks; ++stick) {
        reading.num_axes[stick] = al_get_joystick_num_axes(joystick, stick);
    }
    reading.num_buttons = al_get_joystick_num_buttons(joystick);
    al_get_joystick_state(joystick, &reading.state);
    return reading;
}

void FillJoystickSlot(VorpaJoystickData& slot, const Allegro5JoystickReading& reading)
{
    const int sticks = std::clamp(reading.num_sticks, 0, std::min(VORPA_JOYSTICK_STICKS, _AL_MAX_JOYSTICK_STICKS));
    slot.num_sticks = sticks;
    for (int stick = 0; stick < sticks; ++stick) {
        const int axes =
            std::clamp(reading.num_axes[stick], 0, std::min(VORPA_JOYSTICK_AXES, _AL_MAX_JOYSTICK_AXES));
        slot.num_axes[stick] = axes;
        for (int axis = 0; axis < axes; ++axis) {
            slot.axes[stick][axis] = reading.state.stick[stick].axis[axis];
        }
    }
    const int buttons =
        std::clamp(reading.num_buttons, 0, std::min(VORPA_JOYSTICK_BUTTONS, _AL_MAX_JOYSTICK_BUTTONS));
    slot.num_buttons = buttons;
    for (int button = 0; button < buttons; ++button) {
        slot.buttonstates[button] = reading.state.button[button] ? HELD : OPEN;
        slot.since_last_jspress[button] = 0.0f;
        slot.button_held_duration[button] = 0.0f;
    }
}

void FillJoystickSlots(int count, const std::function<Allegro5JoystickReading(int)>& read)
{
    const int slots = std::clamp(count, 0, VORPA_JOYSTICK_SLOTS);
    for (int n = 0; n < slots; ++n) {
        FillJoystickSlot(joysticks[n], read(n));
    }
}

// ------------------------------------------------------------ input thread

Allegro5DeviceQueue* Allegro5InputHandler::DeviceQueueOf(const VorpaEvent& e)
{
    if (IsKeyboardEvent(e)) {
        return &keyboard_event_handler;
    }
    if (IsMouseEvent(e)) {
        return &mouse_event_handler;
    }
    if (IsTouchEvent(e)) {
        return &touch_event_handler;
    }
    if (IsJoystickEvent(e)) {
        return &joystick_event_handler;
    }
    return nullptr;
}

bool Allegro5InputHandler::RouteNativeEvent(const ALLEGRO_EVENT& native, VorpaThread* thread)
{
    if (native.type == VORPA_EVENT_USER_START && input_channel.IsMessage(native) &&
        native.user.data1 == A5INPUT_THREAD_SHOULD_STOP) {
        return true;
    }
    VorpaEvent e = GetVorpaInputEvent(native);
    Allegro5System* const sys = Allegro5System::Serving(system);
    e.window = sys ? sys->GetActiveWindow() : nullptr;
    e.source = this;
    VorpaInfo() << "Input Event #" << e.type << " received." << std::endl;
    // The device queues keep nothing: there is nothing to take back.
    if (Allegro5DeviceQueue* queue = DeviceQueueOf(e)) {
        queue->RespondToEvent(e, thread);
    }
    return false;
}

void* A5InputThreadProcess(VorpaThread* thread, void* data)
{
    // Only the handler starts this process, with itself.
    auto* handler = static_cast<Allegro5InputHandler*>(data);
    if (!handler) {
        throw VorpaException("A5InputThreadProcess : Input handler is invalid.");
    }
    bool stopped = false;
    while (!stopped && !thread->ShouldStop()) {
        const ALLEGRO_EVENT native = handler->input_channel.WaitForEvent();
        stopped = handler->RouteNativeEvent(native, thread);
    }
    return handler;
}
