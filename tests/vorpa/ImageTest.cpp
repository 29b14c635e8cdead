/*
 * Tests an image's size and type state, its clipping-rectangle stack, the Clipper scope guard, and
 * how parent images own and release sub-images. TestImage records each clipping call as a string
 * in clip_calls. LogCapture gathers the log so tests can see which images were created or deleted.
 * LooseImage is a bare backend whose overrides do nothing; it registers a stack-owned child, so
 * destroying the parent shows the child's back pointer being cleared. The argument-check tests run
 * only when failed checks abort, and the release-mode test only when they do not.
 */
#include "Vorpa/Image.hpp"

#include "TestGraphics.hpp"
#include "VorpaTest.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using vorpatest::LogCapture;
using vorpatest::TestImage;

namespace {

using Calls = std::vector<std::string>;

// A backend image that leaves its registered sub-images alive when it dies.
class LooseImage : public VorpaImage {
public:
    explicit LooseImage(std::string name) : VorpaImage("LooseImage", std::move(name)) {}

    // Makes the protected AddChild callable from the test, so a child owned elsewhere can be
    // registered.
    void Adopt(VorpaImage* child) { AddChild(child); }

    // Every backend hook fails or returns nothing, because only the parent bookkeeping in the base
    // class is exercised.
    VorpaImage* Clone(VorpaGraphicsContext* /*parent_window*/, std::string /*iname*/) override { return nullptr; }
    VorpaImage* CreateSubBitmap(int /*x*/, int /*y*/, int /*width*/, int /*height*/, std::string /*iname*/) override
    {
        return nullptr;
    }
    bool Allocate(int /*width*/, int /*height*/, IMAGE_TYPE /*type*/) override { return false; }
    bool Load(std::string /*file*/, IMAGE_TYPE /*type*/) override { return false; }
    bool Save(std::string /*filepath*/, std::string /*extension*/) override { return false; }
    bool Valid() override { return false; }
    void Free() override {}
    VorpaColor GetPixel(int /*x*/, int /*y*/) override { return VorpaColor(); }

protected:
    // Clipping hooks are no-ops, so a LooseImage records no clipping calls.
    void SetClippingRectangle(Rectangle /*r*/) override {}
    void ResetClippingRectangle() override {}
};

} // namespace

// Allocating 4 by 3 gives an area of 4 * 3 = 12 and switches the type from the memory default to
// the one requested.
TEST(VorpaImage, FreshImageIsEmpty)
{
    LogCapture log;
    TestImage image("fresh");
    EXPECT_EQ(image.Area(), 0);
    EXPECT_EQ(image.ImageType(), MEMORY_IMAGE);
    EXPECT_EQ(image.ParentContext(), nullptr);
    EXPECT_EQ(image.Parent(), nullptr);
    EXPECT_NE(log.Text().find("Creating TestImage object 'fresh'"), std::string::npos);
    image.Allocate(4, 3, VIDEO_IMAGE);
    EXPECT_EQ(image.Area(), 12);
    EXPECT_EQ(image.ImageType(), VIDEO_IMAGE);
}

TEST(VorpaImage, PopOnAnEmptyStackDoesNothing)
{
    LogCapture log;
    TestImage image("unclipped");
    // An empty stack records nothing on pop, not even a reset.
    image.PopClippingRectangle();
    EXPECT_TRUE(image.clip_calls.empty());
}

// Each push applies its rectangle, and BADRECTANGLE is recorded as -1,-1,-1,-1. Each pop reapplies
// the rectangle left on top. The pop that empties the stack resets, and the fourth pop finds it
// empty and adds nothing, so six calls are expected.
TEST(VorpaImage, ClipStackReappliesTheOneBefore)
{
    LogCapture log;
    TestImage image("clipped", 100, 100);
    image.PushClippingRectangle(Rectangle(0, 0, 50, 50));
    image.PushClippingRectangle(Rectangle(10, 10, 5, 5));
    image.PushClippingRectangle(BADRECTANGLE);
    image.PopClippingRectangle();
    image.PopClippingRectangle();
    image.PopClippingRectangle();
    image.PopClippingRectangle();
    EXPECT_EQ(image.clip_calls, (Calls{"set 0,0,50,50", "set 10,10,5,5", "set -1,-1,-1,-1", "set 10,10,5,5",
                                       "set 0,0,50,50", "reset"}));
}

// Leaving the inner scope reapplies the outer rectangle. Leaving the outer scope resets, which
// makes four calls in all.
TEST(Clipper, NestedClippersRestoreInTurn)
{
    LogCapture log;
    TestImage image("guarded", 100, 100);
    {
        Clipper outer(&image, Rectangle(0, 0, 50, 50));
        {
            Clipper inner(&image, Rectangle(5, 5, 10, 10));
        }
        EXPECT_EQ(image.clip_calls, (Calls{"set 0,0,50,50", "set 5,5,10,10", "set 0,0,50,50"}));
    }
    EXPECT_EQ(image.clip_calls.back(), "reset");
    EXPECT_EQ(image.clip_calls.size(), 4u);
}

TEST(VorpaImage, FreeingAParentDeletesItsChildren)
{
    LogCapture log;
    TestImage parent("parent", 64, 64);
    VorpaImage* first = CreateSubImage(&parent, 0, 0, 8, 8, "first");
    VorpaImage* second = CreateSubImage(&parent, 8, 0, 8, 8, "second");
    EXPECT_EQ(first->Parent(), &parent);
    EXPECT_EQ(second->W(), 8);
    EXPECT_EQ(parent.ChildCount(), 2u);
    // Clearing the log drops the creation messages, so the names found afterwards come from the
    // deletions.
    log.Clear();
    parent.Free();
    EXPECT_EQ(parent.ChildCount(), 0u);
    EXPECT_NE(log.Text().find("first"), std::string::npos);
    EXPECT_NE(log.Text().find("second"), std::string::npos);
}

TEST(VorpaImage, DestroyingAParentDeletesItsChildren)
{
    LogCapture log;
    auto parent = std::make_unique<TestImage>("parent", 64, 64);
    // The returned pointer is not kept because the parent owns the sub-image and deletes it when
    // it is destroyed.
    CreateSubImage(parent.get(), 0, 0, 8, 8, "first");
    log.Clear();
    parent.reset();
    EXPECT_NE(log.Text().find("first"), std::string::npos);
}

// The child is destroyed after its parent: it must not reach back into it.
TEST(VorpaImage, AChildOutlivingItsParentForgetsIt)
{
    // The child lives on the stack and is destroyed after the parent at the end of the test. Its
    // Parent must already be null by then.
    LogCapture log;
    TestImage child("child", 2, 2);
    auto parent = std::make_unique<LooseImage>("parent");
    parent->Adopt(&child);
    ASSERT_EQ(child.Parent(), parent.get());
    parent.reset();
    EXPECT_EQ(child.Parent(), nullptr);
}

TEST(VorpaImage, DestroyedChildLeavesItsParentsSet)
{
    LogCapture log;
    TestImage parent("parent", 64, 64);
    VorpaImage* child = CreateSubImage(&parent, 0, 0, 8, 8, "child");
    VorpaImage* sibling = CreateSubImage(&parent, 0, 8, 8, 8, "sibling");
    // Deleting a child directly removes it from its parent's set, so only the sibling remains to
    // be freed.
    delete child;
    EXPECT_EQ(parent.ChildCount(), 1u);
    EXPECT_TRUE(parent.HasChild(sibling));
    parent.FreeChild(sibling);
    EXPECT_EQ(parent.ChildCount(), 0u);
}

TEST(VorpaImage, FreeChildLeavesStrangersAlone)
{
    LogCapture log;
    TestImage parent("parent", 64, 64);
    TestImage other("other", 64, 64);
    TestImage stranger("stranger", 1, 1);
    VorpaImage* others_child = CreateSubImage(&other, 0, 0, 2, 2, "others_child");
    // FreeChild ignores images outside this parent's set, including another parent's child and
    // null. The child of the other image is still readable afterwards.
    parent.FreeChild(&stranger);
    parent.FreeChild(others_child);
    parent.FreeChild(nullptr);
    EXPECT_TRUE(other.HasChild(others_child));
    EXPECT_EQ(others_child->W(), 2);
}

TEST(VorpaImage, UnregisteredSubImageMayBeDestroyed)
{
    LogCapture log;
    TestImage parent("parent", 64, 64);
    // With registration off, CreateSubImage still sets the parent but does not add the child to
    // the set. The caller owns it, and deleting it leaves the count at zero.
    parent.register_children = false;
    std::unique_ptr<VorpaImage> sub(CreateSubImage(&parent, 0, 0, 4, 4, "loose"));
    EXPECT_EQ(sub->Parent(), &parent);
    EXPECT_EQ(parent.ChildCount(), 0u);
    sub.reset();
    EXPECT_EQ(parent.ChildCount(), 0u);
}

TEST(VorpaImage, AdoptAndDisown)
{
    LogCapture log;
    TestImage parent("parent", 64, 64);
    auto child = std::make_unique<TestImage>("adopted", 2, 2);
    // Adopt records the parent and the membership. Disown removes only the membership, and the
    // unique_ptr still owns the child.
    parent.Adopt(child.get());
    EXPECT_EQ(child->Parent(), &parent);
    EXPECT_TRUE(parent.HasChild(child.get()));
    parent.Disown(child.get());
    EXPECT_FALSE(parent.HasChild(child.get()));
}

TEST(VorpaImage, CloneForwardsToTheImage)
{
    LogCapture log;
    TestImage image("original", 5, 6);
    // Clone with a null context forwards to the image's own Clone. The copy keeps the 5 by 6 size
    // (area 30), takes the new name, and belongs to the caller.
    std::unique_ptr<VorpaImage> copy(Clone(nullptr, &image, "copy"));
    EXPECT_EQ(copy->Area(), 30);
    EXPECT_STREQ(copy->ShortName(), "copy");
}

TEST(VorpaImage, ChecksItsArguments)
{
    // The expected messages are regular expressions, which is why the parentheses are escaped.
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    VORPA_EXPECT_FATAL({ TestImage image("parent"); image.Adopt(nullptr); }, "Assertion failed : child ");
    VORPA_EXPECT_FATAL({
        TestImage image("parent");
        TestImage stranger("stranger");
        image.Disown(&stranger);
    }, "Assertion failed : it != children.end\\(\\)");
    VORPA_EXPECT_FATAL(Clipper(nullptr, Rectangle(0, 0, 1, 1)), "Assertion failed : image ");
}

TEST(VorpaImage, ReleaseDisownOfAStrangerChangesNothing)
{
    // When checks do not abort, disowning an image that is not a child leaves the set unchanged.
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    LogCapture log;
    TestImage image("parent", 8, 8);
    VorpaImage* child = CreateSubImage(&image, 0, 0, 1, 1, "child");
    TestImage stranger("stranger");
    image.Disown(&stranger);
    EXPECT_TRUE(image.HasChild(child));
    EXPECT_EQ(image.ChildCount(), 1u);
}
