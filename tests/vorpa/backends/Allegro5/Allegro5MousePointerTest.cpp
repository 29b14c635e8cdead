// Mouse pointers of an Allegro 5 window under Xvfb: the system cursors, a
// cursor made from an image, refused selections, moving the X pointer, and
// hiding and showing it.

#include "Allegro5WindowSupport.hpp"
#include "ScratchFolder.hpp"
#include "TimeScale.hpp"
#include "VorpaTest.hpp"
#include "XSession.hpp"

#include "Vorpa/backends/Allegro5/Allegro5Image.hpp"
#include "Vorpa/backends/Allegro5/Allegro5MousePointer.hpp"
#include "Vorpa/backends/Allegro5/Allegro5WindowManager.hpp"

#include <gtest/gtest.h>

#include <allegro5/allegro_x.h>

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Reaches what the manager keeps, to see which pointer it shows.
class ProbedPointers : public Allegro5MousePointerManager {
public:
    using Allegro5MousePointerManager::Allegro5MousePointerManager;
    using Allegro5MousePointerManager::SelectMousePointerDirect;

    // Current gives the slot the manager shows, so the tests compare it by address against
    // SystemSlot or CustomSlot rather than against a pointer value.
    MousePointer** Current() const { return current_pointer; }
    MousePointer** SystemSlot(MOUSE_POINTER_TYPE type) { return &system_pointer_set[type]; }
    MousePointer** CustomSlot(MOUSE_POINTER_TYPE type) { return &custom_pointer_set[type]; }
    // Owners counts the entries in mouse_owners; the tests expect exactly one right after
    // construction and after a refused acquire.
    std::size_t Owners() const { return mouse_owners.size(); }
};

class Allegro5MousePointerTest : public ::testing::Test {
protected:
    // The order matters: first a started system with the mouse installed, then the window manager,
    // then a 200 x 150 windowed context, and last the probed pointer manager built on that window.
    void SetUp() override
    {
        sys = a5test::StartedGraphics();
        ASSERT_TRUE(sys->InstallMouse());
        manager = std::make_unique<Allegro5WindowManager>(sys, "A5WindowManager");
        // The dynamic_cast gives null when CreateWindow returns nothing or another kind of
        // context, and the ASSERT_NE below catches either case.
        window = dynamic_cast<Allegro5GraphicsContext*>(manager->CreateWindow("pointers", 200, 150, VORPA_WINDOWED));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->Valid());
        pointers = std::make_unique<ProbedPointers>(window);
    }

    // The pointer manager is released before the window manager that made its window, and then the
    // main thread's queue is cleared of anything left behind.
    void TearDown() override
    {
        pointers.reset();
        manager.reset();
        sys->GetSystemQueue()->Clear(MAIN_THREAD);
    }

    vorpatest::InScratchFolder folder{vorpatest::TemporaryPath("vorpa-a5-pointers")};
    Allegro5System* sys = nullptr;
    std::unique_ptr<Allegro5WindowManager> manager;
    Allegro5GraphicsContext* window = nullptr;
    std::unique_ptr<ProbedPointers> pointers;
};

TEST_F(Allegro5MousePointerTest, EveryTypeShowsItsSystemCursor)
{
    struct Row {
        MOUSE_POINTER_TYPE type;
        ALLEGRO_SYSTEM_MOUSE_CURSOR cursor;
    };
    // Several types share one cursor: GRAB and GRABBED both map to MOVE, and NW and SE both map to
    // RESIZE_NW.
    const Row table[] = {
        {POINTER_NORMAL, ALLEGRO_SYSTEM_MOUSE_CURSOR_DEFAULT},
        {POINTER_ARROW, ALLEGRO_SYSTEM_MOUSE_CURSOR_ARROW},
        {POINTER_BUSY, ALLEGRO_SYSTEM_MOUSE_CURSOR_BUSY},
        {POINTER_QUESTION, ALLEGRO_SYSTEM_MOUSE_CURSOR_QUESTION},
        {POINTER_EDIT, ALLEGRO_SYSTEM_MOUSE_CURSOR_EDIT},
        {POINTER_GRAB, ALLEGRO_SYSTEM_MOUSE_CURSOR_MOVE},
        {POINTER_GRABBED, ALLEGRO_SYSTEM_MOUSE_CURSOR_MOVE},
        {POINTER_NW, ALLEGRO_SYSTEM_MOUSE_CURSOR_RESIZE_NW},
        {POINTER_SE, ALLEGRO_SYSTEM_MOUSE_CURSOR_RESIZE_NW},
        {POINTER_NS, ALLEGRO_SYSTEM_MOUSE_CURSOR_RESIZE_N},
        {POINTER_NESW, ALLEGRO_SYSTEM_MOUSE_CURSOR_RESIZE_NE},
        {POINTER_EW, ALLEGRO_SYSTEM_MOUSE_CURSOR_RESIZE_E},
    };
    // Only the address of caller matters, as the owner's key; one address is reused for every row,
    // and each acquire must leave the row's system slot shown.
    int caller = 0;
    for (const Row& row : table) {
        // SCOPED_TRACE labels any failure in this iteration with the pointer type's name.
        SCOPED_TRACE(pointer_names[row.type]);
        EXPECT_EQ(SystemCursorFor(row.type), row.cursor);
        EXPECT_TRUE(pointers->AcquireMousePointer(&caller, row.type, true));
        EXPECT_EQ(pointers->Current(), pointers->SystemSlot(row.type));
    }
}

// The manager is the bottom owner of a new window's default cursor.
TEST_F(Allegro5MousePointerTest, NewManagerShowsTheDefaultCursor)
{
    EXPECT_EQ(pointers->Current(), pointers->SystemSlot(POINTER_NORMAL));
    EXPECT_EQ(pointers->Owners(), 1u);
    int caller = 0;
    // The window's own AcquireMousePointer is exercised alongside the probed manager, and is
    // released with the same caller address.
    ASSERT_TRUE(window->AcquireMousePointer(&caller, POINTER_BUSY, true));
    window->ReleaseMousePointer(&caller);
}

// A custom pointer has no system cursor, and the count of types is no type:
// selecting either as a system pointer is refused and the shown one stays.
TEST_F(Allegro5MousePointerTest, TypesWithoutSystemCursorAreRefused)
{
    // Both types map to ALLEGRO_SYSTEM_MOUSE_CURSOR_NONE, and the refusals below rest on that
    // value.
    EXPECT_EQ(SystemCursorFor(POINTER_CUSTOM), ALLEGRO_SYSTEM_MOUSE_CURSOR_NONE);
    EXPECT_EQ(SystemCursorFor(NUM_POINTERS), ALLEGRO_SYSTEM_MOUSE_CURSOR_NONE);
    EXPECT_FALSE(pointers->SelectSystemMousePointer(POINTER_CUSTOM));
    EXPECT_FALSE(pointers->SelectSystemMousePointer(NUM_POINTERS));
    int caller = 0;
    // The true argument asks for a system pointer, so POINTER_CUSTOM is refused and the owner
    // count stays at one.
    EXPECT_FALSE(pointers->AcquireMousePointer(&caller, POINTER_CUSTOM, true));
    EXPECT_EQ(pointers->Current(), pointers->SystemSlot(POINTER_NORMAL));
    EXPECT_EQ(pointers->Owners(), 1u);
}

TEST_F(Allegro5MousePointerTest, ImageCursorIsMadeAndShown)
{
    VorpaImage* image = window->CreateImage(16, 16, MEMORY_IMAGE, "cursor");
    ASSERT_NE(image, nullptr);
    // The alignment is given as -1, -1, and the checks below expect 8, 8, half of the 16 x 16
    // image.
    ASSERT_TRUE(pointers->SetCustomPointer(MousePointerInfo(POINTER_CUSTOM, image, -1, -1, false)));
    MousePointer* made = *pointers->CustomSlot(POINTER_CUSTOM);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->Valid());
    EXPECT_EQ(made->GetInfo().alignx, 8);
    EXPECT_EQ(made->GetInfo().aligny, 8);
    ASSERT_NE(dynamic_cast<Allegro5MousePointer*>(made)->GetAllegroMousePointer(), nullptr);

    int caller = 0;
    // Passing false selects the custom slot; releasing the caller brings back the normal system
    // slot beneath it.
    ASSERT_TRUE(pointers->AcquireMousePointer(&caller, POINTER_CUSTOM, false));
    EXPECT_EQ(pointers->Current(), pointers->CustomSlot(POINTER_CUSTOM));
    pointers->ReleaseMousePointer(&caller);
    EXPECT_EQ(pointers->Current(), pointers->SystemSlot(POINTER_NORMAL));
}

TEST_F(Allegro5MousePointerTest, PointerWithoutImageHasNoCursor)
{
    // With no image there is nothing to build a cursor from, so the pointer is invalid and holds
    // no Allegro cursor.
    Allegro5MousePointer pointer(MousePointerInfo(POINTER_ARROW, nullptr, 0, 0, false));
    EXPECT_FALSE(pointer.Valid());
    EXPECT_EQ(pointer.GetAllegroMousePointer(), nullptr);
}

// A custom selection of a pointer without a cursor is a programming error;
// in release it is refused and the shown pointer stays.
TEST_F(Allegro5MousePointerTest, SelectingAnInvalidCustomPointerFails)
{
    MousePointer* invalid = new Allegro5MousePointer();
    MousePointer** slot = pointers->CustomSlot(POINTER_ARROW);
    *slot = invalid;
    // kChecksAreFatal picks the branch: where checks abort, the direct selection must die;
    // otherwise it returns false and the normal slot stays current.
    if (vorpatest::kChecksAreFatal) {
        VORPA_EXPECT_FATAL(pointers->SelectMousePointerDirect(slot), "");
    } else {
        EXPECT_FALSE(pointers->SelectMousePointerDirect(slot));
        EXPECT_EQ(pointers->Current(), pointers->SystemSlot(POINTER_NORMAL));
    }
}

// Allegro asks the X server on its own X connection, which it flushes in its
// own time: what the server shows is read until it is as asked, for at most 5 s.
bool ShowsWithinPatience(const std::function<bool()>& shows)
{
    // The deadline is 5 s passed through vorpatest::Scaled, and the check is polled every 10 ms,
    // so about 500 polls at the unscaled time.
    const auto until = std::chrono::steady_clock::now() + vorpatest::Scaled(std::chrono::seconds(5));
    // shows() is checked before any sleep, so a state that already holds returns true at once.
    while (!shows()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST_F(Allegro5MousePointerTest, SetMousePositionMovesTheXPointer)
{
    // The test uses its own X connection, opened from the DISPLAY environment variable, to ask the
    // server directly; it is closed at the end.
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const Window xwindow = al_get_x_window_id(window->AllegroDisplay());
    window->SetMousePosition(10, 20);
    int win_x = -1, win_y = -1;
    // The returned bool is not used: the expectations below test the last coordinates the lambda
    // stored.
    ShowsWithinPatience([&] {
        Window root = 0, child = 0;
        int root_x = 0, root_y = 0;
        unsigned int mask = 0;
        // XQueryPointer writes the pointer's position relative to xwindow into win_x and win_y.
        XQueryPointer(x, xwindow, &root, &child, &root_x, &root_y, &win_x, &win_y, &mask);
        return win_x == 10 && win_y == 20;
    });
    EXPECT_EQ(win_x, 10);
    EXPECT_EQ(win_y, 20);
    XCloseDisplay(x);
}

bool PointerShowsWithin(x11test::XSession& x, bool shows)
{
    // The result is true once PointerShows reports the wanted state, or false after the scaled 5
    // s.
    return ShowsWithinPatience([&] { return x.PointerShows() == shows; });
}

TEST_F(Allegro5MousePointerTest, HiddenPointerShowsNothingOverTheWindow)
{
    x11test::XSession x;
    ASSERT_TRUE(x.Ready());
    x.UseWindow(al_get_x_window_id(window->AllegroDisplay()));
    // The point 60, 40 lies inside the 200 x 150 window, so the cursor read back is the window's
    // cursor.
    x.MoveTo(60, 40);
    // This is an ASSERT so that a pointer never shown in the first place cannot make the hidden
    // check pass.
    ASSERT_TRUE(PointerShowsWithin(x, true));
    window->HideMouse();
    EXPECT_TRUE(PointerShowsWithin(x, false));
    window->ShowMouse();
    EXPECT_TRUE(PointerShowsWithin(x, true));
}

} // namespace
