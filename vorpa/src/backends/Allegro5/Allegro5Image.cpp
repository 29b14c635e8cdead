#include "Vorpa/backends/Allegro5/Allegro5Image.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/File.hpp"
#include "Vorpa/GraphicsContext.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/StringWork.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Numbers.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"
#include "Vorpa/backends/Allegro5/Allegro5WindowManager.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <utility>

namespace {

// Allegro sizes a bitmap's pixel store in int bytes: a larger one would wrap
// around to a small store that the pixels then overrun. A format left to
// Allegro's choice is taken at four bytes a pixel, as Allegro chooses it.
bool FitsOneBitmap(int width, int height)
{
    const std::int64_t pixel_bytes = std::max(al_get_pixel_size(al_get_new_bitmap_format()), 4);
    return static_cast<std::int64_t>(width) * height * pixel_bytes <= INT_MAX;
}

// Sets the thread's new-bitmap flags for the life of a block, then puts back
// the ones it found.
class NewBitmapFlags {
public:
    explicit NewBitmapFlags(int flags) : previous(al_get_new_bitmap_flags()) { al_set_new_bitmap_flags(flags); }
    NewBitmapFlags(const NewBitmapFlags&) = delete;
    NewBitmapFlags& operator=(const NewBitmapFlags&) = delete;
    ~NewBitmapFlags() { al_set_new_bitmap_flags(previous); }

private:
    int previous;
};

// By the decoder of the file's own extension only. Left to itself Allegro
// picks the decoder that the first bytes suggest, and a ".png" that begins
// like a JPEG goes to the JPEG reader, which reads a short one past its end.
//
// Always into a memory bitmap: when a PNG ends inside its image data,
// Allegro's decoder gives up on a video bitmap it still holds locked, and
// that bitmap stays on its display's list, where destroying the display
// then waits for it for ever.
ALLEGRO_BITMAP* DecodeByExtension(const std::string& file)
{
    const std::string extension = GetFileExt(GetFileName(file));
    if (extension.empty()) {
        return nullptr;
    }
    ALLEGRO_FILE* const in = al_fopen(file.c_str(), "rb");
    if (in == nullptr) {
        return nullptr;
    }
    ALLEGRO_BITMAP* bitmap = nullptr;
    {
        const NewBitmapFlags in_memory(ALLEGRO_MEMORY_BITMAP);
        bitmap = al_load_bitmap_f(in, ("." + extension).c_str());
    }
    al_fclose(in);
    // A decoder may accept a header that declares no pixels at all.
    if (bitmap != nullptr && (al_get_bitmap_width(bitmap) <= 0 || al_get_bitmap_height(bitmap) <= 0)) {
        al_destroy_bitmap(bitmap);
        bitmap = nullptr;
    }
    return bitmap;
}

// A decoded memory bitmap made the kind of bitmap the type asks for, under
// the thread's new-bitmap flags for it. Allegro keeps a memory bitmap where
// it cannot make a video one (no display is current on this thread), and a
// video image was then never made: that is a failed load, as it was when
// the decoder made the video bitmap itself.
ALLEGRO_BITMAP* ConvertForType(ALLEGRO_BITMAP* decoded, IMAGE_TYPE type)
{
    if (decoded == nullptr || AllegroNewBitmapFlags(type) == ALLEGRO_MEMORY_BITMAP) {
        return decoded;
    }
    al_convert_bitmap(decoded);
    if ((al_get_bitmap_flags(decoded) & ALLEGRO_VIDEO_BITMAP) == 0) {
        al_destroy_bitmap(decoded);
        return nullptr;
    }
    return decoded;
}

} // namespace

void SetNewBitmapFlagsFor(IMAGE_TYPE type)
{
    al_set_new_bitmap_flags(AllegroNewBitmapFlags(type));
}

Allegro5TargetBitmap::Allegro5TargetBitmap(ALLEGRO_BITMAP* bitmap)
    : oldtarget(al_get_target_bitmap()), newtarget(bitmap)
{
    if (newtarget != oldtarget) {
        al_set_target_bitmap(newtarget);
    }
}

Allegro5TargetBitmap::~Allegro5TargetBitmap()
{
    if (newtarget != oldtarget) {
        al_set_target_bitmap(oldtarget);
    }
}

Allegro5Image::Allegro5Image(std::string objname, Allegro5WindowManager* windows)
    : VorpaImage("Allegro5Image", std::move(objname)), window_manager(windows)
{
}

VorpaGraphicsContext* Allegro5Image::CurrentWindow() const
{
    ALLEGRO_DISPLAY* const display = al_get_current_display();
    if (display == nullptr) {
        return nullptr;
    }
    if (window_manager != nullptr) {
        return window_manager->GetAssociatedContext(display);
    }
    Allegro5System* const sys = Allegro5System::Current();
    return sys != nullptr ? sys->GetGraphicsContext(display) : nullptr;
}

Allegro5Image::~Allegro5Image()
{
    Free();
}

bool Allegro5Image::Allocate(int width, int height, IMAGE_TYPE type)
{
    Free();
    const bool negative = width < 0 || height < 0;
    if (!negative && (width == 0 || height == 0)) {
        return true;
    }
    SetNewBitmapFlagsFor(type);
    if (!negative && FitsOneBitmap(width, height)) {
        bmp = al_create_bitmap(width, height);
    }
    if (bmp == nullptr) {
        VorpaError() << "Failed to create " << width << " x " << height << " bitmap." << std::endl;
        return false;
    }
    image_source = ALLOCATED;
    pcontext = CurrentWindow();
    w = al_get_bitmap_width(bmp);
    h = al_get_bitmap_height(bmp);
    return true;
}

bool Allegro5Image::Load(std::string file, IMAGE_TYPE type)
{
    Free();
    SetNewBitmapFlagsFor(type);
    bmp = ConvertForType(DecodeByExtension(file), type);
    if (bmp == nullptr) {
        VorpaError() << "Failed to load " << file << " from disk." << std::endl;
        return false;
    }
    image_source = LOADED;
    source = file;
    pcontext = CurrentWindow();
    w = al_get_bitmap_width(bmp);
    h = al_get_bitmap_height(bmp);
    VorpaInfo() << StringPrintF("Loaded image %s from file at size %d x %d.", file.c_str(), w, h) << std::endl;
    return true;
}

bool Allegro5Image::Save(std::string filepath, std::string extension)
{
    VORPA_REQUIRE_OR(bmp, false);
    return al_save_bitmap((filepath + "." + extension).c_str(), bmp);
}

void Allegro5Image::Free()
{
    FreeChildren();
    if (bmp != nullptr && image_source != REFERENCE_ONLY) {
        VorpaInfo() << "Destroying allegro bitmap at " << static_cast<void*>(bmp) << std::endl;
        al_destroy_bitmap(bmp);
    }
    bmp = nullptr;
    w = 0;
    h = 0;
    image_type = MEMORY_IMAGE;
    ForgetParent();
    pcontext = nullptr;
}

// A sub-image freed on its own leaves its parent's set, so the parent never
// deletes it later.
void Allegro5Image::ForgetParent()
{
    if (auto* const ours = dynamic_cast<Allegro5Image*>(parent)) {
        ours->RemoveChild(this);
    }
    parent = nullptr;
}

// Taking the bitmap the image holds already keeps it and its sub-images: a
// window's back buffer is taken again after every flip, and the sub-images
// cut from it belong to their callers, who draw through them across flips.
// Only its size and kind are read again: a resize changes the size.
void Allegro5Image::TakeBitmap(ALLEGRO_BITMAP* bitmap, IMAGE_SOURCE from)
{
    VORPA_REQUIRE(bitmap);
    if (bitmap != bmp) {
        Free();
    }
    image_source = from;
    bmp = bitmap;
    w = al_get_bitmap_width(bmp);
    h = al_get_bitmap_height(bmp);
    const int flags = al_get_bitmap_flags(bmp);
    if ((flags & ALLEGRO_MEMORY_BITMAP) != 0) {
        image_type = MEMORY_IMAGE;
    } else if ((flags & ALLEGRO_VIDEO_BITMAP) != 0) {
        image_type = VIDEO_IMAGE;
    }
}

void Allegro5Image::AdoptBitmap(ALLEGRO_BITMAP* bitmap)
{
    TakeBitmap(bitmap, OWNIT);
}

void Allegro5Image::ReferenceBitmap(ALLEGRO_BITMAP* bitmap)
{
    TakeBitmap(bitmap, REFERENCE_ONLY);
}

// Allegro cuts a sub-bitmap anywhere, and one that reaches outside a
// memory bitmap reads and writes outside its parent's pixels: only a region
// that lies wholly inside the image is cut. A region without pixels is an
// image without pixels, as a zero-area Allocate gives.
VorpaImage* Allegro5Image::CreateSubBitmap(int x, int y, int width, int height, std::string iname)
{
    VORPA_REQUIRE_OR(Valid(), nullptr);
    if (!LiesInside(x, y, width, height)) {
        VorpaError() << "Failed to create sub-image " << iname << ": " << width << " x " << height << " at (" << x
                     << ", " << y << ") does not lie inside the " << w << " x " << h << " image " << ShortName()
                     << "." << std::endl;
        return nullptr;
    }
    auto sub = std::make_unique<Allegro5Image>(std::move(iname));
    if (width != 0 && height != 0) {
        ALLEGRO_BITMAP* const sub_bitmap = al_create_sub_bitmap(bmp, x, y, width, height);
        if (sub_bitmap == nullptr) {
            return nullptr;
        }
        sub->AdoptBitmap(sub_bitmap);
        sub->pcontext = pcontext;
    }
    AddChild(sub.get());
    return sub.release();
}

bool Allegro5Image::LiesInside(int x, int y, int width, int height) const
{
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && static_cast<std::int64_t>(x) + width <= w &&
           static_cast<std::int64_t>(y) + height <= h;
}

VorpaImage* Allegro5Image::Clone(VorpaGraphicsContext* parent_window, std::string iname)
{
    VORPA_REQUIRE_OR(parent_window, nullptr);
    if (!Valid()) {
        return nullptr;
    }
    VorpaImage* const copy = parent_window->EmptyImage(std::move(iname));
    parent_window->DrawToBackBuffer();
    if (!copy->Allocate(w, h, image_type)) {
        parent_window->FreeImage(copy);
        return nullptr;
    }
    parent_window->PushDrawingTarget(copy);
    parent_window->SetCopyBlender();
    parent_window->Draw(this, 0.0f, 0.0f, DRAW_NORMAL);
    parent_window->RestoreLastBlendingState();
    parent_window->PopDrawingTarget();
    return copy;
}

VorpaColor Allegro5Image::GetPixel(int x, int y)
{
    VORPA_REQUIRE_OR(bmp, VorpaColor());
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
    unsigned char a = 0;
    al_unmap_rgba(al_get_pixel(bmp, x, y), &r, &g, &b, &a);
    VorpaColor stored;
    stored.SetColor(r, g, b, a, false);
    return stored;
}

void Allegro5Image::SetClippingRectangle(Rectangle r)
{
    VORPA_REQUIRE(bmp);
    Allegro5TargetBitmap target(bmp);
    al_set_clipping_rectangle(r.X(), r.Y(), r.W(), r.H());
}

void Allegro5Image::ResetClippingRectangle()
{
    VORPA_REQUIRE(bmp);
    Allegro5TargetBitmap target(bmp);
    al_reset_clipping_rectangle();
}

ALLEGRO_BITMAP* GetAllegroBitmap(VorpaImage* image)
{
    auto* const ours = dynamic_cast<Allegro5Image*>(image);
    VORPA_REQUIRE_OR(ours, nullptr);
    return ours->AllegroBitmap();
}

void ConvertMaskColorToAlphaZero(Allegro5Image* image, VorpaColor mask)
{
    VORPA_REQUIRE(image);
    VORPA_REQUIRE(image->AllegroBitmap());
    al_convert_mask_to_alpha(image->AllegroBitmap(), al_map_rgba(mask.r, mask.g, mask.b, mask.a));
}
