// Sources, immediate and delayed queues and listeners wired at random by
// threads that emit, push, take, wait, subscribe, leave, stop broadcasting,
// destroy and remake, also from inside notifications.
//
// The run does only what EventQueue.hpp allows, so that any failure is the
// library's: a thread keeps each object it calls alive through a handle of its
// own until the call has returned, and the last handle to go destroys the
// object, on whichever thread drops it (also inside a notification). What
// reaches an object through subscriptions is left to the library. Queues that
// pass events on at once never listen in a ring: such a ring would pass one
// event round for ever.
//
// Each run prints its seed. VORPA_EVENT_STRESS_SEED replays a seed (the
// threads' interleaving still varies), VORPA_EVENT_STRESS_SECONDS sets how
// long the threads run.

#include "EventProbes.hpp"
#include "StdEventQueue.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/EventQueue.hpp"
#include "Vorpa/Logging.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using vorpatest::EventOfType;
using vorpatest::StdEventQueue;
using vorpatest::StoppableSource;
using vorpatest::TestSource;

namespace {

constexpr int kSlots = 10;
constexpr int kThreads = 4;
// Actions taken from inside notifications nest no deeper.
constexpr int kNestedActions = 2;

// As every subclass of a listener, it stops first thing in its destructor:
// a delivery that reached it later would read its virtual table as the base
// destructor rewrites it.
class StoppableQueue : public StdEventQueue {
public:
    using StdEventQueue::StdEventQueue;
    ~StoppableQueue() override { StdEventQueue::Destroy(); }
    using VorpaEventSource::StopBroadcasting;
};

class World;

// Counts what it hears and now and then acts on the world from inside its
// notification. The action may destroy this listener, or have another
// thread's call into it left unwaited for while that thread waits for this
// one: nothing of it is touched after the action.
class Actor : public VorpaEventListener {
public:
    explicit Actor(World& w) : world(w) {}
    ~Actor() override { StopListening(); }
    void RespondToEvent(VorpaEvent e, VorpaThread* thread) override;

private:
    World& world;
    std::atomic<int> heard{0};
};

enum class Kind { Source, Queue, DelayedQueue, Actor, Count };

// One object of the world, of one kind, with the slot it was made in.
struct Node {
    Node(Kind k, int s, World& world);

    VorpaEventSource* AsSource() const;
    VorpaEventListener* AsListener() const;
    // Whether this node may listen to that one without closing a ring of
    // queues that pass events on at once.
    bool MayListenTo(const Node& source) const;

    const Kind kind;
    const int slot;
    std::unique_ptr<StoppableSource> source;
    // A queue listens to its anchor for good, so that it may always be
    // waited on; the anchor goes after the queue.
    std::unique_ptr<TestSource> anchor;
    std::unique_ptr<StoppableQueue> queue;
    std::unique_ptr<Actor> actor;
};

class World {
public:
    World() : slots(kSlots) {}

    void Populate(std::mt19937_64& rng);
    // One action at random; the handles it takes are dropped before it returns.
    void Act(std::mt19937_64& rng);
    // Every slot emptied; objects still held elsewhere go with their handles.
    void Empty();
    std::vector<std::shared_ptr<Node>> Live();

private:
    std::shared_ptr<Node> At(int slot);
    void Remake(int slot, std::mt19937_64& rng);
    void ActOnQueue(StoppableQueue& q, std::mt19937_64& rng);

    std::mutex guard;
    std::vector<std::shared_ptr<Node>> slots;

public:
    std::atomic<long long> actions{0};
};

// The generator of the thread that runs: notifications come on the emitting
// thread, which is always one of the world's.
thread_local std::mt19937_64* thread_rng = nullptr;
thread_local int nesting = 0;

void Actor::RespondToEvent(VorpaEvent, VorpaThread*)
{
    ++heard;
    World& w = world;
    if (thread_rng == nullptr || nesting >= kNestedActions || (*thread_rng)() % 6 != 0) {
        return;
    }
    ++nesting;
    w.Act(*thread_rng);
    --nesting;
}

Node::Node(Kind k, int s, World& world) : kind(k), slot(s)
{
    switch (kind) {
    case Kind::Source:
        source = std::make_unique<StoppableSource>();
        break;
    case Kind::Queue:
    case Kind::DelayedQueue:
        anchor = std::make_unique<TestSource>();
        queue = std::make_unique<StoppableQueue>("stressed", kind == Kind::DelayedQueue);
        EXPECT_TRUE(queue->Create());
        queue->ListenTo(anchor.get());
        break;
    default:
        actor = std::make_unique<Actor>(world);
        break;
    }
}

VorpaEventSource* Node::AsSource() const
{
    return source ? static_cast<VorpaEventSource*>(source.get()) : queue.get();
}

VorpaEventListener* Node::AsListener() const
{
    return actor ? static_cast<VorpaEventListener*>(actor.get()) : queue.get();
}

// Along a ring, some queue must hear from a slot above its own; only one
// that keeps what it hears, or a listener that passes nothing on, may.
bool Node::MayListenTo(const Node& s) const
{
    return kind != Kind::Queue || s.slot < slot;
}

void World::Populate(std::mt19937_64& rng)
{
    for (int slot = 0; slot < kSlots; ++slot) {
        Remake(slot, rng);
    }
}

std::shared_ptr<Node> World::At(int slot)
{
    const std::lock_guard<std::mutex> hold(guard);
    return slots[slot];
}

std::vector<std::shared_ptr<Node>> World::Live()
{
    const std::lock_guard<std::mutex> hold(guard);
    std::vector<std::shared_ptr<Node>> live;
    std::copy_if(slots.begin(), slots.end(), std::back_inserter(live), [](const auto& n) { return n != nullptr; });
    return live;
}

// The old node goes when its last handle does, outside the slots' lock.
void World::Remake(int slot, std::mt19937_64& rng)
{
    const auto kind = static_cast<Kind>(rng() % static_cast<unsigned>(Kind::Count));
    auto made = std::make_shared<Node>(kind, slot, *this);
    const std::lock_guard<std::mutex> hold(guard);
    slots[slot].swap(made);
}

void World::Empty()
{
    std::vector<std::shared_ptr<Node>> gone;
    {
        const std::lock_guard<std::mutex> hold(guard);
        gone.swap(slots);
        slots.resize(kSlots);
    }
}

void World::ActOnQueue(StoppableQueue& q, std::mt19937_64& rng)
{
    const auto type = static_cast<VORPA_EVENT_TYPE>(VORPA_EVENT_USER_START + static_cast<int>(rng() % 4));
    switch (rng() % 6) {
    case 0:
        q.PushEvent(EventOfType(type), NOT_A_THREAD);
        break;
    case 1:
        q.TakeNextEvent(NOT_A_THREAD);
        break;
    case 2:
        q.WaitForEvent(0.0005, NOT_A_THREAD);
        break;
    case 3:
        q.FilterEvents(type, NOT_A_THREAD);
        break;
    case 4:
        q.Clear(NOT_A_THREAD);
        break;
    default:
        q.StopBroadcasting();
        break;
    }
}

void World::Act(std::mt19937_64& rng)
{
    ++actions;
    const int one = static_cast<int>(rng() % kSlots);
    const int other = static_cast<int>(rng() % kSlots);
    const std::shared_ptr<Node> a = At(one);
    const std::shared_ptr<Node> b = At(other);
    const unsigned action = rng() % 8;
    if (action == 0) {
        Remake(one, rng);
        return;
    }
    if (!a || !b) {
        return;
    }
    VorpaEventListener* const listener = a->AsListener();
    VorpaEventSource* const source = b->AsSource();
    switch (action) {
    case 1:
    case 2:
        if (listener && source && a->MayListenTo(*b)) {
            listener->ListenTo(source);
        }
        break;
    case 3:
        if (listener && source) {
            listener->StopListeningTo(source);
        }
        break;
    case 4:
        if (b->source) {
            b->source->StopBroadcasting();
        }
        break;
    default:
        if (b->source) {
            b->source->Emit(VORPA_EVENT_USER_START, NOT_A_THREAD);
        } else if (b->queue) {
            if (rng() % 2 == 0) {
                b->anchor->Emit(VORPA_EVENT_USER_START, NOT_A_THREAD);
            } else {
                ActOnQueue(*b->queue, rng);
            }
        }
        break;
    }
}

struct StressSettings {
    std::uint64_t seed;
    double seconds;
};

StressSettings SettingsFromEnvironment()
{
    StressSettings settings{std::random_device{}(), 2.0};
    if (const char* seed = std::getenv("VORPA_EVENT_STRESS_SEED")) {
        settings.seed = std::strtoull(seed, nullptr, 10);
    }
    if (const char* seconds = std::getenv("VORPA_EVENT_STRESS_SECONDS")) {
        settings.seconds = std::strtod(seconds, nullptr);
    }
    return settings;
}

// No source keeps a listener that is gone.
void ExpectListenersAreLive(const std::vector<std::shared_ptr<Node>>& live)
{
    std::vector<const VorpaEventListener*> listeners;
    for (const auto& n : live) {
        listeners.push_back(n->AsListener());
    }
    for (const auto& n : live) {
        if (const VorpaEventSource* s = n->AsSource()) {
            for (const VorpaEventListener* l : s->Listeners()) {
                EXPECT_NE(std::find(listeners.begin(), listeners.end(), l), listeners.end())
                    << "a source in slot " << n->slot << " keeps a listener that is gone";
            }
        }
    }
}

TEST(EventStressTest, RandomWiringNeitherHangsNorFreesUnderItself)
{
    const StressSettings settings = SettingsFromEnvironment();
    std::printf("Event stress: seed %llu, %g s (replay with VORPA_EVENT_STRESS_SEED=%llu)\n",
                static_cast<unsigned long long>(settings.seed), settings.seconds,
                static_cast<unsigned long long>(settings.seed));
    std::fflush(stdout);
    const vorpatest::LogCapture quiet;
    GetVorpaLogger().SetGlobalLoggingLevel(VORPA_LOG_ERROR);
    const vorpatest::Watchdog dog("The event stress run of seed " + std::to_string(settings.seed),
                                  settings.seconds + 60);

    World world;
    std::mt19937_64 setup(settings.seed);
    world.Populate(setup);
    const auto stop = std::chrono::steady_clock::now() + std::chrono::duration<double>(settings.seconds);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&world, stop, seed = settings.seed + 1 + static_cast<std::uint64_t>(t)] {
            std::mt19937_64 rng(seed);
            thread_rng = &rng;
            while (std::chrono::steady_clock::now() < stop) {
                world.Act(rng);
            }
            thread_rng = nullptr;
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    ExpectListenersAreLive(world.Live());
    world.Empty();
    std::printf("Event stress: %lld actions\n", world.actions.load());
}

} // namespace
