#include "Vorpa/GraphicsContext.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/Gui/Text/GlobalText.hpp"
#include "Vorpa/Mutexes.hpp"
#include "Vorpa/StringWork.hpp"
#include "Vorpa/System.hpp"

#include <algorithm>
#include <utility>
#include <vector>

unsigned int GUI_TEXT_LINE_SPACING = 3;

const char* vorpa_default_font_path = "Verdana.ttf";
int vorpa_default_font_size = -16;
int vorpa_default_font_flags = LOAD_FONT_MONOCHROME;

namespace {

// Where an image of size w x h lies when centred in dest.
Rectangle CentredIn(const Rectangle& dest, int w, int h)
{
    return Rectangle(dest.X() + (dest.W() - w) / 2, dest.Y() + (dest.H() - h) / 2, w, h);
}

} // namespace

VorpaGraphicsContext::VorpaGraphicsContext(std::string objclass, std::string objname)
    : VorpaObject(std::move(objclass), std::move(objname), true),
      default_font_path(vorpa_default_font_path != nullptr ? vorpa_default_font_path : ""),
      default_font_size(vorpa_default_font_size),
      default_font_flags(vorpa_default_font_flags)
{
}

bool VorpaGraphicsContext::StartDrawing(VorpaThread* draw_thread)
{
    VORPA_REQUIRE_OR(window_mutex && window_mutex->Valid(), false);
    return MutexManager::DoThreadTryLockOnMutex(draw_thread, window_mutex, VORPA__FUNC);
}

void VorpaGraphicsContext::CompleteDrawing(VorpaThread* draw_thread)
{
    if (window_mutex != nullptr) {
        MutexManager::DoThreadUnLockOnMutex(draw_thread, window_mutex, VORPA__FUNC);
    }
}

float VorpaGraphicsContext::GetFPS() const
{
    if (total_frame_time <= 0.0f) {
        return 0.0f;
    }
    return numframes / total_frame_time;
}

// ------------------------------------------------------ rectangle forwarders

void VorpaGraphicsContext::DrawRectangle(Rectangle r, int thickness, VorpaColor c)
{
    DrawRectangle(r.X(), r.Y(), r.W(), r.H(), thickness, c);
}

void VorpaGraphicsContext::DrawFilledRectangle(Rectangle r, VorpaColor c)
{
    DrawFilledRectangle(r.X(), r.Y(), r.W(), r.H(), c);
}

void VorpaGraphicsContext::DrawRoundedRectangle(Rectangle r, int rx, int ry, VorpaColor c)
{
    DrawRoundedRectangle(r.X(), r.Y(), r.W(), r.H(), rx, ry, c);
}

void VorpaGraphicsContext::DrawFilledRoundedRectangle(Rectangle r, int rx, int ry, VorpaColor c)
{
    DrawFilledRoundedRectangle(r.X(), r.Y(), r.W(), r.H(), rx, ry, c);
}

// The ellipse has its centre on the quadrant's corner and r's size as radii,
// so the clip leaves the one quarter that lies inside r.
void VorpaGraphicsContext::DrawFilledQuarterEllipse(Rectangle r, QUADRANT_DIR dir, VorpaColor c)
{
    int cx = r.X();
    int cy = r.Y();
    switch (dir) {
    case QUADRANT_NE:
        cy = r.BRY();
        break;
    case QUADRANT_NW:
        cx = r.BRX();
        cy = r.BRY();
        break;
    case QUADRANT_SW:
        cx = r.BRX();
        break;
    case QUADRANT_SE:
        break;
    }
    Clipper clip(GetDrawingTarget(), r);
    DrawFilledEllipse(cx, cy, r.W(), r.H(), c);
}

// ------------------------------------------------------------ image drawing

void VorpaGraphicsContext::Draw(VorpaImage* img, float x, float y, HALIGNMENT halign, VALIGNMENT valign, int flags)
{
    if (img == nullptr) {
        return;
    }
    const float w = static_cast<float>(img->W());
    const float h = static_cast<float>(img->H());
    if (halign == HALIGN_CENTER) {
        x -= w / 2.0f;
    } else if (halign == HALIGN_RIGHT) {
        x -= w;
    }
    if (valign == VALIGN_CENTER) {
        y -= h / 2.0f;
    } else if (valign == VALIGN_BOTTOM) {
        y -= h;
    }
    Draw(img, x, y, flags);
}

void VorpaGraphicsContext::DrawStretchedRegion(VorpaImage* img, Rectangle src, Rectangle dest, int flags)
{
    DrawStretchedRegion(img, static_cast<float>(src.X()), static_cast<float>(src.Y()), static_cast<float>(src.W()),
                        static_cast<float>(src.H()), static_cast<float>(dest.X()), static_cast<float>(dest.Y()),
                        static_cast<float>(dest.W()), static_cast<float>(dest.H()), flags);
}

void VorpaGraphicsContext::DrawStretched(VorpaImage* img, Rectangle dest, int flags)
{
    if (img == nullptr) {
        return;
    }
    DrawStretchedRegion(img, Rectangle(0, 0, img->W(), img->H()), dest, flags);
}

void VorpaGraphicsContext::DrawImageStretch(VorpaImage* img, Rectangle dest, int flags)
{
    DrawStretched(img, dest, flags);
}

// The destination is clipped on the drawing target: a clip on the image being
// drawn would limit drawing into that image, not from it.
void VorpaGraphicsContext::DrawImageCenter(VorpaImage* img, Rectangle dest, int flags)
{
    VORPA_REQUIRE(img && img->Valid());
    const Rectangle placed = CentredIn(dest, img->W(), img->H());
    Clipper clip(GetDrawingTarget(), dest);
    Draw(img, static_cast<float>(placed.X()), static_cast<float>(placed.Y()), flags);
}

void VorpaGraphicsContext::DrawImageFit(VorpaImage* img, Rectangle dest, int flags)
{
    VORPA_REQUIRE(img && img->Valid() && img->Area());
    const double hratio = static_cast<double>(dest.W()) / img->W();
    const double vratio = static_cast<double>(dest.H()) / img->H();
    const double ratio = std::min(hratio, vratio);
    const Rectangle placed =
        CentredIn(dest, static_cast<int>(img->W() * ratio), static_cast<int>(img->H() * ratio));
    Clipper clip(GetDrawingTarget(), dest);
    DrawStretched(img, placed, flags);
}

void VorpaGraphicsContext::DrawImageCover(VorpaImage* img, Rectangle dest, int flags)
{
    VORPA_REQUIRE(img && img->Valid() && img->Area());
    const double hratio = static_cast<double>(dest.W()) / img->W();
    const double vratio = static_cast<double>(dest.H()) / img->H();
    const double ratio = std::max(hratio, vratio);
    const Rectangle placed =
        CentredIn(dest, static_cast<int>(img->W() * ratio), static_cast<int>(img->H() * ratio));
    Clipper clip(GetDrawingTarget(), dest);
    DrawStretched(img, placed, flags);
}

// --------------------------------------------------------------------- text

void VorpaGraphicsContext::DrawMultiLineTextString(VorpaFont* font, std::string str, float x, float y,
                                                   VorpaColor c, float line_spacing, HALIGNMENT halign,
                                                   VALIGNMENT valign)
{
    VORPA_REQUIRE(font);
    VORPA_ASSERT(font->Valid());
    const int lineheight = font->Height();
    std::vector<std::string> lines;
    std::vector<int> widths;
    int maxwidth = 0;
    int totalheight = 0;
    GetTextAttributes(str, font, static_cast<int>(line_spacing), nullptr, &lines, &widths, &maxwidth, &totalheight);

    if (valign == VALIGN_CENTER) {
        y -= static_cast<float>(totalheight / 2);
    } else if (valign == VALIGN_BOTTOM) {
        y -= static_cast<float>(totalheight);
    }
    int ly = static_cast<int>(y);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int width = i < widths.size() ? widths[i] : 0;
        int lx = static_cast<int>(x);
        if (halign == HALIGN_CENTER) {
            lx -= width / 2;
        } else if (halign == HALIGN_RIGHT) {
            lx -= width;
        }
        DrawTextString(font, lines[i], static_cast<float>(lx), static_cast<float>(ly), c, HALIGN_LEFT, VALIGN_TOP);
        ly = static_cast<int>(ly + lineheight + static_cast<double>(line_spacing));
    }
}

void VorpaGraphicsContext::DrawGuiTextString(VorpaFont* font, std::string str, float x, float y, VorpaColor c,
                                             HALIGNMENT halign, VALIGNMENT valign)
{
    VORPA_REQUIRE(font);
    VORPA_ASSERT(font->Valid());
    const int vspace = font->Height() / 10;
    DrawTextString(font, GetGuiText(str), x, y, c, halign, valign);
    DrawTextString(font, GetGuiUnderlineText(str), x, y + static_cast<float>(vspace), c, halign, valign);
}

// ------------------------------------------------------------------ frames

void VorpaGraphicsContext::FlipDisplay()
{
    previoustime = currenttime;
    currenttime = static_cast<float>(VorpaSystem::GetProgramTime());
    const float frame_time = currenttime - previoustime;
    total_frame_time += frame_time;
    numframes += 1.0f;
    frame_times.push_back(frame_time);
    if (numframes > maxframes) {
        numframes = maxframes;
        total_frame_time -= frame_times.front();
        frame_times.pop_front();
    }
    PrivateFlipDisplay();
}

void VorpaGraphicsContext::DrawToBackBuffer()
{
    SetDrawingTarget(GetBackBuffer());
}

// --------------------------------------------------- owned images and fonts

// The window must never keep a freed image as a target: a pop would make it
// current again, a clip would be pushed on it, and a new image that the
// allocator places at its address would pass for the current target. The
// image takes its registered sub-images with it, so they go as well. Their
// stack entries take the target beneath them rather than vanish, so that each
// pop still undoes the push it belongs to. A window without a display has no
// back buffer beneath them: it is then left with nothing to draw to.
void VorpaGraphicsContext::FreeImage(VorpaImage* img)
{
    const ISIT it = imageset.find(img);
    if (it == imageset.end()) {
        return;
    }
    imageset.erase(it);
    if (img != nullptr) {
        VorpaImage* beneath = backbuffer;
        for (VorpaImage*& entry : draw_target_stack) {
            if (img->Holds(entry)) {
                entry = beneath;
            }
            beneath = entry;
        }
        if (img->Holds(drawing_target)) {
            Retarget(beneath);
        }
    }
    delete img;
}

void VorpaGraphicsContext::FreeAllImages()
{
    // Each FreeImage takes its image out of the set.
    const IMAGESET owned = imageset;
    for (VorpaImage* img : owned) {
        FreeImage(img);
    }
    VORPA_ASSERT(imageset.empty());
}

void VorpaGraphicsContext::FreeFont(VorpaFont* font)
{
    if (font == nullptr) {
        return;
    }
    const FSIT it = fontset.find(font);
    if (it == fontset.end()) {
        return;
    }
    fontset.erase(it);
    // The window is left without a default font rather than with a dead one.
    if (font == default_font) {
        default_font = nullptr;
    }
    delete font;
}

void VorpaGraphicsContext::FreeAllFonts()
{
    const FONTSET owned = fontset;
    for (VorpaFont* font : owned) {
        FreeFont(font);
    }
    VORPA_ASSERT(fontset.empty());
}

// ------------------------------------------------------------ mouse pointer

void VorpaGraphicsContext::ShowMouse()
{
    VORPA_REQUIRE(mp_manager);
    mp_manager->ShowMouse();
}

void VorpaGraphicsContext::HideMouse()
{
    VORPA_REQUIRE(mp_manager);
    mp_manager->HideMouse();
}

void VorpaGraphicsContext::SetMousePosition(int mousex, int mousey)
{
    VORPA_REQUIRE(mp_manager);
    mp_manager->SetMousePosition(mousex, mousey);
}

bool VorpaGraphicsContext::AcquireMousePointer(void* caller, MOUSE_POINTER_TYPE ptype, bool use_system_pointer)
{
    VORPA_REQUIRE_OR(mp_manager, false);
    return mp_manager->AcquireMousePointer(caller, ptype, use_system_pointer);
}

void VorpaGraphicsContext::ReleaseMousePointer(const void* caller)
{
    VORPA_REQUIRE(mp_manager);
    mp_manager->ReleaseMousePointer(caller);
}

void VorpaGraphicsContext::ReAcquireMouse()
{
    VORPA_REQUIRE(mp_manager);
    mp_manager->ReAcquireMouse();
}

bool VorpaGraphicsContext::SetCustomPointer(MousePointerInfo info)
{
    VORPA_REQUIRE_OR(mp_manager, false);
    return mp_manager->SetCustomPointer(info);
}

// ------------------------------------------------------- drawing targets

void VorpaGraphicsContext::PushDrawingTarget(VorpaImage* img)
{
    VORPA_REQUIRE(img);
    if (drawing_target != img) {
        SetDrawingTarget(img);
    }
    draw_target_stack.push_back(img);
}

void VorpaGraphicsContext::PopDrawingTarget()
{
    if (!draw_target_stack.empty()) {
        draw_target_stack.pop_back();
    }
    Retarget(draw_target_stack.empty() ? backbuffer : draw_target_stack.back());
}

// No target at all is what a window without a display has.
void VorpaGraphicsContext::Retarget(VorpaImage* target)
{
    if (target == drawing_target) {
        return;
    }
    if (target == nullptr) {
        drawing_target = nullptr;
        return;
    }
    SetDrawingTarget(target);
}

// Without a window or an image it changes nothing, now or when it ends.
DrawingTargeter::DrawingTargeter(VorpaGraphicsContext* window, VorpaImage* target_image)
{
    VORPA_REQUIRE(window);
    VORPA_REQUIRE(target_image);
    win = window;
    win->PushDrawingTarget(target_image);
}

DrawingTargeter::~DrawingTargeter()
{
    if (win != nullptr) {
        win->PopDrawingTarget();
    }
}
