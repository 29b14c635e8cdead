#ifndef VORPA_TESTS_WINDOWCONTRACT_HPP
#define VORPA_TESTS_WINDOWCONTRACT_HPP

// What every window and window manager must do, whichever backend makes
// them: the stack of drawing targets, freeing a target that is stacked, the
// life of the default font, the order of closing, and focus changes that
// arrive after their window is gone. A backend instantiates the suite in one
// source of its test program with a struct like this:
//
//   struct Backend {
//       // A manager ready to make windows; the suite deletes it at the end
//       // of each test.
//       static std::unique_ptr<VorpaWindowManager> MakeManager();
//       // A font file the backend's windows can load.
//       static const char* FontFile();
//       // A focus change as the backend's thread reports it.
//       static void SwitchIn(VorpaWindowManager& manager, VorpaGraphicsContext* window);
//       static void SwitchOut(VorpaWindowManager& manager, VorpaGraphicsContext* window);
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Backend, WindowContract, Backend);

#include "VorpaTest.hpp"

#include "Vorpa/GraphicsContext.hpp"
#include "Vorpa/ObjectRegistry.hpp"
#include "Vorpa/WindowManager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

template <typename Backend>
class WindowContract : public testing::Test {
protected:
    void SetUp() override
    {
        manager = Backend::MakeManager();
        window = manager->CreateWindow("window", 64, 48, VORPA_WINDOWED);
        ASSERT_NE(window, nullptr);
        back = window->GetBackBuffer();
    }

    void TearDown() override { manager.reset(); }

    static int Id(const VorpaGraphicsContext* w) { return static_cast<int>(w->GetVorpaId()); }

    VorpaImage* Image(const std::string& name) { return window->CreateImage(8, 8, MEMORY_IMAGE, name); }

    vorpatest::LogCapture log;
    std::unique_ptr<VorpaWindowManager> manager;
    VorpaGraphicsContext* window = nullptr;
    VorpaImage* back = nullptr;
};

TYPED_TEST_SUITE_P(WindowContract);

TYPED_TEST_P(WindowContract, DrawingTargetsStackAndUnwindToTheBackBuffer)
{
    VorpaGraphicsContext& win = *this->window;
    VorpaImage* a = this->Image("a");
    VorpaImage* b = this->Image("b");
    EXPECT_EQ(win.GetDrawingTarget(), this->back);
    win.PopDrawingTarget();
    EXPECT_EQ(win.GetDrawingTarget(), this->back);

    win.PushDrawingTarget(a);
    win.PushDrawingTarget(b);
    EXPECT_EQ(win.GetDrawingTarget(), b);
    win.PopDrawingTarget();
    EXPECT_EQ(win.GetDrawingTarget(), a);
    win.PopDrawingTarget();
    EXPECT_EQ(win.GetDrawingTarget(), this->back);
    {
        DrawingTargeter targeter(&win, b);
        EXPECT_EQ(win.GetDrawingTarget(), b);
    }
    EXPECT_EQ(win.GetDrawingTarget(), this->back);
}

// The pop belongs to the freed image's push: it must not bring the freed
// image back, nor undo the push beneath it.
TYPED_TEST_P(WindowContract, AFreedStackedTargetIsNeverMadeCurrentAgain)
{
    VorpaGraphicsContext& win = *this->window;
    VorpaImage* lower = this->Image("lower");
    VorpaImage* middle = this->Image("middle");
    VorpaImage* upper = this->Image("upper");
    win.PushDrawingTarget(lower);
    win.PushDrawingTarget(middle);
    win.PushDrawingTarget(upper);

    win.FreeImage(upper);
    EXPECT_EQ(win.GetDrawingTarget(), middle);
    win.FreeImage(lower);
    EXPECT_EQ(win.GetDrawingTarget(), middle);
    win.PopDrawingTarget();
    EXPECT_EQ(win.GetDrawingTarget(), middle);
    win.PopDrawingTarget();
    EXPECT_EQ(win.GetDrawingTarget(), this->back);
    win.PopDrawingTarget();
    EXPECT_EQ(win.GetDrawingTarget(), this->back);
}

TYPED_TEST_P(WindowContract, FreeingAnImageRetiresItsSubImagesAsTargets)
{
    VorpaGraphicsContext& win = *this->window;
    VorpaImage* sheet = this->Image("sheet");
    VorpaImage* tile = win.CreateSubImage(sheet, 0, 0, 4, 4, "tile");
    ASSERT_NE(tile, nullptr);
    const VORPA_ID tile_id = tile->GetVorpaId();
    win.PushDrawingTarget(tile);
    win.FreeImage(sheet);
    EXPECT_FALSE(GetValidById(tile_id));
    EXPECT_EQ(win.GetDrawingTarget(), this->back);
    win.PopDrawingTarget();
    EXPECT_EQ(win.GetDrawingTarget(), this->back);
}

// A window is never left holding a freed default font.
TYPED_TEST_P(WindowContract, TheDefaultFontLivesUntilItIsFreed)
{
    VorpaGraphicsContext& win = *this->window;
    VorpaFont* default_font = win.DefaultFont();
    ASSERT_NE(default_font, nullptr);
    EXPECT_TRUE(default_font->Valid());
    VorpaFont* other = win.LoadFont(TypeParam::FontFile(), -12, 0, VIDEO_IMAGE);
    ASSERT_NE(other, nullptr);

    win.FreeFont(default_font);
    EXPECT_EQ(win.DefaultFont(), nullptr);
    EXPECT_TRUE(other->Valid());
    win.FreeAllFonts();
    EXPECT_EQ(win.DefaultFont(), nullptr);

    VorpaGraphicsContext* second = this->manager->CreateWindow("second", 64, 48, VORPA_WINDOWED);
    ASSERT_NE(second->DefaultFont(), nullptr);
    second->Destroy();
    EXPECT_EQ(second->DefaultFont(), nullptr);
    EXPECT_FALSE(second->Valid());
}

TYPED_TEST_P(WindowContract, WindowsCloseInAscendingIdOrder)
{
    std::vector<std::string> names{this->window->FullName()};
    for (const char* name : {"two", "three", "four"}) {
        names.push_back(this->manager->CreateWindow(name, 64, 48, VORPA_WINDOWED)->FullName());
    }
    this->manager->DestroyWindow(TestFixture::Id(this->manager->GetActiveWindow()));
    names.pop_back();
    this->log.Clear();

    this->manager->CloseWindows();
    std::vector<std::string> expected;
    for (const std::string& name : names) {
        expected.push_back("VorpaWindowManager::CloseWindows - About to close window " + name + ".");
        expected.push_back("VorpaWindowManager::DestroyWindow - destroying " + name);
    }
    std::vector<std::string> closing;
    for (const std::string& line : vorpatest::LinesOf(this->log.Text())) {
        if (line.rfind("VorpaWindowManager::", 0) == 0) {
            closing.push_back(line);
        }
    }
    EXPECT_EQ(closing, expected);
    EXPECT_EQ(this->manager->WindowCount(), 0);
    EXPECT_EQ(this->manager->GetActiveWindow(), nullptr);
}

// The backend's thread may report a focus change for a window that the
// owning thread has already destroyed: the freed window must not be read.
TYPED_TEST_P(WindowContract, LateFocusChangesOfADestroyedWindowAreDropped)
{
    VorpaWindowManager& windows = *this->manager;
    VorpaGraphicsContext* kept = this->window;
    VorpaGraphicsContext* gone = windows.CreateWindow("gone", 64, 48, VORPA_WINDOWED);
    windows.DestroyWindow(TestFixture::Id(gone));

    TypeParam::SwitchIn(windows, gone);
    EXPECT_EQ(windows.GetActiveWindow(), nullptr);
    TypeParam::SwitchIn(windows, kept);
    TypeParam::SwitchOut(windows, gone);
    EXPECT_EQ(windows.GetActiveWindow(), kept);
}

REGISTER_TYPED_TEST_SUITE_P(WindowContract, DrawingTargetsStackAndUnwindToTheBackBuffer,
                            AFreedStackedTargetIsNeverMadeCurrentAgain, FreeingAnImageRetiresItsSubImagesAsTargets,
                            TheDefaultFontLivesUntilItIsFreed, WindowsCloseInAscendingIdOrder,
                            LateFocusChangesOfADestroyedWindowAreDropped);

#endif // VORPA_TESTS_WINDOWCONTRACT_HPP
