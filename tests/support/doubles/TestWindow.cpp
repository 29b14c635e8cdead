/*
 * Test doubles for a window, its mouse pointers and a window manager, none of which need a
 * display. Each drawing, blending and target call on TestWindow formats its arguments as text
 * through the helpers below and appends a RecordedCall to calls, so tests can compare call
 * sequences. Create builds the back buffer, the window mutex, the default font and the pointer
 * manager, and Destroy tears them down. Destroy also runs from Create and from the destructor.
 * TestMousePointerManager records show, hide, move and selection requests rather than acting on
 * them. TestWindowManager hands out TestWindows and records focus requests.
 */
#include "TestWindow.hpp"

#include "Vorpa/StringWork.hpp"

#include <initializer_list>
#include <utility>

namespace vorpatest {

namespace {

// %g drops trailing zeros, so 2.5 gives "2.5f" and 3.0 gives "3f". The suffix is what tells a
// float overload's record apart from an int one.
std::string F(float v)
{
    return StringPrintF("%gf", static_cast<double>(v));
}

std::string I(int v)
{
    return StringPrintF("%d", v);
}

// A null object is recorded as "-" so that a call with a null image or font still yields a
// readable record.
std::string NameOf(const VorpaObject* object)
{
    return object != nullptr ? object->ShortName() : "-";
}

// The rectangle stays bracketed inside a joined list, so x=1, y=2, w=3, h=4 gives
// "Draw(img,[1,2,3,4],5f,6f,0)" and its inner commas stay distinguishable.
std::string RectArgs(const Rectangle& r)
{
    return StringPrintF("[%d,%d,%d,%d]", r.X(), r.Y(), r.W(), r.H());
}

// A comma goes in only once joined is non-empty. An empty list gives "", {"1","2"} gives "1,2",
// and a leading empty part leaves no comma before the next part.
std::string Join(std::initializer_list<std::string> parts)
{
    std::string joined;
    for (const std::string& part : parts) {
        if (!joined.empty()) {
            joined += ",";
        }
        joined += part;
    }
    return joined;
}

} // namespace

// ------------------------------------------------------------ mouse pointers

std::atomic<int> TestMousePointer::live{0};

// live counts every constructed pointer, refused ones included, and the destructor takes it back
// down. Live() is therefore the number of pointers not yet deleted. With refuse set, Create never
// runs, made stays false and Valid() reports false.
TestMousePointer::TestMousePointer(MousePointerInfo info, bool refuse)
{
    ++live;
    if (!refuse) {
        TestMousePointer::Create(info);
    }
}

TestMousePointer::~TestMousePointer()
{
    --live;
}

// Succeeds only when the info carries an image. On failure mpinfo keeps its earlier value, but
// made turns false.
bool TestMousePointer::Create(MousePointerInfo info)
{
    made = info.image != nullptr;
    if (made) {
        mpinfo = info;
    }
    return made;
}

TestMousePointerManager::TestMousePointerManager(VorpaGraphicsContext* window)
    : MousePointerManager(window)
{
    // This call runs in the body, so any virtual call it makes reaches this class's overrides
    // while refuse_creation and refuse_selection are still false.
    AcquireMousePointer(this, POINTER_NORMAL, true);
}

void TestMousePointerManager::SetMousePosition(int x, int y)
{
    // The request is only recorded as text, so a move to 3,4 becomes "move 3,4".
    requests.push_back(StringPrintF("move %d,%d", x, y));
}

std::vector<const void*> TestMousePointerManager::Owners() const
{
    // Keeps only the first member of each owner pair, in the order of mouse_owners.
    std::vector<const void*> owners;
    for (const OWNER& owner : mouse_owners) {
        owners.push_back(owner.first);
    }
    return owners;
}

MousePointer* TestMousePointerManager::CreateMousePointer(MousePointerInfo info)
{
    // Returning null lets tests drive the base through a failed creation. Otherwise the pointer is
    // valid exactly when info has an image.
    if (refuse_creation) {
        return nullptr;
    }
    return new TestMousePointer(info);
}

bool TestMousePointerManager::SelectMousePointerDirect(MousePointer** slot)
{
    // A rejected selection leaves current_pointer untouched. On success the record combines the
    // system flag with pointer_names indexed by the pointer's type, and the slot becomes current.
    if (refuse_selection || slot == nullptr || *slot == nullptr) {
        return false;
    }
    const MousePointerInfo info = (*slot)->GetInfo();
    shown.push_back(std::string(info.system_pointer_in_use ? "system " : "custom ") +
                    pointer_names[info.pointer_type]);
    current_pointer = slot;
    return true;
}

// -------------------------------------------------------------------- window

TestWindow::TestWindow(std::string objname, int width, int height, int flags)
    : VorpaGraphicsContext("TestWindow", std::move(objname))
{
    // A size of 0 or less skips Create, leaving the window invalid until a later Create call
    // succeeds.
    if (width > 0 && height > 0) {
        TestWindow::Create(width, height, flags);
    }
}

TestWindow::~TestWindow()
{
    // The qualified call runs this class's own cleanup even during destruction.
    TestWindow::Destroy();
}

bool TestWindow::Create(int width, int height, int /*flags*/)
{
    // Destroy runs first, so a second Create frees the previous images, fonts, mutex and pointer
    // manager before making new ones. A rejected size therefore leaves the window destroyed and
    // invalid.
    TestWindow::Destroy();
    if (width <= 0 || height <= 0) {
        return false;
    }
    scrw = width;
    scrh = height;
    // The back buffer must exist before SetDrawingTarget. That call records
    // "SetDrawingTarget(<back buffer name>)", so after Create this record is already in calls
    // unless ClearCalls runs.
    own_backbuffer = std::make_unique<TestImage>("TestWindow::backbuffer", width, height);
    backbuffer = own_backbuffer.get();
    own_window_mutex = std::make_unique<CXX11Mutex>("TestWindow::window_mutex", true);
    own_window_mutex->Create(false, false);
    window_mutex = own_window_mutex.get();
    LoadDefaultFont();
    SetDrawingTarget(backbuffer);
    pointer_manager = std::make_unique<TestMousePointerManager>(this);
    mp_manager = pointer_manager.get();
    valid = true;
    return true;
}

void TestWindow::LoadDefaultFont()
{
    // The previous default font is freed before reloading. When fail_font_loads is set, LoadFont
    // returns null and default_font ends up null.
    FreeFont(default_font);
    default_font = LoadFont(default_font_path, default_font_size, default_font_flags, VIDEO_IMAGE);
}

void TestWindow::Destroy()
{
    // The pointer manager is dropped before the window mutex is reset. valid turns false last.
    // own_backbuffer is kept until the next Create replaces it or the window is destroyed.
    FreeAllImages();
    FreeAllFonts();
    DropPointerManager();
    window_mutex = nullptr;
    own_window_mutex.reset();
    valid = false;
}

void TestWindow::DropPointerManager()
{
    // The base pointer is cleared before the manager is freed, so mp_manager never points at a
    // deleted object.
    mp_manager = nullptr;
    pointer_manager.reset();
}

void TestWindow::Record(std::string name, std::string args, VorpaColor c)
{
    // Calls that take no colour get the default VorpaColor from the declaration.
    calls.push_back(RecordedCall{std::move(name), std::move(args), c});
}

std::vector<std::string> TestWindow::CallTexts() const
{
    // Each text is name(args), for example "PutPixel(3,4)", or "Clear()" for a call with no
    // arguments.
    std::vector<std::string> texts;
    for (const RecordedCall& call : calls) {
        texts.push_back(call.Text());
    }
    return texts;
}

void TestWindow::Clear(VorpaColor c)
{
    Record("Clear", "", c);
}

void TestWindow::PutPixel(int x, int y, VorpaColor c)
{
    Record("PutPixel", Join({I(x), I(y)}), c);
}

void TestWindow::DrawLine(int x1, int y1, int x2, int y2, VorpaColor c)
{
    Record("DrawLine", Join({I(x1), I(y1), I(x2), I(y2)}), c);
}

void TestWindow::DrawRectangle(int x, int y, int w, int h, int thickness, VorpaColor c)
{
    Record("DrawRectangle", Join({I(x), I(y), I(w), I(h), I(thickness)}), c);
}

void TestWindow::DrawFilledRectangle(int x, int y, int w, int h, VorpaColor c)
{
    Record("DrawFilledRectangle", Join({I(x), I(y), I(w), I(h)}), c);
}

void TestWindow::DrawRoundedRectangle(int x, int y, int w, int h, int rx, int ry, VorpaColor c)
{
    Record("DrawRoundedRectangle", Join({I(x), I(y), I(w), I(h), I(rx), I(ry)}), c);
}

void TestWindow::DrawFilledRoundedRectangle(int x, int y, int w, int h, int rx, int ry, VorpaColor c)
{
    Record("DrawFilledRoundedRectangle", Join({I(x), I(y), I(w), I(h), I(rx), I(ry)}), c);
}

void TestWindow::DrawCircle(int cx, int cy, int radius, int thickness, VorpaColor c)
{
    Record("DrawCircle", Join({I(cx), I(cy), I(radius), I(thickness)}), c);
}

void TestWindow::DrawFilledCircle(int cx, int cy, int radius, VorpaColor c)
{
    Record("DrawFilledCircle", Join({I(cx), I(cy), I(radius)}), c);
}

void TestWindow::DrawEllipse(int cx, int cy, int rx, int ry, int thickness, VorpaColor c)
{
    Record("DrawEllipse", Join({I(cx), I(cy), I(rx), I(ry), I(thickness)}), c);
}

void TestWindow::DrawFilledEllipse(int cx, int cy, int rx, int ry, VorpaColor c)
{
    Record("DrawFilledEllipse", Join({I(cx), I(cy), I(rx), I(ry)}), c);
}

void TestWindow::DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, int thickness, VorpaColor c)
{
    Record("DrawTriangle", Join({I(x1), I(y1), I(x2), I(y2), I(x3), I(y3), I(thickness)}), c);
}

void TestWindow::DrawFilledTriangle(int x1, int y1, int x2, int y2, int x3, int y3, VorpaColor c)
{
    Record("DrawFilledTriangle", Join({I(x1), I(y1), I(x2), I(y2), I(x3), I(y3)}), c);
}

void TestWindow::PutPixel(float x, float y, VorpaColor c)
{
    // The same name as the int overload, told apart by the suffix: "PutPixel(3f,4f)" versus
    // "PutPixel(3,4)".
    Record("PutPixel", Join({F(x), F(y)}), c);
}

void TestWindow::DrawLine(float x1, float y1, float x2, float y2, float thickness, VorpaColor c)
{
    Record("DrawLine", Join({F(x1), F(y1), F(x2), F(y2), F(thickness)}), c);
}

void TestWindow::DrawRectangle(float x, float y, float w, float h, float thickness, VorpaColor c)
{
    Record("DrawRectangle", Join({F(x), F(y), F(w), F(h), F(thickness)}), c);
}

void TestWindow::DrawFilledRectangle(float x, float y, float w, float h, VorpaColor c)
{
    Record("DrawFilledRectangle", Join({F(x), F(y), F(w), F(h)}), c);
}

void TestWindow::DrawRoundedRectangle(float x, float y, float w, float h, float rx, float ry, float thickness,
                                      VorpaColor c)
{
    Record("DrawRoundedRectangle", Join({F(x), F(y), F(w), F(h), F(rx), F(ry), F(thickness)}), c);
}

void TestWindow::DrawFilledRoundedRectangle(float x, float y, float w, float h, float rx, float ry, VorpaColor c)
{
    Record("DrawFilledRoundedRectangle", Join({F(x), F(y), F(w), F(h), F(rx), F(ry)}), c);
}

void TestWindow::DrawCircle(float cx, float cy, float radius, float thickness, VorpaColor c)
{
    Record("DrawCircle", Join({F(cx), F(cy), F(radius), F(thickness)}), c);
}

void TestWindow::DrawFilledCircle(float cx, float cy, float radius, VorpaColor c)
{
    Record("DrawFilledCircle", Join({F(cx), F(cy), F(radius)}), c);
}

void TestWindow::DrawEllipse(float cx, float cy, float rx, float ry, float thickness, VorpaColor c)
{
    Record("DrawEllipse", Join({F(cx), F(cy), F(rx), F(ry), F(thickness)}), c);
}

void TestWindow::DrawFilledEllipse(float cx, float cy, float rx, float ry, VorpaColor c)
{
    Record("DrawFilledEllipse", Join({F(cx), F(cy), F(rx), F(ry)}), c);
}

void TestWindow::DrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3, float thickness,
                              VorpaColor c)
{
    Record("DrawTriangle", Join({F(x1), F(y1), F(x2), F(y2), F(x3), F(y3), F(thickness)}), c);
}

void TestWindow::DrawFilledTriangle(float x1, float y1, float x2, float y2, float x3, float y3, VorpaColor c)
{
    Record("DrawFilledTriangle", Join({F(x1), F(y1), F(x2), F(y2), F(x3), F(y3)}), c);
}

void TestWindow::DrawShadedRectangle(const Rectangle* r, VorpaColor tl, VorpaColor /*tr*/, VorpaColor /*br*/,
                                     VorpaColor /*bl*/)
{
    // Only the top-left colour is kept, and a null rectangle is recorded as "-".
    Record("DrawShadedRectangle", r != nullptr ? RectArgs(*r) : "-", tl);
}

void TestWindow::DrawShadedQuad(float x1, float y1, VorpaColor c1, float x2, float y2, VorpaColor /*c2*/, float x3,
                                float y3, VorpaColor /*c3*/, float x4, float y4, VorpaColor /*c4*/)
{
    // All four corners are recorded, but only the first colour.
    Record("DrawShadedQuad", Join({F(x1), F(y1), F(x2), F(y2), F(x3), F(y3), F(x4), F(y4)}), c1);
}

void TestWindow::Draw(VorpaImage* img, float x, float y, int flags)
{
    // Image calls carry no colour, so the record holds a default VorpaColor.
    Record("Draw", Join({NameOf(img), F(x), F(y), I(flags)}));
}

void TestWindow::DrawRegion(VorpaImage* img, Rectangle src, float x, float y, int flags)
{
    Record("DrawRegion", Join({NameOf(img), RectArgs(src), F(x), F(y), I(flags)}));
}

void TestWindow::DrawStretchedRegion(VorpaImage* img, float sx, float sy, float sw, float sh, float dx, float dy,
                                     float dw, float dh, int flags)
{
    Record("DrawStretchedRegion",
           Join({NameOf(img), F(sx), F(sy), F(sw), F(sh), F(dx), F(dy), F(dw), F(dh), I(flags)}));
}

void TestWindow::DrawTinted(VorpaImage* img, int x, int y, VorpaColor col)
{
    // Coordinates are ints here but floats in DrawTintedRegion, so the two records format
    // differently.
    Record("DrawTinted", Join({NameOf(img), I(x), I(y)}), col);
}

void TestWindow::DrawTintedRegion(VorpaImage* img, Rectangle src, float x, float y, VorpaColor col)
{
    Record("DrawTintedRegion", Join({NameOf(img), RectArgs(src), F(x), F(y)}), col);
}

void TestWindow::ConvertColorToAlpha(VorpaImage* img, VorpaColor alpha_color)
{
    Record("ConvertColorToAlpha", NameOf(img), alpha_color);
}

void TestWindow::DrawTextString(VorpaFont* font, std::string str, float x, float y, VorpaColor c,
                                HALIGNMENT halign, VALIGNMENT valign)
{
    // The text is wrapped in quotes as is, with no escaping, and the alignments are recorded as
    // their integer values.
    Record("DrawTextString", Join({NameOf(font), "\"" + str + "\"", F(x), F(y), I(halign), I(valign)}), c);
}

void TestWindow::SetDrawingTarget(VorpaImage* dest)
{
    // The record is made before the target changes, and a null target is recorded as "-".
    Record("SetDrawingTarget", NameOf(dest));
    drawing_target = dest;
}

VorpaImage* TestWindow::EmptyImage(std::string iname)
{
    // Every image made here goes into imageset, which is what OwnsImage and ImageCount read.
    // CreateImage and LoadImageFromFile both pass through here.
    auto* img = new TestImage(std::move(iname));
    imageset.insert(img);
    return img;
}

VorpaImage* TestWindow::CloneImage(VorpaImage* img, std::string iname)
{
    // A clone is registered only when Clone returns one.
    VorpaImage* copy = img->Clone(this, std::move(iname));
    if (copy != nullptr) {
        imageset.insert(copy);
    }
    return copy;
}

VorpaImage* TestWindow::CreateSubImage(VorpaImage* parent, int x, int y, int width, int height, std::string iname)
{
    // Sub-images are not added to imageset, so OwnsImage reports false for them.
    return parent->CreateSubBitmap(x, y, width, height, std::move(iname));
}

VorpaImage* TestWindow::CreateImage(int width, int height, IMAGE_TYPE type, std::string iname)
{
    VorpaImage* img = EmptyImage(std::move(iname));
    img->Allocate(width, height, type);
    return img;
}

VorpaImage* TestWindow::LoadImageFromFile(std::string file, IMAGE_TYPE type)
{
    VorpaImage* img = EmptyImage(file);
    // The image is named after the file and returned whatever Load does.
    img->Load(file, type);
    return img;
}

VorpaFont* TestWindow::LoadFont(std::string file, int height, int flags, IMAGE_TYPE type)
{
    // The unique_ptr frees the font on either failure path. On success the font is registered in
    // fontset before ownership leaves.
    auto font = std::make_unique<TestFont>(file);
    if (fail_font_loads || !font->Load(file, height, flags, type)) {
        return nullptr;
    }
    fontset.insert(font.get());
    return font.release();
}

// ------------------------------------------------------------ window manager

TestWindowManager::TestWindowManager(VorpaSystem* sys, bool make_mutex)
    : VorpaWindowManager(sys, "TestWindowManager", "TestWM")
{
    // With make_mutex false, manager_mutex keeps whatever value the base gave it.
    if (make_mutex) {
        own_mutex = std::make_unique<CXX11Mutex>("TestWM::manager_mutex", true);
        own_mutex->Create(true, false);
        manager_mutex = own_mutex.get();
    }
}

// As the backend does: close the windows while the mutex still exists.
TestWindowManager::~TestWindowManager()
{
    CloseWindows();
    manager_mutex = nullptr;
}

bool TestWindowManager::HasEntry(int window_eid)
{
    // The lock covers the lookup, and count never inserts an entry.
    VorpaMutexLock hold(our_thread, manager_mutex, VORPA__FUNC);
    return window_map.count(window_eid) != 0;
}

VorpaGraphicsContext* TestWindowManager::EntryOf(int window_eid)
{
    VorpaMutexLock hold(our_thread, manager_mutex, VORPA__FUNC);
    // find is used rather than operator[], so an unknown id returns null without adding an entry.
    const auto it = window_map.find(window_eid);
    return it != window_map.end() ? it->second : nullptr;
}

VorpaGraphicsContext* TestWindowManager::PrivateCreateWindow(std::string objname, int width, int height, int flags)
{
    // fail_creation returns null before any window exists. Otherwise even a window with a size of
    // 0 or less is returned, invalid, with its system set.
    if (fail_creation) {
        return nullptr;
    }
    auto window = std::make_unique<TestWindow>(std::move(objname), width, height, flags);
    window->system = parent_system;
    return window.release();
}

int TestWindowManager::PrivateGiveWindowFocus(int window_eid)
{
    // Each id is recorded in request order, and the answer is always -1.
    focus_requests.push_back(window_eid);
    return -1;
}

} // namespace vorpatest
