// ZelkClient: chess for two players sharing one computer. Starts the system
// on Allegro 5, opens the window, and runs the event loop on the main thread
// until Escape or the window's close button.

#include "ChessClient.hpp"

#include "Vorpa/EventQueue.hpp"
#include "Vorpa/GraphicsContext.hpp"
#include "Vorpa/System.hpp"
#include "Vorpa/Timer.hpp"
#include "Vorpa/WindowManager.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 768;

// With every flag achieved nothing is written; without the system the
// program cannot go on.
Allegro5System* StartSystem()
{
    Allegro5System* const a5sys = GetAllegro5System();
    if (a5sys == nullptr || a5sys->Initialize(VORPA_FULL_SETUP) != VORPA_FULL_SETUP) {
        std::fputs("Failed to initialize Vorpa properly. Continuing anyway.\n", stderr);
    }
    return a5sys;
}

VorpaGraphicsContext* OpenWindow(VorpaSystem& a5sys)
{
    VorpaWindowManager* const manager = a5sys.GetWindowManager();
    VorpaGraphicsContext* const win =
        manager != nullptr ? manager->CreateWindow("Main window", kWindowWidth, kWindowHeight, VORPA_WINDOWED | VORPA_OPENGL)
                           : nullptr;
    if (win == nullptr || !win->Valid()) {
        std::fputs("Failed to create an Allegro 5 window. :(\n", stderr);
        return nullptr;
    }
    return win;
}

// Events already queued when a quit is asked for are still handled.
void RunEventLoop(VorpaSystem& a5sys, ChessClient& client)
{
    VorpaEventHandler* const queue = a5sys.GetSystemQueue();
    while (!client.QuitRequested()) {
        if (client.RedrawPending()) {
            client.DrawFrame();
        }
        client.HandleEvent(a5sys.WaitForSystemEventAndUpdateState());
        while (queue->HasEvent(nullptr)) {
            client.HandleEvent(a5sys.WaitForSystemEventAndUpdateState());
        }
    }
}

} // namespace

int main()
{
    Allegro5System* const a5sys = StartSystem();
    if (a5sys == nullptr) {
        return EXIT_FAILURE;
    }
    // Without a window the system may not be up at all: nothing more is
    // asked of it.
    VorpaGraphicsContext* const win = OpenWindow(*a5sys);
    if (win == nullptr) {
        return EXIT_FAILURE;
    }
    VorpaTimer* const timer = a5sys->GetSystemTimer();
    if (timer == nullptr || a5sys->GetSystemQueue() == nullptr) {
        return EXIT_FAILURE;
    }
    ChessClient client(win);
    if (!client.View().SetView().HasPieceImages()) {
        std::fprintf(stderr, "Failed to load the piece images from \"%s\": the pieces are not drawn.\n",
                     CHESS_TILE_SHEET_PATH);
    }
    timer->Start();
    client.ApplyHues();
    RunEventLoop(*a5sys, client);
    return EXIT_SUCCESS;
}
