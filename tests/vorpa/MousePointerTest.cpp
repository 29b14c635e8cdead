/*
 * Exercises the mouse pointer manager through a test manager that records each pointer it shows as
 * "system NAME" or "custom NAME" in its shown list. The Pointers fixture builds a fresh window and
 * manager for every test, so each test starts with NORMAL shown and the manager as its only owner.
 * Owners stack above the manager as they acquire pointers, and releases unwind that stack. Custom
 * pointers are set per type, replaced and freed through the same manager. Helper managers remove
 * the bottom owner or trace the order of free and delete, and the last two tests cover misuse with
 * and without fatal checks.
 */
#include "Vorpa/MousePointer.hpp"

#include "TestWindow.hpp"
#include "VorpaTest.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using vorpatest::LogCapture;
using vorpatest::TestImage;
using vorpatest::TestMousePointer;
using vorpatest::TestMousePointerManager;
using vorpatest::TestWindow;

namespace {

using Shown = std::vector<std::string>;
using Owners = std::vector<const void*>;

// A manager that has not yet taken its bottom ownership, as one whose first
// selection failed.
class OwnerlessManager : public TestMousePointerManager {
public:
    // Undoes what the base constructor set up. It empties the owner list, including the manager's
    // own entry, and drops the current slot, so release and reacquire run against an empty stack.
    explicit OwnerlessManager(VorpaGraphicsContext* window) : TestMousePointerManager(window)
    {
        mouse_owners.clear();
        current_pointer = nullptr;
    }
};

// Writes "free <name>" and "delete <name>" to a trace that outlives it.
class TracedPointer : public MousePointer {
public:
    // The trace is borrowed and must outlive every pointer, which is why the tests declare it
    // outside the manager's scope.
    TracedPointer(std::string pointer_name, std::vector<std::string>* pointer_trace)
        : name(std::move(pointer_name)), trace(pointer_trace)
    {
    }
    // Deletion is recorded apart from Free so the tests can check that Free comes first.
    ~TracedPointer() override { trace->push_back("delete " + name); }

    // Creation always succeeds and the pointer always reports itself valid, so only the manager's
    // handling decides what happens to it.
    bool Create(MousePointerInfo /*info*/) override { return true; }
    void Free() override { trace->push_back("free " + name); }
    bool Valid() override { return true; }

private:
    std::string name;
    std::vector<std::string>* trace;
};

// Makes traced pointers named after the focus point they were made for.
class TracingManager : public TestMousePointerManager {
public:
    // The trace is borrowed and handed on to every pointer this manager makes.
    TracingManager(VorpaGraphicsContext* window, std::vector<std::string>* pointer_trace)
        : TestMousePointerManager(window), trace(pointer_trace)
    {
    }

    // Leaves a pointer in the custom set's spare entry, which stands for no
    // type.
    void FillSpareEntry() { custom_pointer_set[kBeyond] = new TracedPointer("spare", trace); }

    // NUM_POINTERS + 1, past every real type and past NUM_POINTERS itself; the set still frees and
    // deletes whatever is stored here when the manager goes.
    static constexpr MOUSE_POINTER_TYPE kBeyond = static_cast<MOUSE_POINTER_TYPE>(NUM_POINTERS + 1);

protected:
    // Each pointer is named after its x focus, so focus values 1 and 2 give trace lines such as
    // "free 1" and "delete 2".
    MousePointer* CreateMousePointer(MousePointerInfo info) override
    {
        return new TracedPointer(std::to_string(info.alignx), trace);
    }

private:
    std::vector<std::string>* trace;
};

// a and b are used only for their addresses, as distinct owner keys; their values are never read.
class Pointers : public ::testing::Test {
protected:
    LogCapture log;
    TestWindow window{"pointer window", 0, 0};
    // Declared after window because members are built in declaration order and the manager takes
    // the window's address.
    TestMousePointerManager manager{&window};
    int a = 0;
    int b = 0;
};

} // namespace

// A focus of -1 becomes half the image size rounded down, while any other value, 0 included, is
// kept as given.
TEST(MousePointerInfo, MinusOneFocusesOnTheImageCentre)
{
    LogCapture log;
    TestImage image("pointer", 31, 20);
    struct Case {
        int fx, fy;
        int alignx, aligny;
    };
    // With a 31 by 20 image, -1 gives 15 across and 10 down.
    const Case cases[] = {{-1, -1, 15, 10}, {-1, 3, 15, 3}, {4, -1, 4, 10}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        const MousePointerInfo info(POINTER_CUSTOM, &image, c.fx, c.fy, false);
        EXPECT_EQ(info.alignx, c.alignx);
        EXPECT_EQ(info.aligny, c.aligny);
        EXPECT_EQ(info.image, &image);
        EXPECT_EQ(info.pointer_type, POINTER_CUSTOM);
        EXPECT_FALSE(info.system_pointer_in_use);
    }
    // A default-built info is a non-system NORMAL pointer with no image and focus 0,0.
    const MousePointerInfo empty;
    EXPECT_EQ(empty.pointer_type, POINTER_NORMAL);
    EXPECT_FALSE(empty.system_pointer_in_use);
    EXPECT_EQ(empty.image, nullptr);
    EXPECT_EQ(empty.alignx, 0);
    EXPECT_EQ(empty.aligny, 0);
}

TEST(MousePointer, NamesAndSystemPointers)
{
    // Each diagonal maps to its pair of directions: NW to NWSE and SW to NESW, while S maps to NS
    // and E to EW.
    EXPECT_STREQ(pointer_names[POINTER_NORMAL], "NORMAL");
    EXPECT_STREQ(pointer_names[POINTER_NW], "NWSE");
    EXPECT_STREQ(pointer_names[POINTER_S], "NS");
    EXPECT_STREQ(pointer_names[POINTER_SW], "NESW");
    EXPECT_STREQ(pointer_names[POINTER_E], "EW");
    EXPECT_STREQ(pointer_names[POINTER_CUSTOM], "CUSTOM");

    // The info still reports the type and system_pointer_in_use, even though Create returns false
    // and Valid stays false.
    SystemMousePointer busy(POINTER_BUSY);
    EXPECT_FALSE(busy.Create(MousePointerInfo()));
    EXPECT_FALSE(busy.Valid());
    EXPECT_EQ(busy.GetInfo().pointer_type, POINTER_BUSY);
    EXPECT_TRUE(busy.GetInfo().system_pointer_in_use);
}

TEST_F(Pointers, TheManagerIsTheBottomOwner)
{
    // Construction alone shows the system NORMAL pointer and records the manager as the bottom
    // owner.
    EXPECT_EQ(manager.shown, Shown{"system NORMAL"});
    EXPECT_EQ(manager.Owners(), Owners{&manager});
    ASSERT_NE(manager.CurrentSlot(), nullptr);
    EXPECT_EQ((*manager.CurrentSlot())->GetInfo().pointer_type, POINTER_NORMAL);
}

TEST_F(Pointers, TheNewestOwnersReleaseBringsBackThePointerBefore)
{
    EXPECT_TRUE(manager.AcquireMousePointer(&a, POINTER_BUSY, true));
    EXPECT_TRUE(manager.AcquireMousePointer(&b, POINTER_GRAB, true));
    EXPECT_EQ(manager.Owners(), (Owners{&manager, &a, &b}));
    manager.ReleaseMousePointer(&b);
    manager.ReleaseMousePointer(&a);
    // Each release returns to the pointer the previous owner showed, so the list climbs to GRAB
    // and steps back down.
    EXPECT_EQ(manager.shown, (Shown{"system NORMAL", "system BUSY", "system GRAB", "system BUSY", "system NORMAL"}));
    EXPECT_EQ(manager.Owners(), Owners{&manager});
}

TEST_F(Pointers, AnOwnerAlreadyNewestKeepsItsRecordedSlot)
{
    manager.AcquireMousePointer(&a, POINTER_BUSY, true);
    // a is already the newest owner, so this acquire shows EDIT but adds no second entry for a.
    manager.AcquireMousePointer(&a, POINTER_EDIT, true);
    EXPECT_EQ(manager.Owners(), (Owners{&manager, &a}));
    EXPECT_EQ(manager.shown.back(), "system EDIT");

    // What comes back for a is the slot it was recorded with.
    manager.AcquireMousePointer(&b, POINTER_GRAB, true);
    // BUSY returns rather than EDIT because a's entry kept the slot from its first acquire.
    manager.ReleaseMousePointer(&b);
    EXPECT_EQ(manager.shown.back(), "system BUSY");

    manager.ReleaseMousePointer(&a);
    EXPECT_EQ(manager.shown.back(), "system NORMAL");
    EXPECT_EQ(manager.Owners(), Owners{&manager});
}

// After the five acquires the owners are manager, a, b, a, b, a.
TEST_F(Pointers, AnOlderOwnersReleaseDropsItsNewestEntryOnly)
{
    manager.AcquireMousePointer(&a, POINTER_BUSY, true);
    manager.AcquireMousePointer(&b, POINTER_GRAB, true);
    manager.AcquireMousePointer(&a, POINTER_EDIT, true);
    manager.AcquireMousePointer(&b, POINTER_NS, true);
    manager.AcquireMousePointer(&a, POINTER_EW, true);
    const std::size_t shown = manager.shown.size();

    // b is not the newest owner, so its release removes only its latest entry, the NS one, and
    // shows nothing because a stays on top.
    manager.ReleaseMousePointer(&b);
    EXPECT_EQ(manager.Owners(), (Owners{&manager, &a, &b, &a, &a}));
    int stranger = 0;
    // An address that owns no entry changes neither the list nor the shown pointers.
    manager.ReleaseMousePointer(&stranger);
    EXPECT_EQ(manager.Owners(), (Owners{&manager, &a, &b, &a, &a}));
    EXPECT_EQ(manager.shown.size(), shown);
}

TEST_F(Pointers, ARefusedSelectionRecordsNothing)
{
    // With selection refused, the acquire fails and leaves both the owner list and the current
    // slot as they were.
    manager.refuse_selection = true;
    MousePointer** before = manager.CurrentSlot();
    EXPECT_FALSE(manager.AcquireMousePointer(&a, POINTER_BUSY, true));
    EXPECT_EQ(manager.Owners(), Owners{&manager});
    EXPECT_EQ(manager.CurrentSlot(), before);
}

TEST_F(Pointers, CustomPointers)
{
    TestImage picture("picture", 16, 16);
    // Counts live test pointers, so creation and deletion can be checked as differences.
    const int live = TestMousePointer::Live();

    // Acquiring a custom type whose slot is empty shows nothing.
    EXPECT_FALSE(manager.AcquireMousePointer(&a, POINTER_GRAB, false));

    // Setting a custom pointer creates exactly one pointer but shows nothing until an acquire with
    // the system flag false.
    EXPECT_TRUE(manager.SetCustomPointer(MousePointerInfo(POINTER_GRAB, &picture, -1, -1, false)));
    MousePointer* first = manager.CustomPointer(POINTER_GRAB);
    EXPECT_EQ(TestMousePointer::Live(), live + 1);
    EXPECT_EQ(manager.shown, Shown{"system NORMAL"});

    EXPECT_TRUE(manager.AcquireMousePointer(&a, POINTER_GRAB, false));
    EXPECT_EQ(manager.shown.back(), "custom GRAB");
    // A focus of -1 on the 16-wide picture gives 8.
    EXPECT_EQ(first->GetInfo().alignx, 8);

    // The replacement deletes the pointer it replaces.
    EXPECT_TRUE(manager.SetCustomPointer(MousePointerInfo(POINTER_GRAB, &picture, 1, 2, false)));
    // The count is unchanged because the replacement deleted the pointer it replaced.
    EXPECT_EQ(TestMousePointer::Live(), live + 1);
    EXPECT_NE(manager.CustomPointer(POINTER_GRAB), nullptr);
    manager.ReAcquireMouse();
    EXPECT_EQ(manager.shown.back(), "custom GRAB");
    // The current slot points at the set entry, so after ReAcquireMouse it sees the replacement
    // with focus 1 without a new acquire.
    EXPECT_EQ((*manager.CurrentSlot())->GetInfo().alignx, 1);

    // Freeing the pointers deletes every custom pointer made here and brings the count back to its
    // start.
    manager.FreePointers();
    EXPECT_EQ(TestMousePointer::Live(), live);
}

// When the backend makes no pointer, the one in place stays.
TEST_F(Pointers, AFailedReplacementKeepsTheOldPointer)
{
    TestImage picture("picture", 16, 16);
    ASSERT_TRUE(manager.SetCustomPointer(MousePointerInfo(POINTER_EDIT, &picture, 3, 4, false)));
    MousePointer* kept = manager.CustomPointer(POINTER_EDIT);
    const int live = TestMousePointer::Live();

    // With creation refused, the call returns false and leaves the pointer with focus 3 in place,
    // neither deleted nor replaced.
    manager.refuse_creation = true;
    EXPECT_FALSE(manager.SetCustomPointer(MousePointerInfo(POINTER_EDIT, &picture, 5, 6, false)));
    EXPECT_EQ(manager.CustomPointer(POINTER_EDIT), kept);
    EXPECT_EQ(TestMousePointer::Live(), live);
    EXPECT_EQ(kept->GetInfo().alignx, 3);
}

// The replaced pointer gives up its native cursor before it is deleted, as
// every pointer of a set does.
TEST_F(Pointers, AReplacedCustomPointerIsFreedThenDeleted)
{
    std::vector<std::string> trace;
    {
        TracingManager traced(&window, &trace);
        TestImage picture("picture", 16, 16);
        ASSERT_TRUE(traced.SetCustomPointer(MousePointerInfo(POINTER_EDIT, &picture, 1, 0, false)));
        ASSERT_TRUE(traced.SetCustomPointer(MousePointerInfo(POINTER_EDIT, &picture, 2, 0, false)));
        // Only the replaced pointer, the one with focus 1, is traced, and Free comes before
        // delete.
        EXPECT_EQ(trace, (std::vector<std::string>{"free 1", "delete 1"}));
        trace.clear();
    }
    // Destroying the manager frees and then deletes the pointer that remained, the one with focus
    // 2.
    EXPECT_EQ(trace, (std::vector<std::string>{"free 2", "delete 2"}));
}

// A type outside the twelve is refused before any set is looked at.
TEST_F(Pointers, AcquiringATypeBeyondTheSetTouchesNoEntry)
{
    std::vector<std::string> trace;
    {
        TracingManager traced(&window, &trace);
        traced.FillSpareEntry();
        // kBeyond is refused with no trace and no new owner, so the spare entry was never reached.
        EXPECT_FALSE(traced.AcquireMousePointer(&a, TracingManager::kBeyond, false));
        EXPECT_TRUE(trace.empty());
        EXPECT_EQ(traced.Owners(), Owners{&traced});
    }
    // The spare entry is still freed and then deleted when the manager is destroyed.
    EXPECT_EQ(trace, (std::vector<std::string>{"free spare", "delete spare"}));
}

TEST_F(Pointers, ReAcquireWithoutACurrentPointerShowsNothing)
{
    OwnerlessManager bare(&window);
    // Clears what the base constructor showed, so any entry left after the reacquire would have to
    // be new.
    bare.shown.clear();
    bare.ReAcquireMouse();
    EXPECT_TRUE(bare.shown.empty());
}

TEST(PointerChecks, DebugAssertionsNameTheirExpression)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    // Each fatal message is matched as a regular expression, hence the escaped parentheses.
    VORPA_EXPECT_FATAL(MousePointerInfo(POINTER_CUSTOM, nullptr, -1, 0, false),
                       "Assertion failed : img && img->Valid\\(\\) ");
    VORPA_EXPECT_FATAL(SystemMousePointer pointer(NUM_POINTERS), "Assertion failed : type != NUM_POINTERS ");
    VORPA_EXPECT_FATAL({
        MousePointerSet set;
        set[NUM_POINTERS];
    }, "Assertion failed : type != NUM_POINTERS ");
    VORPA_EXPECT_FATAL(TestMousePointerManager manager(nullptr), "Assertion failed : window ");
    VORPA_EXPECT_FATAL({
        TestWindow window("w", 0, 0);
        TestMousePointerManager manager(&window);
        manager.ReleaseMousePointer(&manager);
    }, "Assertion failed : caller != this ");
    VORPA_EXPECT_FATAL({
        TestWindow window("w", 0, 0);
        TestMousePointerManager manager(&window);
        manager.SetCustomPointer(MousePointerInfo(NUM_POINTERS, nullptr, 0, 0, false));
    }, "Assertion failed : ptype != NUM_POINTERS ");
    VORPA_EXPECT_FATAL({
        TestWindow window("w", 0, 0);
        TestMousePointerManager manager(&window);
        int a = 0;
        manager.AcquireMousePointer(&a, NUM_POINTERS, false);
    }, "Assertion failed : ptype != NUM_POINTERS ");
    // With no bottom owner, releasing an address that never acquired trips the owner-count check.
    VORPA_EXPECT_FATAL({
        TestWindow window("w", 0, 0);
        OwnerlessManager manager(&window);
        int a = 0;
        manager.ReleaseMousePointer(&a);
    }, "Assertion failed : mouse_owners.size\\(\\) ");
    // After one acquire the list holds only a, and releasing it still trips the owner-count check.
    VORPA_EXPECT_FATAL({
        TestWindow window("w", 0, 0);
        OwnerlessManager manager(&window);
        int a = 0;
        manager.AcquireMousePointer(&a, POINTER_BUSY, true);
        manager.ReleaseMousePointer(&a);
    }, "Assertion failed : mouse_owners.size\\(\\) ");
    // Refusing selection during the release leaves the previous pointer unrestored, which the
    // oldmp_restored check catches.
    VORPA_EXPECT_FATAL({
        TestWindow window("w", 0, 0);
        TestMousePointerManager manager(&window);
        int a = 0;
        manager.AcquireMousePointer(&a, POINTER_BUSY, true);
        manager.refuse_selection = true;
        manager.ReleaseMousePointer(&a);
    }, "Assertion failed : oldmp_restored ");
}

// Without the checks, misuse must still leave the owner list and the sets
// whole.
TEST_F(Pointers, ReleaseMisuseLeavesTheOwnersWhole)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    // A manager releasing itself keeps its bottom entry.
    manager.ReleaseMousePointer(&manager);
    EXPECT_EQ(manager.Owners(), Owners{&manager});

    OwnerlessManager bare(&window);
    // On an empty list an unknown release is ignored, and an acquire followed by a release leaves
    // the list empty.
    bare.ReleaseMousePointer(&a);
    EXPECT_TRUE(bare.AcquireMousePointer(&a, POINTER_BUSY, true));
    bare.ReleaseMousePointer(&a);
    EXPECT_EQ(bare.OwnerCount(), 0u);

    const auto beyond = static_cast<MOUSE_POINTER_TYPE>(NUM_POINTERS + 3);
    // NUM_POINTERS and types past it are refused by acquire and by set, and the owner list is
    // unchanged.
    EXPECT_FALSE(manager.AcquireMousePointer(&a, NUM_POINTERS, true));
    EXPECT_FALSE(manager.AcquireMousePointer(&a, beyond, false));
    EXPECT_FALSE(manager.SetCustomPointer(MousePointerInfo(NUM_POINTERS, nullptr, 0, 0, false)));
    EXPECT_EQ(manager.Owners(), Owners{&manager});

    // Indexing a set at NUM_POINTERS yields null, and it stays null after something is stored at a
    // type past it.
    MousePointerSet set;
    EXPECT_EQ(set[NUM_POINTERS], nullptr);
    set[beyond] = new TestMousePointer(MousePointerInfo());
    EXPECT_EQ(set[NUM_POINTERS], nullptr);
}
