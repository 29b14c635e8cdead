// The resource library: extension tables, deducing a type from an extension,
// resources by id and the process's fresh ids.

#include "Vorpa/ResourceLibrary.hpp"

#include "TestSystem.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

using vorpatest::TestResourceLibrary;
using Extensions = std::set<std::string>;

namespace {

// A resource that notes when it is destroyed.
class TestResource : public ResourceBase {
public:
    // Sets the inherited rid directly; a ResourceBase built plainly reports BADRESOURCEID, as the
    // last test shows.
    TestResource(RESOURCE_TYPE type, RESOURCEID id, bool* destroyed) : ResourceBase(type), gone(destroyed)
    {
        rid = id;
    }
    // Reports its destruction through the caller's flag so tests can see when the last shared
    // owner let go; a null flag means nobody is watching.
    ~TestResource() override
    {
        if (gone != nullptr) {
            *gone = true;
        }
    }

    // Never called here; the three overrides only make the class concrete.
    bool LoadFromFile(const FilePath&) override { return false; }
    bool LoadFromMemory(const MemFile&) override { return false; }
    bool Loaded() const override { return false; }

private:
    bool* gone;
};

// Every test resource is RT_IMAGE; lookup by id does not involve the type.
SHAREDOBJECT<ResourceBase> NewResource(RESOURCEID id, bool* destroyed = nullptr)
{
    return HeapObject<ResourceBase>(new TestResource(RT_IMAGE, id, destroyed));
}

// A backend's library: its lists are its own, not the base's table.
class ListedLibrary : public ResourceLibrary {
public:
    // Overrides the lookup, so DeduceResourceType must ask GetSupportedTypes instead of reading
    // the base table; "bmp" is listed for both images and fonts to show which type wins.
    Extensions GetSupportedTypes(RESOURCE_TYPE rt) const override
    {
        static const std::map<RESOURCE_TYPE, Extensions> lists = {
            {RT_IMAGE, {"bmp", "png", "jpg", "jpeg", "tga"}},
            {RT_FONT, {"ttf", "bmp"}},
            {RT_AUDIO, {"ogg", "wav"}},
            {RT_VIDEO, {"ogv"}},
            {RT_ARCHIVE, {"zip", "7z"}},
            {RT_BINFILE, {"dat", "bin"}},
            {RT_TEXTFILE, {"txt", "cfg", "ini"}},
        };
        const auto found = lists.find(rt);
        // An unlisted type gives an empty set, not an error.
        return found == lists.end() ? Extensions() : found->second;
    }
};

} // namespace

// Nothing else in this program asks for ids.
TEST(NextRid, CountsFromZero)
{
    EXPECT_EQ(NextRid(), 0u);
    EXPECT_EQ(NextRid(), 1u);
    EXPECT_EQ(NextRid(), 2u);
}

TEST(ResourceLibrary, SupportedTypesComeFromTheTable)
{
    TestResourceLibrary library;
    // A type with nothing set gives an empty set, and so does NUM_RT_TYPES used as a type.
    EXPECT_TRUE(library.GetSupportedTypes(RT_IMAGE).empty());
    library.SetSupportedTypes(RT_IMAGE, {"png", "bmp"});
    // The set's order is sorted, so the order given to SetSupportedTypes does not matter.
    EXPECT_EQ(library.GetSupportedTypes(RT_IMAGE), (Extensions{"bmp", "png"}));
    EXPECT_TRUE(library.GetSupportedTypes(RT_FONT).empty());
    EXPECT_TRUE(library.GetSupportedTypes(NUM_RT_TYPES).empty());
}

TEST(ResourceLibrary, DeduceResourceTypeTakesTheFirstTypeThatListsTheExtension)
{
    TestResourceLibrary table;
    // RT_UNKNOWN and NUM_RT_TYPES get lists too, yet "odd" and "beyond" deduce to RT_UNKNOWN, so
    // those two are not searched. "bmp" under images and fonts gives RT_IMAGE: types are searched
    // in order and the first match wins. Matching is case-sensitive and takes the extension
    // without its dot.
    table.SetSupportedTypes(RT_UNKNOWN, {"odd"});
    table.SetSupportedTypes(RT_IMAGE, {"png", "bmp"});
    table.SetSupportedTypes(RT_FONT, {"ttf", "bmp"});
    table.SetSupportedTypes(RT_TEXTFILE, {"txt"});
    table.SetSupportedTypes(NUM_RT_TYPES, {"beyond"});
    const ListedLibrary listed;
    const struct {
        const ResourceLibrary& library;
        const char* ext;
        RESOURCE_TYPE type;
    } cases[] = {
        {table, "png", RT_IMAGE},
        {table, "bmp", RT_IMAGE},
        {table, "ttf", RT_FONT},
        {table, "txt", RT_TEXTFILE},
        {table, "PNG", RT_UNKNOWN},
        {table, ".png", RT_UNKNOWN},
        {table, "", RT_UNKNOWN},
        {table, "odd", RT_UNKNOWN},
        {table, "beyond", RT_UNKNOWN},
        {table, "zip", RT_UNKNOWN},
        // A backend's own lists are the ones asked.
        {listed, "zip", RT_ARCHIVE},
        {listed, "7z", RT_ARCHIVE},
        {listed, "bmp", RT_IMAGE},
        {listed, "ogv", RT_VIDEO},
        {listed, "ini", RT_TEXTFILE},
        {listed, "Zip", RT_UNKNOWN},
        {listed, "gz", RT_UNKNOWN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.library.DeduceResourceType(c.ext), c.type) << c.ext;
    }
}

TEST(ResourceLibrary, ResourcesAreFoundByTheirId)
{
    TestResourceLibrary library;
    const SHAREDOBJECT<ResourceBase> stored = NewResource(7);
    library.Store(stored);
    // The stored object itself comes back; an unknown id and BADRESOURCEID give an empty pointer.
    EXPECT_EQ(library.GetResource(7).get(), stored.get());
    EXPECT_FALSE(library.GetResource(8));
    EXPECT_FALSE(library.GetResource(BADRESOURCEID));
    EXPECT_EQ(library.Count(), 1u);
}

TEST(ResourceLibrary, FreeingDropsOnlyTheLibrarysShares)
{
    bool kept_gone = false;
    bool dropped_gone = false;
    TestResourceLibrary library;
    SHAREDOBJECT<ResourceBase> kept = NewResource(1, &kept_gone);
    library.Store(kept);
    library.Store(NewResource(2, &dropped_gone));
    // Only the library's shares go: the resource only it held is destroyed at once, while the one
    // the test still holds keeps its id until the test resets its pointer.
    library.FreeResources();
    EXPECT_TRUE(dropped_gone);
    EXPECT_FALSE(kept_gone);
    EXPECT_FALSE(library.GetResource(1));
    EXPECT_EQ(kept->RID(), 1u);
    kept.reset();
    EXPECT_TRUE(kept_gone);
}

TEST(ResourceLibrary, DestroyingTheLibraryFreesItsResources)
{
    bool gone = false;
    {
        // Leaving the scope destroys the library, which must release what it stored.
        auto library = std::make_unique<TestResourceLibrary>();
        library->Store(NewResource(3, &gone));
        EXPECT_FALSE(gone);
    }
    EXPECT_TRUE(gone);
}

TEST(ResourceBase, KnowsItsTypeAndHasNoIdOfItsOwn)
{
    class Plain : public ResourceBase {
    public:
        Plain() : ResourceBase(RT_FONT) {}
        bool LoadFromFile(const FilePath&) override { return false; }
        bool LoadFromMemory(const MemFile&) override { return false; }
        bool Loaded() const override { return false; }
    };
    const Plain plain;
    EXPECT_EQ(plain.RType(), RT_FONT);
    EXPECT_EQ(plain.RID(), BADRESOURCEID);
}
