/*
 * Tests the registry that maps driver names to creator functions. A system is created on its first
 * request and then returned from the cache, and a null result is cached as well. "Any" gives the
 * first stored entry in name order. ShutdownVorpa prints a banner, deletes the created systems in
 * name order and forgets the registrations, which is why several tests depend on running in this
 * order. The remaining tests check the ownership rules of PointerManager, SHAREDOBJECT handles and
 * DELETER.
 */
#include "TestDriver.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/SharedObject.hpp"
#include "Vorpa/VorpaLibrary.hpp"

#include <memory>
#include <string>
#include <vector>

using Vorpa::VorpaLibrary;

namespace {

VorpaSystem* CreateOther()
{
    return new RecordingSystem("Other");
}

VorpaSystem* CreateNothing()
{
    return nullptr;
}

// Counts the calls to CountNullCreation, to show that a null result is not asked for again.
int null_creations = 0;

VorpaSystem* CountNullCreation()
{
    ++null_creations;
    return nullptr;
}

// Runs first: the registration from the driver's static object is all there is.
TEST(VorpaLibraryTest, StaticRegistrationSurvivesTheStaticArchive)
{
    // Before anything has been created, "Any" finds nothing even though a creator is registered.
    EXPECT_EQ(VorpaLibrary::System("Any"), nullptr);
    vorpatest::LogCapture log;
    VorpaSystem* first = VorpaLibrary::System("TestDriver");
    ASSERT_NE(first, nullptr);
    // The system's own creation line follows.
    EXPECT_EQ(vorpatest::LinesOf(log.Text()).front(),
              "Failed to find TestDriver driver in library system map. Attempting creation.");
    log.Clear();
    // The cached system comes back with no log line.
    EXPECT_EQ(VorpaLibrary::System("TestDriver"), first);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(VorpaLibrary::System("Any"), first);
}

TEST(VorpaLibraryTest, ShutdownDeletesSystemsInNameOrderAndForgetsRegistrations)
{
    VorpaLibrary::RegisterSystemCreator("Other", CreateOther);
    VorpaLibrary::RegisterSystemCreator("Null", CreateNothing);
    VorpaLibrary::System("TestDriver");
    VorpaLibrary::System("Other");
    // The null result is still stored under its name.
    EXPECT_EQ(VorpaLibrary::System("Null"), nullptr);
    EXPECT_EQ(VorpaLibrary::System("Any"), nullptr); // "Null" sorts first
    // Cleared so that only the deletions made by this shutdown are recorded.
    DestroyedSystems().clear();
    testing::internal::CaptureStdout();
    VorpaLibrary::ShutdownVorpa();
    // The systems' own shutdown lines follow the banner.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("**** SHUTDOWN VORPA ******\n", 0), 0u);
    // Deleted in name order; "Null" holds nothing to delete.
    EXPECT_EQ(DestroyedSystems(), (std::vector<std::string>{"Other", "TestDriver"}));
    EXPECT_EQ(VorpaLibrary::System("Any"), nullptr);
}

TEST(VorpaLibraryTest, ShutdownWithoutAnInstancePrintsTheBannerOnly)
{
    // Shutting the instance down first leaves ShutdownVorpa nothing to delete, so it prints only
    // the banner.
    VorpaLibrary::Vorpa()->Shutdown();
    testing::internal::CaptureStdout();
    VorpaLibrary::ShutdownVorpa();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "**** SHUTDOWN VORPA ******\n");
    EXPECT_EQ(VorpaLibrary::System("Any"), nullptr);
}

TEST(VorpaLibraryTest, NullCreationIsStoredAndNotRepeated)
{
    VorpaLibrary::RegisterSystemCreator("Counted", CountNullCreation);
    EXPECT_EQ(VorpaLibrary::System("Counted"), nullptr);
    EXPECT_EQ(VorpaLibrary::System("Counted"), nullptr);
    EXPECT_EQ(null_creations, 1);
    // Clears the stored null so that it cannot affect later tests.
    VorpaLibrary::Vorpa()->Shutdown();
}

TEST(VorpaLibraryDeathTest, UnknownDriverFails)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    // The (.|\n)* part lets other lines come between the two messages.
    VORPA_EXPECT_FATAL(VorpaLibrary::System("Nowhere"),
                       "Failed to find Nowhere driver in library system map. Attempting creation.\n"
                       "(.|\n)*Failed to create Nowhere driver in VorpaLibrary::System. No creation function "
                       "registered.");
}

TEST(VorpaLibraryTest, UnknownDriverThrows)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    // Without fatal checks, the same failure throws instead.
    EXPECT_THROW(VorpaLibrary::System("Nowhere"), VorpaException);
}

// Records its destruction in a shared list.
class Tracked {
public:
    // Holds a reference to the caller's vector, which must outlive every Tracked.
    Tracked(std::vector<int>& record, int tag) : destroyed(record), number(tag) {}
    virtual ~Tracked() { destroyed.push_back(number); }

private:
    std::vector<int>& destroyed;
    int number;
};

TEST(PointerManagerTest, AddsOnceAndReleasesNewestFirst)
{
    std::vector<int> destroyed;
    {
        PointerManager<Tracked> list;
        SHAREDOBJECT<Tracked> first = list.Add(HeapObject(new Tracked(destroyed, 1)));
        list.Add(HeapObject(new Tracked(destroyed, 2)));
        list.Add(HeapObject(new Tracked(destroyed, 3)));
        // Adding the same object again does not add a second entry, so the size stays at 3.
        list.Add(first);
        EXPECT_EQ(list.List().size(), 3u);
        // The list still owns the first object after the test drops its own handle.
        first.reset();

        Tracked outsider(destroyed, 99);
        // Removing a pointer that is not in the list changes nothing and deletes nothing.
        list.Remove(&outsider);
        EXPECT_EQ(list.List().size(), 3u);
        EXPECT_TRUE(destroyed.empty());

        list.RemoveAll();
        // RemoveAll deletes the newest entry first.
        EXPECT_EQ(destroyed, (std::vector<int>{3, 2, 1}));
    }
}

TEST(PointerManagerTest, RemoveDeletesAtOnce)
{
    std::vector<int> destroyed;
    PointerManager<Tracked> list;
    // The raw pointer serves only as a key for Remove.
    Tracked* second = list.Add(HeapObject(new Tracked(destroyed, 2))).get();
    list.Add(HeapObject(new Tracked(destroyed, 1)));
    list.Remove(second);
    EXPECT_EQ(destroyed, std::vector<int>{2});
}

TEST(SharedObjectTest, OnlyADeletingHandleDeletes)
{
    std::vector<int> destroyed;
    Tracked kept(destroyed, 1);
    {
        // false makes the handle non-deleting, and its copies and moves keep that, so kept
        // survives.
        SHAREDOBJECT<Tracked> borrowed(&kept, false);
        SHAREDOBJECT<Tracked> copy = borrowed;
        SHAREDOBJECT<Tracked> moved = std::move(copy);
        EXPECT_TRUE(static_cast<bool>(moved));
        EXPECT_EQ(moved.get(), &kept);
    }
    EXPECT_TRUE(destroyed.empty());
    {
        // HeapObject yields a deleting handle; the object dies only with its last handle, other,
        // at the end of the scope.
        SHAREDOBJECT<Tracked> owner = HeapObject(new Tracked(destroyed, 2));
        SHAREDOBJECT<Tracked> other;
        EXPECT_FALSE(static_cast<bool>(other));
        other = owner;
        owner.reset();
        EXPECT_TRUE(destroyed.empty());
    }
    EXPECT_EQ(destroyed, std::vector<int>{2});
    // A DELETER built with false leaves the object alone, and one built with true does nothing
    // given null.
    DELETER<Tracked> keep(false);
    keep(&kept);
    DELETER<Tracked>(true)(nullptr);
    EXPECT_EQ(destroyed, std::vector<int>{2});
}

} // namespace
