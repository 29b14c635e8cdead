#include "Allegro5WindowSupport.hpp"

#include "Allegro5TestSupport.hpp"

#include "Vorpa/backends/Allegro5/Allegro5Image.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <unistd.h>

namespace a5test {

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Allegro5System* StartedGraphics()
{
    Allegro5System* sys = StartedAllegro();
    EXPECT_TRUE(sys->InitializeImages());
    EXPECT_TRUE(sys->InitializeFonts());
    EXPECT_TRUE(sys->InitializeTTFFonts());
    EXPECT_TRUE(sys->InitializePrimitives());
    return sys;
}

EventRecorder::~EventRecorder()
{
    StopListening();
}

void EventRecorder::RespondToEvent(VorpaEvent e, VorpaThread* thread)
{
    {
        std::lock_guard<std::mutex> hold(guard);
        events.push_back({e, thread});
    }
    arrived.notify_all();
}

bool EventRecorder::WaitFor(int type, const VorpaGraphicsContext* window, double seconds, Heard* heard)
{
    std::unique_lock<std::mutex> hold(guard);
    const auto match = [&] {
        return std::find_if(events.begin(), events.end(), [&](const Heard& h) {
            return h.event.type == type && (window == nullptr || h.event.window == window);
        });
    };
    const bool found = arrived.wait_for(hold, std::chrono::duration<double>(seconds),
                                        [&] { return match() != events.end(); });
    if (found && heard != nullptr) {
        *heard = *match();
    }
    return found;
}

std::vector<int> EventRecorder::Types()
{
    std::lock_guard<std::mutex> hold(guard);
    std::vector<int> types;
    for (const Heard& h : events) {
        types.push_back(h.event.type);
    }
    return types;
}

void EventRecorder::Forget()
{
    std::lock_guard<std::mutex> hold(guard);
    events.clear();
}

Rgba PixelOf(VorpaImage* image, int x, int y)
{
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
    unsigned char a = 0;
    al_unmap_rgba(al_get_pixel(GetAllegroBitmap(image), x, y), &r, &g, &b, &a);
    return {r, g, b, a};
}

InScratchFolder::InScratchFolder(const std::string& name)
    : previous(std::filesystem::current_path().string())
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("vorpa_a5_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
}

InScratchFolder::~InScratchFolder()
{
    const std::filesystem::path folder = std::filesystem::current_path();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}

} // namespace a5test
