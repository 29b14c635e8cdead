#ifndef VORPA_TESTS_ALLEGRO5WINDOWSUPPORT_HPP
#define VORPA_TESTS_ALLEGRO5WINDOWSUPPORT_HPP

// Helpers of the window, drawing, image and font tests.

#include "Vorpa/EventQueue.hpp"
#include "Vorpa/backends/Allegro5/Allegro5GraphicsContext.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace a5test {

// The system with images, fonts, TrueType fonts and primitives.
Allegro5System* StartedGraphics();

// A font file that every test machine has, for a window's default font.
extern const char* const kDejaVuSans;

// Every event a source emits, from whichever thread, with that thread.
class EventRecorder : public VorpaEventListener {
public:
    struct Heard {
        VorpaEvent event;
        VorpaThread* thread;
    };

    ~EventRecorder() override;
    void RespondToEvent(VorpaEvent e, VorpaThread* thread) override;
    // The first event of that type (and window, when given) heard so far or
    // within the seconds given; false when none came.
    bool WaitFor(int type, const VorpaGraphicsContext* window, double seconds, Heard* heard = nullptr);
    std::vector<int> Types();
    void Forget();

private:
    std::mutex guard;
    std::condition_variable arrived;
    std::vector<Heard> events;
};

// The channels of a pixel as Allegro stores them.
struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
Rgba PixelOf(VorpaImage* image, int x, int y);

// Runs a test in a folder of its own and comes back.
class InScratchFolder {
public:
    explicit InScratchFolder(const std::string& name);
    ~InScratchFolder();
    InScratchFolder(const InScratchFolder&) = delete;
    InScratchFolder& operator=(const InScratchFolder&) = delete;

private:
    std::string previous;
};

} // namespace a5test

#endif // VORPA_TESTS_ALLEGRO5WINDOWSUPPORT_HPP
