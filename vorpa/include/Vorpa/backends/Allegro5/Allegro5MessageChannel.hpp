#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5MESSAGECHANNEL_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5MESSAGECHANNEL_HPP

// How the backend's threads talk to each other: a private Allegro user event
// source and the one queue that reads it. A message is a user event of type
// VORPA_EVENT_USER_START unless said otherwise, with one data word in data1;
// Allegro stamps its time when it is sent.
//
// The queue has a single reader. An owner may register native sources with
// it as well (Queue()): its reader then tells the channel's messages from
// their events by source (IsMessage), never by number, since 1024 carries
// several kinds of message.
//
// A queue must never be released while a thread waits on it: an owner ends
// the thread that reads the channel before it closes the channel.

#include "Vorpa/Events.hpp"

#include <allegro5/allegro.h>

#include <cstdint>

class Allegro5MessageChannel {
public:
    Allegro5MessageChannel() = default;
    // Closes the channel.
    ~Allegro5MessageChannel();
    // Registered queues point at the source: it never moves.
    Allegro5MessageChannel(const Allegro5MessageChannel&) = delete;
    Allegro5MessageChannel& operator=(const Allegro5MessageChannel&) = delete;

    // Makes the queue and registers the source with it, closing an open
    // channel first. False, with nothing made and nothing logged, when the
    // platform gives no queue: the owner says what it could not make.
    bool Open();
    // Unregisters the source, then releases the queue and the source; does
    // nothing to a closed channel.
    void Close();
    bool IsOpen() const { return queue != nullptr; }

    // Any thread may send on an open channel.
    void Send(std::intptr_t data1, int type = VORPA_EVENT_USER_START);

    // The next event of the queue, from whichever source.
    ALLEGRO_EVENT WaitForEvent();
    // The data word of the next message of that type; whatever the queue
    // holds before it is dropped.
    std::intptr_t WaitForMessage(int type = VORPA_EVENT_USER_START);
    // The event was sent on this channel.
    bool IsMessage(const ALLEGRO_EVENT& event) const;

    // Null while closed.
    ALLEGRO_EVENT_QUEUE* Queue() const { return queue; }
    ALLEGRO_EVENT_SOURCE* Source() { return &source; }

private:
    ALLEGRO_EVENT_SOURCE source{};
    ALLEGRO_EVENT_QUEUE* queue = nullptr;
};

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5MESSAGECHANNEL_HPP
