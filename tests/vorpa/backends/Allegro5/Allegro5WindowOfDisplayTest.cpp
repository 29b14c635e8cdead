// Native events of a window's display carry that window: the queues'
// conversion asks the system's Allegro 5 window manager, through the guard
// that Shutdown takes to retire it.

#include "Allegro5TestSupport.hpp"
#include "ClientRunFolder.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/GraphicsContext.hpp"
#include "Vorpa/VorpaLibrary.hpp"
#include "Vorpa/backends/Allegro5/Allegro5EventConversion.hpp"
#include "Vorpa/backends/Allegro5/Allegro5GraphicsContext.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

ALLEGRO_EVENT KeyDownOn(ALLEGRO_DISPLAY* display)
{
    ALLEGRO_EVENT native{};
    native.keyboard.type = ALLEGRO_EVENT_KEY_DOWN;
    native.keyboard.display = display;
    native.keyboard.keycode = ALLEGRO_KEY_A;
    return native;
}

TEST(Allegro5WindowOfDisplayTest, EventsOfADisplayCarryItsWindow)
{
    vorpatest::UseNullAudioDevice();
    vorpatest::KeepFailureHandlers keep;
    vorpatest::LogCapture log;
    Vorpa::VorpaLibrary::RegisterSystemCreator("Allegro5", Allegro5System::CreateAllegro5System);
    Allegro5System& sys = *GetAllegro5System();
    sys.Initialize(VORPA_FULL_SETUP);
    auto* window = dynamic_cast<Allegro5GraphicsContext*>(
        sys.CreateGraphicsContext("window", 64, 48, VORPA_WINDOWED | VORPA_OPENGL));
    ASSERT_NE(window, nullptr);
    ALLEGRO_DISPLAY* const display = window->AllegroDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(GetVorpaEvent(KeyDownOn(display)).window, window);

    // Only compared, never followed.
    int no_display = 0;
    log.Clear();
    EXPECT_EQ(GetVorpaEvent(KeyDownOn(reinterpret_cast<ALLEGRO_DISPLAY*>(&no_display))).window, nullptr);
    const std::string warned = log.Text();
    EXPECT_EQ(vorpatest::LinesOf(warned).size(), 1u) << warned;
    EXPECT_NE(warned.find("Failed to retrieve window for ALLEGRO_DISPLAY*"), std::string::npos) << warned;

    // With the window manager gone the display names no window.
    sys.Shutdown();
    EXPECT_EQ(GetVorpaEvent(KeyDownOn(display)).window, nullptr);
}

} // namespace
