#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5IMAGE_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5IMAGE_HPP

// An image on one Allegro 5 bitmap. Whether the image destroys its bitmap
// follows image_source: a referenced bitmap (a display's back buffer) is never
// destroyed here.
//
// Sub-images are registered with their parent: freeing the parent deletes
// them first, because their bitmaps show the parent's pixels and must not
// outlive them. A sub-image still belongs to whoever asked for it while its
// parent holds those pixels.
//
// Allocate and Load do not record the type they were given: afterwards the
// image reports MEMORY_IMAGE, and a clone of it is made as a memory bitmap.
// Bitmaps are made on the calling thread with its new-bitmap flags and
// current display; images stay on that thread.

#include "Vorpa/Image.hpp"

#include <allegro5/allegro.h>

#include <string>

class Allegro5WindowManager;

class Allegro5Image : public VorpaImage {
public:
    // The window manager tells which window's display is current when the
    // image gets its pixels, and so which window owns it; a window hands
    // over its own, which outlives the window's images. Without one the
    // running system's is asked then (Allegro5System::Current).
    explicit Allegro5Image(std::string objname, Allegro5WindowManager* windows = nullptr);
    ~Allegro5Image() override;

    // Null for an image without pixels.
    VorpaImage* Clone(VorpaGraphicsContext* parent_window, std::string iname) override;
    // Null for an image without pixels, and null with an error line for a
    // region that does not lie wholly inside the image. A region of zero
    // width or height gives an image without pixels, as Allocate does.
    VorpaImage* CreateSubBitmap(int x, int y, int width, int height, std::string iname) override;
    // A zero area succeeds and leaves the image without pixels; a negative
    // side, or more pixels than Allegro can count the bytes of, fails.
    bool Allocate(int width, int height, IMAGE_TYPE type) override;
    // Only the decoder that the file's extension names reads it, always into
    // a memory bitmap, which a video image then becomes: a file that fails
    // part way leaves nothing behind on a display.
    bool Load(std::string file, IMAGE_TYPE type) override;
    // To filepath + "." + extension; the extension picks the format.
    bool Save(std::string filepath, std::string extension) override;
    bool Valid() override { return bmp != nullptr; }
    void Free() override;
    // As stored: a pixel drawn with the premultiplied blender is
    // premultiplied already and is not multiplied again.
    VorpaColor GetPixel(int x, int y) override;

    // The image destroys an adopted bitmap, never a referenced one.
    void AdoptBitmap(ALLEGRO_BITMAP* bitmap);
    void ReferenceBitmap(ALLEGRO_BITMAP* bitmap);
    void SetParentContext(VorpaGraphicsContext* window) { pcontext = window; }
    ALLEGRO_BITMAP* AllegroBitmap() const { return bmp; }

protected:
    void SetClippingRectangle(Rectangle r) override;
    void ResetClippingRectangle() override;

private:
    void TakeBitmap(ALLEGRO_BITMAP* bitmap, IMAGE_SOURCE from);
    void ForgetParent();
    bool LiesInside(int x, int y, int width, int height) const;
    // The window whose display is current on this thread. A thread without
    // one (a memory image made before any window) asks nobody.
    VorpaGraphicsContext* CurrentWindow() const;

    Allegro5WindowManager* const window_manager;
    ALLEGRO_BITMAP* bmp = nullptr;
};

// The image's bitmap, possibly null; a null or foreign image is a
// programming error.
ALLEGRO_BITMAP* GetAllegroBitmap(VorpaImage* image);

// Every pixel of exactly the mask colour (its integer channels) becomes
// transparent.
void ConvertMaskColorToAlphaZero(Allegro5Image* image, VorpaColor mask);

// Sets the thread's new-bitmap flags for an image type.
void SetNewBitmapFlagsFor(IMAGE_TYPE type);

// Draws to a bitmap for the life of a block, then back to the old target;
// changes the target only when the two differ.
class Allegro5TargetBitmap {
public:
    explicit Allegro5TargetBitmap(ALLEGRO_BITMAP* bitmap);
    Allegro5TargetBitmap(const Allegro5TargetBitmap&) = delete;
    Allegro5TargetBitmap& operator=(const Allegro5TargetBitmap&) = delete;
    ~Allegro5TargetBitmap();

private:
    ALLEGRO_BITMAP* oldtarget;
    ALLEGRO_BITMAP* newtarget;
};

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5IMAGE_HPP
