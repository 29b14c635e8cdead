// The backend's threads ask the system for the active window through its one
// guarded entry, also while Shutdown deletes the window manager. The window
// manager is the core's test double here, whose windows need no display, so
// the start-up runs without one.
// A program of its own: this system installs and uninstalls Allegro.

#include "Allegro5TestSupport.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/GraphicsContext.hpp"
#include "Vorpa/VorpaLibrary.hpp"
#include "Vorpa/backends/Allegro5/Allegro5EventConversion.hpp"
#include "Vorpa/backends/Allegro5/Allegro5EventHandler.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

ALLEGRO_EVENT NativeTimerEvent()
{
    ALLEGRO_EVENT native{};
    native.any.type = ALLEGRO_EVENT_TIMER;
    return native;
}

TEST(Allegro5ActiveWindowTest, ConversionsMeetShutdownSafely)
{
    vorpatest::KeepFailureHandlers keep;
    vorpatest::LogCapture quiet;
    // Registered under the backend's driver name, it is the system that the
    // backend's queues find.
    Vorpa::VorpaLibrary::RegisterSystemCreator("Allegro5", a5test::CreateAllegro5SystemWithDoubles);
    Allegro5System& sys = *GetAllegro5System();
    // No device: Allegro's joystick driver keeps a thread that
    // ThreadSanitizer, not knowing Allegro's locks, misreads.
    ASSERT_TRUE(sys.InitializeSystem());
    ASSERT_TRUE(sys.FinalizeSystem());
    VorpaGraphicsContext* window = sys.CreateGraphicsContext("window", 64, 48, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetVorpaEvent(NativeTimerEvent()).window, window);

    // Native events keep the system queue's thread converting while the
    // window manager goes.
    auto* queue = dynamic_cast<Allegro5EventHandler*>(sys.GetSystemQueue());
    ASSERT_NE(queue, nullptr);
    ALLEGRO_EVENT_SOURCE native{};
    al_init_user_event_source(&native);
    al_register_event_source(queue->AllegroQueue(), &native);
    std::atomic<bool> done{false};
    std::thread feeder([&] {
        while (!done) {
            ALLEGRO_EVENT e{};
            e.user.type = VORPA_EVENT_USER_START + 1;
            al_emit_user_event(&native, &e, nullptr);
            std::this_thread::yield();
        }
    });
    std::thread converter([&] {
        while (!done) {
            GetVorpaEvent(NativeTimerEvent());
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sys.Shutdown();
    done = true;
    feeder.join();
    converter.join();
    al_destroy_user_event_source(&native);
    EXPECT_EQ(sys.GetWindowManager(), nullptr);
}

} // namespace
