/*
 * Passes integer messages to a waiting thread through an Allegro event queue with its own user
 * event source. Open comes before Send or any wait, and Close, also run by the destructor, undoes
 * it; IsMessage tells the channel's events from those of other sources on that queue.
 */
#include "Vorpa/backends/Allegro5/Allegro5MessageChannel.hpp"

#include "Vorpa/Exception.hpp"

Allegro5MessageChannel::~Allegro5MessageChannel()
{
    Close();
}

bool Allegro5MessageChannel::Open()
{
    // Closing first lets Open be called again without leaking the earlier queue and source.
    Close();
    queue = al_create_event_queue();
    if (!queue) {
        return false;
    }
    al_init_user_event_source(&source);
    al_register_event_source(queue, &source);
    return true;
}

void Allegro5MessageChannel::Close()
{
    if (!queue) {
        return;
    }
    al_unregister_event_source(queue, &source);
    al_destroy_event_queue(queue);
    queue = nullptr;
    // Also leaves every other queue the source was registered with.
    al_destroy_user_event_source(&source);
}

void Allegro5MessageChannel::Send(std::intptr_t data1, int type)
{
    VORPA_REQUIRE(IsOpen());
    ALLEGRO_EVENT message{};
    message.user.type = static_cast<ALLEGRO_EVENT_TYPE>(type);
    message.user.data1 = data1;
    al_emit_user_event(&source, &message, nullptr);
}

ALLEGRO_EVENT Allegro5MessageChannel::WaitForEvent()
{
    VORPA_ASSERT(IsOpen());
    ALLEGRO_EVENT event{};
    al_wait_for_event(queue, &event);
    return event;
}

std::intptr_t Allegro5MessageChannel::WaitForMessage(int type)
{
    ALLEGRO_EVENT event{};
    // Events from other sources and messages of other types are dropped while waiting.
    do {
        event = WaitForEvent();
    } while (!IsMessage(event) || static_cast<int>(event.type) != type);
    return event.user.data1;
}

bool Allegro5MessageChannel::IsMessage(const ALLEGRO_EVENT& event) const
{
    return event.any.source == &source;
}
