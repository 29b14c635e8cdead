#ifndef VORPA_IMAGE_HPP
#define VORPA_IMAGE_HPP

// The library's abstract image: an owning window, a size, the kind of pixel
// storage, where the pixels came from, an optional parent whose pixels a
// sub-image shares, the registered sub-images, and a stack of clipping
// rectangles. The pixel work belongs to the backend.

#include "Vorpa/Area.hpp"
#include "Vorpa/Color.hpp"
#include "Vorpa/Object.hpp"

#include <string>
#include <unordered_set>
#include <vector>

class VorpaGraphicsContext;

enum IMAGE_TYPE {
    MEMORY_IMAGE = 0,
    SYSTEM_IMAGE = 1,
    VIDEO_IMAGE = 2
};

enum IMAGE_SOURCE {
    ALLOCATED = 0,
    LOADED = 1,
    SUBBITMAP = 2,
    REFERENCE_ONLY = 3,
    OWNIT = 4
};

class VorpaImage;

typedef std::unordered_set<VorpaImage*> IMGSET;
typedef IMGSET::iterator IMGIT;

class VorpaImage : public VorpaObject {
public:
    VorpaImage(std::string objclass, std::string objname);
    VorpaImage(const VorpaImage&) = delete;
    VorpaImage& operator=(const VorpaImage&) = delete;
    ~VorpaImage() override;

    int W() const { return w; }
    int H() const { return h; }
    int Area() const { return w * h; }
    IMAGE_TYPE ImageType() const { return image_type; }
    VorpaGraphicsContext* ParentContext() const { return pcontext; }
    VorpaImage* Parent() const { return parent; }

    // Each push applies its rectangle at once; each pop applies the one
    // before it again, or lifts the limit when none is left.
    void PushClippingRectangle(Rectangle r);
    void PopClippingRectangle();

    // Whether img is this image or one of its registered sub-images, at any
    // depth: the images that a backend frees together with this one.
    bool Holds(const VorpaImage* img) const;

    void FreeChildren();
    // Deletes child only when it is a registered sub-image of this image.
    void FreeChild(VorpaImage* child);

protected:
    // In the image's own pixel coordinates.
    virtual void SetClippingRectangle(Rectangle r) = 0;
    virtual void ResetClippingRectangle() = 0;

public:
    // The copy belongs to parent_window; null when it cannot be made.
    virtual VorpaImage* Clone(VorpaGraphicsContext* parent_window, std::string iname) = 0;
    virtual VorpaImage* CreateSubBitmap(int x, int y, int width, int height, std::string iname) = 0;
    virtual bool Allocate(int width, int height, IMAGE_TYPE type) = 0;
    virtual bool Load(std::string file, IMAGE_TYPE type) = 0;
    virtual bool Save(std::string filepath, std::string extension) = 0;
    virtual bool Valid() = 0;
    virtual void Free() = 0;
    virtual VorpaColor GetPixel(int x, int y) = 0;

protected:
    void SetParent(VorpaImage* parent_image) { parent = parent_image; }
    void AddChild(VorpaImage* child);
    void RemoveChild(VorpaImage* child);

    VorpaGraphicsContext* pcontext = nullptr;
    int w = 0;
    int h = 0;
    IMAGE_TYPE image_type = MEMORY_IMAGE;
    IMAGE_SOURCE image_source = ALLOCATED;
    std::string source;
    VorpaImage* parent = nullptr;
    IMGSET children;
    std::vector<Rectangle> clip_rects;
};

VorpaImage* Clone(VorpaGraphicsContext* parent_window, VorpaImage* img, std::string iname);
VorpaImage* CreateSubImage(VorpaImage* img, int x, int y, int w, int h, std::string iname);

// Limits drawing into an image to one rectangle for the life of a block.
class Clipper {
public:
    Clipper(VorpaImage* image, Rectangle r);
    Clipper(const Clipper&) = delete;
    Clipper& operator=(const Clipper&) = delete;
    ~Clipper();

private:
    VorpaImage* img;
};

#endif // VORPA_IMAGE_HPP
