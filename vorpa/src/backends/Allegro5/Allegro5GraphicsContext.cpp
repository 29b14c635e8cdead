/*
 * Backs a window with an Allegro display and keeps the images, fonts, blender stack and drawing
 * target that belong to it. Create destroys any previous display and makes a new one. It then
 * registers the display with the owning or current window manager, loads a default font and aims
 * drawing at the back buffer. After that it creates the window mutex and mouse pointer manager and
 * emits a create event. Destroy undoes this in reverse and runs from the destructor. Each flip
 * re-references the back buffer and checks whether another X client destroyed the window.
 */
#include "Vorpa/backends/Allegro5/Allegro5GraphicsContext.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/Mutexes.hpp"
#include "Vorpa/StringWork.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Color.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Font.hpp"
#include "Vorpa/backends/Allegro5/Allegro5MousePointer.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"
#include "Vorpa/backends/Allegro5/Allegro5WindowManager.hpp"

#include "Allegro5PlatformFocus.hpp"
#include "Allegro5WindowSystemGuard.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

// This is passed to the lock in Destroy as the name of the caller holding it.
const char* const kDestroyCaller = "virtual void Allegro5GraphicsContext::Destroy()";

// Only the type and window are set; every other event field keeps its default.
VorpaEvent WindowEvent(std::int32_t type, VorpaGraphicsContext* window)
{
    VorpaEvent e;
    e.type = type;
    e.window = window;
    return e;
}

} // namespace

// With no owner, GetSystem and Manager fall back to the current Allegro5System.
Allegro5GraphicsContext::Allegro5GraphicsContext(std::string objname, int width, int height, int flags)
    : Allegro5GraphicsContext(nullptr, std::move(objname), width, height, flags)
{
}

Allegro5GraphicsContext::Allegro5GraphicsContext(Allegro5WindowManager* owner, std::string objname, int width,
                                                 int height, int flags)
    : VorpaGraphicsContext("Allegro5GraphicsContext", std::move(objname)), made_by(owner)
{
    // Negative sizes clamp to 0, and a zero width or height leaves the context without a display
    // until Create is called.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width != 0 && height != 0) {
        Create(width, height, flags);
    }
}

Allegro5GraphicsContext::~Allegro5GraphicsContext()
{
    Destroy();
}

VorpaSystem* Allegro5GraphicsContext::GetSystem()
{
    return made_by != nullptr ? made_by->System() : Allegro5System::Current();
}

Allegro5WindowManager* Allegro5GraphicsContext::Manager() const
{
    if (made_by != nullptr) {
        return made_by;
    }
    Allegro5System* const sys = Allegro5System::Current();
    // This gives null when there is no current system or its window manager is not an
    // Allegro5WindowManager.
    return sys != nullptr ? dynamic_cast<Allegro5WindowManager*>(sys->GetWindowManager()) : nullptr;
}

// A window lives inside a window manager; one made outside any goes on
// without the events of its display.
void Allegro5GraphicsContext::RegisterDisplay()
{
    Allegro5WindowManager* const manager = Manager();
    VORPA_REQUIRE(manager);
    manager->AddDisplay(this, display);
}

namespace {

ALLEGRO_DISPLAY* MakeDisplay(int width, int height)
{
    // The guard object lives for exactly the duration of al_create_display.
    const WindowSystemCall watched;
    return al_create_display(width, height);
}

} // namespace

bool Allegro5GraphicsContext::Create(int width, int height, int flags)
{
    // Destroy runs first, so a second Create replaces the old display, images and fonts.
    Destroy();
    if ((flags & VORPA_DIRECT3D) != 0) {
        VorpaError() << "Allegro5GraphicsContext::Create - VORPA_DIRECT3D has no meaning on this platform;"
                        " the window is made without it."
                     << std::endl;
        // Only this bit is dropped; the other flags pass through unchanged.
        flags &= ~VORPA_DIRECT3D;
    }
    // al_create_display reads these new-display flags, so they must be set just before it.
    al_set_new_display_flags(flags);
    display = MakeDisplay(width, height);
    if (display == nullptr) {
        VorpaCritical() << "Failed to create an allegro display for the Allegro 5 Graphics Context at "
                        << static_cast<void*>(this) << std::endl;
        return false;
    }
    // These use the size the display actually got, which can differ from the one asked for.
    scrw = al_get_display_width(display);
    scrh = al_get_display_height(display);
    // Resetting this lets a new display raise its own destroyed-elsewhere close once.
    close_asked_for_destroyed = false;
    RegisterDisplay();
    LoadDefaultFont();
    // This needs the display made above, because it references the display's back buffer.
    ResetBackBuffer();

    // The unique_ptr deletes the mutex if Create fails.
    auto mutex = std::make_unique<CXX11Mutex>("A5GC::window_mutex", true);
    if (!mutex->Create(false, false)) {
        VorpaCritical() << "Failed to Create new CXX11Mutex for the Allegro 5 Graphics Context at "
                        << static_cast<void*>(this) << std::endl;
        return false;
    }
    // From here the raw field owns the mutex, and Destroy deletes it.
    window_mutex = mutex.release();
    mp_manager = new Allegro5MousePointerManager(this);
    // The create event goes out only after the display, font, target, mutex and pointer manager
    // are all in place.
    EmitEvent(WindowEvent(VORPA_EVENT_DISPLAY_CREATE, this), nullptr);
    return true;
}

void Allegro5GraphicsContext::Destroy()
{
    FreeAllImages();
    FreeAllFonts();
    if (display != nullptr) {
        // The event is emitted while the display still exists, so handlers can still use it.
        EmitEvent(WindowEvent(VORPA_EVENT_DISPLAY_DESTROY, this), nullptr);
        // The lock ends at the closing brace, before the mutex is deleted below.
        VorpaMutexLock hold(our_thread, window_mutex, kDestroyCaller);
        DestroyDisplay();
    }
    // Deleting null does nothing, so Destroy may run twice, for example from the destructor after
    // an explicit call.
    delete window_mutex;
    window_mutex = nullptr;
    delete mp_manager;
    mp_manager = nullptr;
}

// The back buffer goes with the display: nothing may draw to it afterwards.
void Allegro5GraphicsContext::DestroyDisplay()
{
    al_set_target_backbuffer(display);
    Allegro5WindowManager* const manager = Manager();
    if (manager != nullptr) {
        // The manager hears of the close before the display is destroyed, but RemoveDisplay runs
        // only after it.
        manager->SignalClose(this);
    }
    draw_target_stack.clear();
    // The targets and back buffer are cleared before the display they point into is destroyed.
    drawing_target = nullptr;
    backbuffer = nullptr;
    realbackbuffer.Free();
    al_destroy_display(display);
    if (manager != nullptr) {
        manager->RemoveDisplay(display);
    }
    // Nulling the display last makes XPos and YPos return -1 and stops NoticeDestroyedElsewhere
    // afterwards.
    display = nullptr;
}

void Allegro5GraphicsContext::LoadDefaultFont()
{
    if (default_font != nullptr) {
        FreeFont(default_font);
        default_font = nullptr;
    }
    // LoadFont files only a valid font.
    default_font = LoadFont(default_font_path, default_font_size, default_font_flags, VIDEO_IMAGE);
    if (default_font == nullptr) {
        VorpaWarn() << StringPrintF("Failed to load default font %s at size %d with flags %d",
                                    default_font_path.c_str(), default_font_size, default_font_flags)
                    << std::endl;
        // If the wrapper is not valid, the unique_ptr deletes it.
        auto builtin = std::make_unique<Allegro5Font>(al_create_builtin_font(), "Nemo");
        if (!builtin->Valid()) {
            VorpaError() << "Failed to create built in font for fallback. No Default Font available." << std::endl;
        } else {
            VorpaWarn() << "Using allegro's built in font for default font" << std::endl;
            default_font = builtin.release();
            // The built-in font did not come through LoadFont, so it is added here to let
            // FreeAllFonts release it with the others.
            fontset.insert(default_font);
        }
    }
    const bool valid = default_font != nullptr;
    VorpaInfo() << StringPrintF("Allegro5GraphicsContext::LoadDefaultFont : Default font is %s , size %d\n",
                                valid ? "Valid" : "Invalid", valid ? default_font->Height() : 0)
                << std::endl;
}

void Allegro5GraphicsContext::AcknowledgeResize()
{
    VORPA_REQUIRE(display);
    // The new size is read back only after Allegro has acknowledged the resize.
    al_acknowledge_resize(display);
    scrw = al_get_display_width(display);
    scrh = al_get_display_height(display);
}

int Allegro5GraphicsContext::XPos()
{
    if (display == nullptr) {
        return -1;
    }
    int x = 0;
    int y = 0;
    al_get_window_position(display, &x, &y);
    return x;
}

int Allegro5GraphicsContext::YPos()
{
    if (display == nullptr) {
        return -1;
    }
    int x = 0;
    int y = 0;
    al_get_window_position(display, &x, &y);
    return y;
}

void Allegro5GraphicsContext::PrivateFlipDisplay()
{
    // After every flip the back buffer is re-referenced and made the drawing target again.
    al_flip_display();
    ResetBackBuffer();
    NoticeDestroyedElsewhere();
}

// Allegro says nothing when another X client destroys the window, and every
// frame drawn to it is refused: its user has no window left to close. The
// window asks to be closed, once, as its close button would.
void Allegro5GraphicsContext::NoticeDestroyedElsewhere()
{
    // A window destroyed here, or never made, has no X window to ask about.
    if (display == nullptr || close_asked_for_destroyed || !WindowDestroyedElsewhere(display)) {
        return;
    }
    // The flag is set before emitting, so the close is raised once per display; only Create clears
    // it.
    close_asked_for_destroyed = true;
    const std::string line =
        StringPrintF("The window \"%s\" was destroyed by another X client; it counts as closed.", ShortName());
    // The message goes to stderr as well as the log.
    std::fprintf(stderr, "%s\n", line.c_str());
    VorpaWarn() << line << std::endl;
    VorpaEvent close = WindowEvent(VORPA_EVENT_DISPLAY_CLOSE, this);
    close.source = this;
    // The close event carries the last known size of the window.
    close.display.width = scrw;
    close.display.height = scrh;
    EmitEvent(close, nullptr);
}

void Allegro5GraphicsContext::MakeDisplayCurrent()
{
    ResetBackBuffer();
}

void Allegro5GraphicsContext::ResetBackBuffer()
{
    realbackbuffer.ReferenceBitmap(al_get_backbuffer(display));
    backbuffer = &realbackbuffer;
    SetDrawingTarget(backbuffer);
}

// ----------------------------------------------------------------- blending

void Allegro5GraphicsContext::StoreBlender()
{
    blender_stack.push_back(CurrentBlender());
}

void Allegro5GraphicsContext::ApplyBlender(BLENDER blender)
{
    blender_op = blender.blender_op;
    blender_src = blender.blender_src;
    blender_dest = blender.blender_dest;
    // al_set_blender applies the same equation to colour and alpha.
    al_set_blender(blender_op, blender_src, blender_dest);
}

void Allegro5GraphicsContext::SetCopyBlender()
{
    StoreBlender();
    ApplyBlender({ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO});
}

void Allegro5GraphicsContext::SetFullCopyBlender()
{
    StoreBlender();
    // The fields record only the colour part, so RestoreBlender reapplies these values through
    // al_set_blender for alpha as well.
    blender_op = ALLEGRO_ADD;
    blender_src = ALLEGRO_ONE;
    blender_dest = ALLEGRO_ZERO;
    al_set_separate_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO, ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
}

void Allegro5GraphicsContext::SetPMAlphaBlender()
{
    StoreBlender();
    // For premultiplied sources the result is src*1 + dest*(1 - src alpha).
    ApplyBlender({ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_INVERSE_ALPHA});
}

void Allegro5GraphicsContext::SetNoPMAlphaBlender()
{
    StoreBlender();
    // For non-premultiplied sources the result is src*alpha + dest*(1 - alpha).
    ApplyBlender({ALLEGRO_ADD, ALLEGRO_ALPHA, ALLEGRO_INVERSE_ALPHA});
}

void Allegro5GraphicsContext::RestoreBlender()
{
    // A restore with nothing stored leaves the current blender as it is.
    if (blender_stack.empty()) {
        return;
    }
    const BLENDER last = blender_stack.back();
    blender_stack.pop_back();
    ApplyBlender(last);
}

void Allegro5GraphicsContext::RestoreLastBlendingState()
{
    RestoreBlender();
}

// ----------------------------------------------------- targets and images

VorpaImage* Allegro5GraphicsContext::GetBackBuffer()
{
    VORPA_REQUIRE_OR(backbuffer, nullptr);
    return backbuffer;
}

void Allegro5GraphicsContext::HoldDrawing()
{
    // Drawing stays deferred until ReleaseDrawing, so each call here needs a matching release.
    al_hold_bitmap_drawing(true);
}

void Allegro5GraphicsContext::ReleaseDrawing()
{
    al_hold_bitmap_drawing(false);
}

void Allegro5GraphicsContext::SetDrawingTarget(VorpaImage* dest)
{
    VORPA_REQUIRE(dest);
    // Only Allegro5Image targets can be drawn to; any other image fails the requirement.
    auto* const image = dynamic_cast<Allegro5Image*>(dest);
    VORPA_REQUIRE(image);
    VORPA_REQUIRE(image->AllegroBitmap());
    al_set_target_bitmap(image->AllegroBitmap());
    drawing_target = dest;
    // The transform stack is rebased after every target change.
    allegro5transformer.RebaseTransformStack(this);
}

VorpaImage* Allegro5GraphicsContext::EmptyImage(std::string iname)
{
    // Every image made here is recorded in imageset, and made_by may be null.
    auto* const image = new Allegro5Image(std::move(iname), made_by);
    imageset.insert(image);
    return image;
}

VorpaImage* Allegro5GraphicsContext::AdoptImage(ALLEGRO_BITMAP* bitmap, std::string iname)
{
    // The static_cast holds because EmptyImage always creates an Allegro5Image.
    auto* const image = static_cast<Allegro5Image*>(EmptyImage(std::move(iname)));
    image->AdoptBitmap(bitmap);
    return image;
}

VorpaImage* Allegro5GraphicsContext::ReferenceImage(ALLEGRO_BITMAP* bitmap, std::string iname)
{
    auto* const image = static_cast<Allegro5Image*>(EmptyImage(std::move(iname)));
    image->ReferenceBitmap(bitmap);
    return image;
}

// The clone is in the image set already: Clone makes it with EmptyImage.
VorpaImage* Allegro5GraphicsContext::CloneImage(VorpaImage* img, std::string iname)
{
    VORPA_REQUIRE_OR(img, nullptr);
    VorpaImage* const copy = img->Clone(this, std::move(iname));
    auto* const ours = dynamic_cast<Allegro5Image*>(copy);
    if (ours == nullptr) {
        // A clone of another type is freed, and the caller gets null.
        FreeImage(copy);
    }
    return ours;
}

VorpaImage* Allegro5GraphicsContext::CreateSubImage(VorpaImage* parent, int x, int y, int width, int height,
                                                    std::string iname)
{
    VORPA_REQUIRE_OR(parent, nullptr);
    // The sub-image is made by the parent and is not added to imageset here.
    return parent->CreateSubBitmap(x, y, width, height, std::move(iname));
}

VorpaImage* Allegro5GraphicsContext::CreateImage(int width, int height, IMAGE_TYPE type, std::string iname)
{
    VorpaImage* const image = EmptyImage(std::move(iname));
    image->Allocate(width, height, type);
    return image;
}

VorpaImage* Allegro5GraphicsContext::LoadImageFromFile(std::string file, IMAGE_TYPE type)
{
    // The file path doubles as the image's name.
    VorpaImage* const image = EmptyImage(file);
    image->Load(file, type);
    return image;
}

VorpaFont* Allegro5GraphicsContext::LoadFont(std::string file, int height, int flags, IMAGE_TYPE type)
{
    // The path serves as both file and object name, and the constructor does the loading.
    auto font = std::make_unique<Allegro5Font>(file, height, flags, file, type);
    if (!font->Valid()) {
        return nullptr;
    }
    // Only a valid font is recorded; an invalid one is deleted by the unique_ptr.
    fontset.insert(font.get());
    return font.release();
}

void Allegro5GraphicsContext::Clear(VorpaColor c)
{
    // With no drawing target, Clear does nothing.
    if (CanDraw()) {
        al_clear_to_color(GetAllegroColor(c));
    }
}

bool Allegro5GraphicsContext::CanDraw() const
{
    VORPA_REQUIRE_OR(drawing_target, false);
    return true;
}
