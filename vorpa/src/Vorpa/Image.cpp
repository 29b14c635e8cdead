#include "Vorpa/Image.hpp"

#include "Vorpa/Exception.hpp"

#include <utility>

VorpaImage::VorpaImage(std::string objclass, std::string objname)
    : VorpaObject(std::move(objclass), std::move(objname), true)
{
}

// The backend does not enter every sub-image in its parent's set, so a
// missing entry is no error here. A registered sub-image that outlives this
// image must not reach back into it.
VorpaImage::~VorpaImage()
{
    if (parent != nullptr) {
        parent->children.erase(this);
    }
    for (VorpaImage* child : children) {
        child->parent = nullptr;
    }
}

// Only registered sub-images are followed: each takes itself out of the set
// when it dies, so every pointer reached here is alive. img itself is only
// compared.
bool VorpaImage::Holds(const VorpaImage* img) const
{
    if (img == this) {
        return true;
    }
    for (const VorpaImage* child : children) {
        if (child->Holds(img)) {
            return true;
        }
    }
    return false;
}

void VorpaImage::PushClippingRectangle(Rectangle r)
{
    clip_rects.push_back(r);
    SetClippingRectangle(r);
}

void VorpaImage::PopClippingRectangle()
{
    if (clip_rects.empty()) {
        return;
    }
    clip_rects.pop_back();
    if (clip_rects.empty()) {
        ResetClippingRectangle();
    } else {
        SetClippingRectangle(clip_rects.back());
    }
}

void VorpaImage::FreeChildren()
{
    // Each destruction takes the child out of the set.
    const IMGSET registered = children;
    for (VorpaImage* child : registered) {
        delete child;
    }
    VORPA_ASSERT(children.size() == 0);
}

void VorpaImage::FreeChild(VorpaImage* child)
{
    if (child == nullptr || children.find(child) == children.end()) {
        return;
    }
    delete child;
    VORPA_ASSERT(children.find(child) == children.end());
}

void VorpaImage::AddChild(VorpaImage* child)
{
    VORPA_REQUIRE(child);
    child->SetParent(this);
    children.insert(child);
}

void VorpaImage::RemoveChild(VorpaImage* child)
{
    VORPA_ASSERT(child);
    IMGIT it = children.find(child);
    VORPA_ASSERT(it != children.end());
    if (it != children.end()) { // release: silently nothing for a stranger, callers rely on it
        children.erase(it);
    }
}

VorpaImage* Clone(VorpaGraphicsContext* parent_window, VorpaImage* img, std::string iname)
{
    return img->Clone(parent_window, std::move(iname));
}

VorpaImage* CreateSubImage(VorpaImage* img, int x, int y, int w, int h, std::string iname)
{
    return img->CreateSubBitmap(x, y, w, h, std::move(iname));
}

Clipper::Clipper(VorpaImage* image, Rectangle r)
    : img(image)
{
    VORPA_REQUIRE(image);
    img->PushClippingRectangle(r);
}

Clipper::~Clipper()
{
    if (img != nullptr) {
        img->PopClippingRectangle();
    }
}
