// The window contract over the doubles that the core's tests draw with.

#include "StdEventQueue.hpp"
#include "TestSystem.hpp"
#include "TestWindow.hpp"
#include "WindowContract.hpp"

#include <memory>

namespace {

// Only the system queue of a system is needed: a test system that borrows a
// queue (it does not own it).
class QueueSystem : public vorpatest::TestSystem {
public:
    explicit QueueSystem(VorpaEventHandler* queue) { system_queue = queue; }
};

struct DoubleWindows {
    static std::unique_ptr<VorpaWindowManager> MakeManager()
    {
        static vorpatest::StdEventQueue queue{"system queue"};
        static QueueSystem sys{&queue};
        static const bool created = queue.Create();
        (void)created;
        return std::make_unique<vorpatest::TestWindowManager>(&sys);
    }

    static const char* FontFile() { return "Other.ttf"; }

    static void SwitchIn(VorpaWindowManager& manager, VorpaGraphicsContext* window)
    {
        dynamic_cast<vorpatest::TestWindowManager&>(manager).SwitchIn(window);
    }

    static void SwitchOut(VorpaWindowManager& manager, VorpaGraphicsContext* window)
    {
        dynamic_cast<vorpatest::TestWindowManager&>(manager).SwitchOut(window);
    }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Doubles, WindowContract, DoubleWindows);
