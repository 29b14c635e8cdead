/*
 * Tests the registry that every VorpaObject enters on construction. An object gets the next id in
 * sequence and a full name built from its class, short name, a live marker, the id and its
 * address. It can be looked up by id, by address and by name, and the optional log lines for
 * creation and destruction are checked too. A destroyed object stays in the registry marked XXX
 * instead of EID, while the live count drops and the name table forgets it. Misuse either ends the
 * program or logs an error and throws, depending on whether checks are fatal, and the last two
 * tests run lookups and object churn from several threads at once.
 */
#include "Vorpa/Object.hpp"

#include "Vorpa/Logging.hpp"
#include "Vorpa/ObjectRegistry.hpp"
#include "VorpaTest.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

using vorpatest::LogCapture;

// Reaches the registry's unregistration, which only a destructor calls.
struct VorpaObjectRegistryTestPeer {
    // Used only to unregister an id whose object is already gone, which produces the double
    // destruction report.
    static void Unregister(VORPA_ID eid) { VorpaObjectRegistry::Instance()->Unregister(eid); }
};

namespace {

std::string Address(const void* p)
{
    return StringPrintF("%p", p);
}

std::string ExpectedFullName(const char* cls, const char* name, const char* alive, VORPA_ID id, const void* p)
{
    // Builds the expected form: the id padded to four columns and the address printed after a
    // literal 0x, so the text matches this run exactly.
    return StringPrintF("%s %s : (%s %4d at 0x%s)", cls, name, alive, static_cast<int>(id), Address(p).c_str());
}

} // namespace

TEST(VorpaObject, GetsTheNextIdAndItsFullName)
{
    const VORPA_ID next = CurrentId();
    VorpaObject object("TestClass", "named", false);
    // Each construction takes the current id and advances it by one.
    EXPECT_EQ(object.GetVorpaId(), next);
    EXPECT_EQ(CurrentId(), next + 1);
    EXPECT_STREQ(object.ClassName(), "TestClass");
    EXPECT_STREQ(object.ShortName(), "named");
    EXPECT_EQ(object.FullName(), ExpectedFullName("TestClass", "named", "EID", next, &object));
    // The pattern expects exactly 16 hex digits after 0x in the address.
    EXPECT_TRUE(std::regex_match(object.FullName(), std::regex("TestClass named : \\(EID +[0-9]+ at 0x[0-9a-f]{16}\\)")));
    EXPECT_EQ(GetFullNameById(next), object.FullName());
    EXPECT_EQ(GetObjectById(next), &object);
    EXPECT_EQ(GetShortNameByAddress(&object), "named");
}

TEST(VorpaObject, NameTable)
{
    VorpaObject first("TestClass", "twin", false);
    VorpaObject second("TestClass", "twin", false);
    EXPECT_EQ(GetNameCount("twin"), 2u);
    // Objects that share a name are listed in creation order, and the first-object lookup returns
    // the earlier one.
    EXPECT_EQ(GetObjectsByName("twin"), (std::vector<VorpaObject*>{&first, &second}));
    EXPECT_EQ(GetFirstObjectByName("twin"), &first);

    // Names that sort before and after every live name.
    for (const char* missing : {"!missing", "~missing"}) {
        EXPECT_EQ(GetNameCount(missing), 0u);
        EXPECT_TRUE(GetObjectsByName(missing).empty());
        EXPECT_EQ(GetFirstObjectByName(missing), nullptr);
    }
}

TEST(VorpaObject, RenameKeepsTheIdAndMovesTheNameSilently)
{
    VorpaObject first("TestClass", "old name", true);
    VorpaObject second("TestClass", "old name", false);
    const VORPA_ID id = first.GetVorpaId();
    LogCapture log;
    // Renaming writes nothing, even for an object that logs its creation, keeps the id and moves
    // only this object's name entry.
    first.SetShortName("new name");
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(first.GetVorpaId(), id);
    EXPECT_STREQ(first.ShortName(), "new name");
    EXPECT_EQ(GetNameCount("old name"), 1u);
    EXPECT_EQ(GetFirstObjectByName("old name"), &second);
    EXPECT_EQ(GetFirstObjectByName("new name"), &first);
    EXPECT_EQ(GetShortNameById(id), "new name");

    // A new class name shows in both the full name and the lookup by id.
    first.SetClassName("OtherClass");
    EXPECT_EQ(first.FullName(), ExpectedFullName("OtherClass", "new name", "EID", id, &first));
    EXPECT_EQ(GetClassNameById(id), "OtherClass");
}

// Leaving a name, by destruction or renaming, takes that object's entry and no
// other: the earlier object of the name stays findable.
TEST(VorpaObject, TheLaterOfTwinsLeavesTheEarlierFindable)
{
    const struct {
        const char* how;
        void (*leave)(std::unique_ptr<VorpaObject>&);
    } cases[] = {
        {"destroyed", [](std::unique_ptr<VorpaObject>& later) { later.reset(); }},
        {"renamed", [](std::unique_ptr<VorpaObject>& later) { later->SetShortName("other name"); }},
    };
    for (const auto& c : cases) {
        VorpaObject earlier("TestClass", "twin name", false);
        auto later = std::make_unique<VorpaObject>("TestClass", "twin name", false);
        c.leave(later);
        EXPECT_EQ(GetNameCount("twin name"), 1u) << c.how;
        EXPECT_EQ(GetObjectsByName("twin name"), std::vector<VorpaObject*>{&earlier}) << c.how;
        EXPECT_EQ(GetFirstObjectByName("twin name"), &earlier) << c.how;
    }
}

TEST(VorpaObject, AfterDestruction)
{
    auto object = std::make_unique<VorpaObject>("TestClass", "short lived", false);
    const VORPA_ID id = object->GetVorpaId();
    const void* address = object.get();
    const unsigned int total = TotalObjectCount();
    const unsigned int live = LiveObjectCount();
    object.reset();

    // The entry survives destruction: the full name keeps the old address with XXX, the total is
    // unchanged, the live count drops by one and the name count goes to zero.
    EXPECT_FALSE(GetValidById(id));
    EXPECT_TRUE(VorpaObjectRegistry::Instance()->Destroyed(id));
    EXPECT_EQ(GetFullNameById(id), ExpectedFullName("TestClass", "short lived", "XXX", id, address));
    EXPECT_EQ(TotalObjectCount(), total);
    EXPECT_EQ(LiveObjectCount(), live - 1);
    EXPECT_EQ(GetNameCount("short lived"), 0u);
    EXPECT_FALSE(GetValidByAddress(static_cast<const VorpaObject*>(address)));
}

TEST(VorpaObject, CreationAndDestructionLines)
{
    LogCapture log;
    auto quiet = std::make_unique<VorpaObject>("TestClass", "quiet", false);
    quiet.reset();
    EXPECT_EQ(log.Text(), "");

    // Only objects built with the last flag true log, and the creation line is followed by a blank
    // line.
    auto loud = std::make_unique<VorpaObject>("TestClass", "loud", true);
    const VORPA_ID id = loud->GetVorpaId();
    const std::string created = "VORPA_CREATE   : Creating TestClass object 'loud' at " + Address(loud.get()) +
                                " with eid " + std::to_string(id) + "\n\n";
    EXPECT_EQ(log.Text(), created);
    // The full name is taken before reset because the destruction line repeats it.
    const std::string full_name = loud->FullName();
    loud.reset();
    EXPECT_EQ(log.Text(), created + "VORPA_DESTROY  : Destroying vorpa object " + full_name + "\n");

    log.Clear();
    // DisableLog silences even a logging object until EnableLog.
    DisableLog();
    auto silenced = std::make_unique<VorpaObject>("TestClass", "silenced", true);
    silenced.reset();
    EnableLog();
    EXPECT_EQ(log.Text(), "");
}

TEST(VorpaObject, CopyGetsItsOwnIdAndAssignmentChangesNothing)
{
    VorpaObject source("TestClass", "original", false);
    LogCapture log;
    // The copy warns, registers under a new id and repeats the source's names, so the name count
    // becomes 2.
    VorpaObject copy(source);
    EXPECT_EQ(log.Text(),
              "VORPA WARN     : WARNING : VorpaObject copy constructor called. RHS Object name will be duplicated.\n");
    EXPECT_NE(copy.GetVorpaId(), source.GetVorpaId());
    EXPECT_STREQ(copy.ClassName(), "TestClass");
    EXPECT_STREQ(copy.ShortName(), "original");
    EXPECT_EQ(GetNameCount("original"), 2u);

    VorpaObject other("OtherClass", "other", false);
    const VORPA_ID other_id = other.GetVorpaId();
    // Assignment keeps the target's id, class and short name.
    other = source;
    EXPECT_EQ(other.GetVorpaId(), other_id);
    EXPECT_STREQ(other.ShortName(), "other");
    EXPECT_STREQ(other.ClassName(), "OtherClass");
}

TEST(VorpaObject, DescribeToAndListings)
{
    VorpaObject object("TestClass", "listed", false);
    std::ostringstream os;
    os << object;
    EXPECT_EQ(os.str(), std::string(object.FullName()) + "\n");

    LogCapture log;
    OutputLiveObjectsFull();
    // The full listing prints the name, then the description indented three spaces inside braces.
    const std::string entry =
        std::string(object.FullName()) + " {\n   " + object.FullName() + "\n}\n";
    EXPECT_NE(log.Text().find(entry), std::string::npos) << log.Text();

    log.Clear();
    OutputLiveObjectsBrief();
    EXPECT_NE(log.Text().find(std::string(object.FullName()) + "\n"), std::string::npos);
}

TEST(VorpaObject, ByAddressLookupOfAnUnknownObject)
{
    auto gone = std::make_unique<VorpaObject>("TestClass", "gone", false);
    const VorpaObject* unknown = gone.get();
    gone.reset();
    // A freed address is reported invalid, and asking for its full name logs an error and then
    // throws or ends the program.
    EXPECT_FALSE(GetValidByAddress(unknown));
    if (vorpatest::kChecksAreFatal) {
        // The child of a death test runs anew: its addresses are its own.
        VORPA_EXPECT_FATAL(GetFullNameByAddress(unknown),
                           "VORPA ERROR    : VorpaObjectRegistry::FindInfoByAddress : Could not find info for object "
                           "[0-9a-f]{16}\n");
    } else {
        const std::string text = "VorpaObjectRegistry::FindInfoByAddress : Could not find info for object " +
                                 Address(unknown);
        LogCapture log;
        EXPECT_THROW(GetFullNameByAddress(unknown), VorpaException);
        EXPECT_EQ(log.Text(), "VORPA ERROR    : " + text + "\n");
    }
}

TEST(VorpaObject, DoubleDestructionIsReported)
{
    auto object = std::make_unique<VorpaObject>("TestClass", "twice", false);
    const VORPA_ID id = object->GetVorpaId();
    object.reset();
    if (vorpatest::kChecksAreFatal) {
        // The child of a death test runs anew, with ids and addresses of its own.
        VORPA_EXPECT_FATAL(VorpaObjectRegistryTestPeer::Unregister(id),
                           "VORPA ERROR    : Double destruction of vorpa object 'TestClass twice : \\(XXX +[0-9]+ at "
                           "0x[0-9a-f]{16}\\)' detected\\.\nVORPA ERROR    : Assertion failed : !eoi\\.IsDestroyed\\(\\)");
    } else {
        const std::string line = "VORPA ERROR    : Double destruction of vorpa object '" + GetFullNameById(id) +
                                 "' detected.\n";
        const unsigned int live = LiveObjectCount();
        LogCapture log;
        // Unregistering again logs the double destruction with the XXX name and leaves the live
        // count unchanged.
        VorpaObjectRegistryTestPeer::Unregister(id);
        EXPECT_EQ(log.Text(), line);
        EXPECT_EQ(LiveObjectCount(), live);
    }
}

TEST(VorpaObject, IdsOutOfRange)
{
    if (vorpatest::kChecksAreFatal) {
        // The child of a death test runs anew, with a range of its own.
        VORPA_EXPECT_FATAL(InfoById(CurrentId()),
                           "VORPA ERROR    : VorpaObjectRegistry::CheckIdRange : VORPA_ID [0-9]+ out of range \\[0,[0-9]+\\)\n");
    } else {
        // The current id is one past the last one issued, so it falls just outside the range [0,
        // current).
        const VORPA_ID stop = CurrentId();
        const std::string text = StringPrintF("VorpaObjectRegistry::CheckIdRange : VORPA_ID %d out of range [0,%d)",
                                              static_cast<int>(stop), static_cast<int>(stop));
        LogCapture log;
        EXPECT_EQ(InfoById(stop).GetObject(), nullptr);
        EXPECT_EQ(log.Text(), "VORPA ERROR    : " + text + "\n");
        // The invalid id and ids far past the range give false, null and an empty name.
        EXPECT_FALSE(GetValidById(VORPA_ID_INVALID));
        EXPECT_EQ(GetObjectById(VORPA_ID_INVALID), nullptr);
        EXPECT_EQ(GetFullNameById(stop + 100), "");
    }
}

namespace {

// A description that looks its object up in the registry, as descriptions of
// fonts and windows do.
class LookingUpObject : public VorpaObject {
public:
    LookingUpObject() : VorpaObject("LookingUp", "describer", false) {}
    std::ostream& DescribeTo(std::ostream& os, Indenter indent) const override
    {
        // Looks itself up by id while the stream statement is still being built, so the registry
        // must answer lookups in the middle of a log statement.
        return os << indent << GetFullNameById(GetVorpaId()) << std::endl;
    }
    using VorpaObject::DescribeTo;
};

} // namespace

TEST(VorpaObject, StatementsMayLookObjectsUpWhileOthersAreCreated)
{
    LogCapture log;
    LookingUpObject described;
    std::atomic<bool> done{false};
    // Keeps creating objects that log while this thread streams descriptions that look up the
    // registry; the test passes only if both loops finish.
    std::thread creator([&done] {
        while (!done) {
            VorpaObject object("TestClass", "logged", true);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        VorpaInfo() << described;
        VorpaInfo() << GetFullNameById(described.GetVorpaId()) << std::endl;
    }
    done = true;
    creator.join();
    EXPECT_NE(log.Text().find(described.FullName()), std::string::npos);
}

TEST(VorpaObject, RegistryUnderManyThreads)
{
    LogCapture log;
    const unsigned int live = LiveObjectCount();
    const unsigned int total = TotalObjectCount();
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread uses its own name so every name count stays at 1, while the ids still come
        // from one shared sequence.
        threads.emplace_back([t] {
            const std::string name = "stress " + std::to_string(t);
            for (int i = 0; i < kRounds; ++i) {
                // Every other object logs, which mixes log writes into the contention.
                auto object = std::make_unique<VorpaObject>("Stress", name, i % 2 == 0);
                const VORPA_ID id = object->GetVorpaId();
                ASSERT_EQ(GetObjectById(id), object.get());
                ASSERT_TRUE(GetValidByAddress(object.get()));
                object->SetShortName(name + " renamed");
                ASSERT_EQ(GetShortNameById(id), name + " renamed");
                ASSERT_EQ(GetNameCount(name + " renamed"), 1u);
                ASSERT_EQ(GetFirstObjectByName(name + " renamed"), object.get());
                object.reset();
                ASSERT_FALSE(GetValidById(id));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(LiveObjectCount(), live);
    // Every object was destroyed, so the live count returns to its start while the total rises by
    // threads times rounds.
    EXPECT_EQ(TotalObjectCount(), total + kThreads * kRounds);
}
