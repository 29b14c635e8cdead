#include "Allegro5TestSupport.hpp"

#include "Vorpa/backends/Allegro5/Allegro5Threads.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <exception>

namespace a5test {

Allegro5System* StartedAllegro()
{
    Allegro5System* sys = GetAllegro5System();
    if (!sys->SystemUp()) {
        // Start-up points abort and terminate at the fatal-failure routine;
        // a failing test should still report itself as usual.
        const auto previous_abort = std::signal(SIGABRT, SIG_DFL);
        const std::terminate_handler previous_terminate = std::get_terminate();
        EXPECT_TRUE(sys->InitializeSystem());
        std::signal(SIGABRT, previous_abort);
        std::set_terminate(previous_terminate);
    }
    return sys;
}

MessageLine::MessageLine()
    : queue(al_create_event_queue())
{
    al_init_user_event_source(&source);
    al_register_event_source(queue, &source);
}

MessageLine::~MessageLine()
{
    al_destroy_user_event_source(&source);
    al_destroy_event_queue(queue);
}

void MessageLine::Send(std::intptr_t data1)
{
    EmitBackendMessage(&source, data1);
}

std::intptr_t MessageLine::Receive()
{
    ALLEGRO_EVENT message;
    al_wait_for_event(queue, &message);
    return message.user.data1;
}

} // namespace a5test
