#ifndef VORPA_GRAPHICSCONTEXT_HPP
#define VORPA_GRAPHICSCONTEXT_HPP

// The library's window: one native window and everything that draws into it.
// A backend implements the drawing interface (primitives in integer and float
// coordinates, images, text, blending, the back buffer, the drawing target,
// image and font creation, transforms); this class adds, once for every
// backend, what needs no platform: forwarders taking a Rectangle, aligned,
// centred, fitted, covering and stretched image drawing, multi-line and GUI
// text, the frame-time window, the stack of drawing targets, the images and
// fonts the window owns, the mouse-pointer forwarders and claiming the window
// for drawing.
//
// A derived class that overrides the drawing operations hides the forwarders
// of the same names: it brings them back with using-declarations. Integer and
// float primitives share names, so callers pass either ints or floats, never
// doubles.

#include "Vorpa/Alignment.hpp"
#include "Vorpa/Area.hpp"
#include "Vorpa/Color.hpp"
#include "Vorpa/EventQueue.hpp"
#include "Vorpa/Font.hpp"
#include "Vorpa/Image.hpp"
#include "Vorpa/MousePointer.hpp"
#include "Vorpa/Object.hpp"

#include <list>
#include <string>
#include <unordered_set>

class VorpaSystem;
class VorpaThread;
class VorpaMutex;
class Transformer;

// Bit flags of a new window; Allegro 5's own display-flag values.
enum VORPA_DISPLAY_FLAGS {
    VORPA_WINDOWED = 1,
    VORPA_FULLSCREEN = 2,
    VORPA_OPENGL = 4,
    VORPA_DIRECT3D = 8,
    VORPA_RESIZABLE = 16,
    VORPA_NOFRAME = 32,
    VORPA_GENERATE_EXPOSE_EVENTS = 64,
    VORPA_OPENGL_3_0 = 128,
    VORPA_OPENGL_FORWARD_COMPATIBLE = 256,
    VORPA_FULLSCREEN_WINDOW = 512,
    VORPA_MINIMIZED = 1024,
    VORPA_USE_PROGRAMMABLE_PIPELINE = 2048
};

enum IMAGE_DRAWING_FLAGS {
    DRAW_NORMAL = 0,
    DRAW_HFLIP = 1,
    DRAW_VFLIP = 2,
    DRAW_HVFLIP = 3
};

enum QUADRANT_DIR {
    QUADRANT_NE = 0,
    QUADRANT_NW = 1,
    QUADRANT_SW = 2,
    QUADRANT_SE = 3
};

// Read by no operation; kept for programs that space GUI text by it.
extern unsigned int GUI_TEXT_LINE_SPACING;

// The default font of every window created from now on ("Verdana.ttf" at
// -16, monochrome). A program may change them before it creates a window; a
// window copies them when it is built. These, not the library-wide settings
// of Font.hpp (DefaultFontPath and its kin), are what a window uses.
extern const char* vorpa_default_font_path;
extern int vorpa_default_font_size;
extern int vorpa_default_font_flags;

class VorpaGraphicsContext : public VorpaObject, public VorpaEventSource {
public:
    typedef std::unordered_set<VorpaImage*> IMAGESET;
    typedef IMAGESET::iterator ISIT;
    typedef std::unordered_set<VorpaFont*> FONTSET;
    typedef FONTSET::iterator FSIT;

    VorpaGraphicsContext(std::string objclass, std::string objname);
    VorpaGraphicsContext(const VorpaGraphicsContext&) = delete;
    VorpaGraphicsContext& operator=(const VorpaGraphicsContext&) = delete;
    // Only the containers: the backend's Destroy frees the images and fonts.
    ~VorpaGraphicsContext() override = default;

protected:
    // Shows the back buffer; called only by FlipDisplay.
    virtual void PrivateFlipDisplay() = 0;

public:
    virtual VorpaSystem* GetSystem() = 0;
    // flags are VORPA_DISPLAY_FLAGS.
    virtual bool Create(int width, int height, int flags) = 0;
    virtual bool Valid() = 0;
    // Frees every owned image and font, then closes the native window.
    virtual void Destroy() = 0;
    virtual void AcknowledgeResize() = 0;
    virtual int XPos() = 0;
    virtual int YPos() = 0;

    // Fills the whole drawing target.
    virtual void Clear(VorpaColor c) = 0;
    // Each saves the current blending state first.
    virtual void SetCopyBlender() = 0;
    virtual void SetFullCopyBlender() = 0;
    virtual void SetPMAlphaBlender() = 0;
    virtual void SetNoPMAlphaBlender() = 0;
    virtual void RestoreLastBlendingState() = 0;

    virtual void PutPixel(int x, int y, VorpaColor c) = 0;
    virtual void DrawLine(int x1, int y1, int x2, int y2, VorpaColor c) = 0;
    virtual void DrawRectangle(int x, int y, int w, int h, int thickness, VorpaColor c) = 0;
    virtual void DrawFilledRectangle(int x, int y, int w, int h, VorpaColor c) = 0;
    virtual void DrawRoundedRectangle(int x, int y, int w, int h, int rx, int ry, VorpaColor c) = 0;
    virtual void DrawFilledRoundedRectangle(int x, int y, int w, int h, int rx, int ry, VorpaColor c) = 0;
    virtual void DrawCircle(int cx, int cy, int radius, int thickness, VorpaColor c) = 0;
    virtual void DrawFilledCircle(int cx, int cy, int radius, VorpaColor c) = 0;
    virtual void DrawEllipse(int cx, int cy, int rx, int ry, int thickness, VorpaColor c) = 0;
    virtual void DrawFilledEllipse(int cx, int cy, int rx, int ry, VorpaColor c) = 0;
    virtual void DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, int thickness, VorpaColor c) = 0;
    virtual void DrawFilledTriangle(int x1, int y1, int x2, int y2, int x3, int y3, VorpaColor c) = 0;

    virtual void PutPixel(float x, float y, VorpaColor c) = 0;
    virtual void DrawLine(float x1, float y1, float x2, float y2, float thickness, VorpaColor c) = 0;
    virtual void DrawRectangle(float x, float y, float w, float h, float thickness, VorpaColor c) = 0;
    virtual void DrawFilledRectangle(float x, float y, float w, float h, VorpaColor c) = 0;
    virtual void DrawRoundedRectangle(float x, float y, float w, float h, float rx, float ry, float thickness,
                                      VorpaColor c) = 0;
    virtual void DrawFilledRoundedRectangle(float x, float y, float w, float h, float rx, float ry, VorpaColor c) = 0;
    virtual void DrawCircle(float cx, float cy, float radius, float thickness, VorpaColor c) = 0;
    virtual void DrawFilledCircle(float cx, float cy, float radius, VorpaColor c) = 0;
    virtual void DrawEllipse(float cx, float cy, float rx, float ry, float thickness, VorpaColor c) = 0;
    virtual void DrawFilledEllipse(float cx, float cy, float rx, float ry, VorpaColor c) = 0;
    virtual void DrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3, float thickness,
                              VorpaColor c) = 0;
    virtual void DrawFilledTriangle(float x1, float y1, float x2, float y2, float x3, float y3, VorpaColor c) = 0;

    // One colour per corner.
    virtual void DrawShadedRectangle(const Rectangle* r, VorpaColor tl, VorpaColor tr, VorpaColor br,
                                     VorpaColor bl) = 0;
    virtual void DrawShadedQuad(float x1, float y1, VorpaColor c1, float x2, float y2, VorpaColor c2, float x3,
                                float y3, VorpaColor c3, float x4, float y4, VorpaColor c4) = 0;

    // flags are IMAGE_DRAWING_FLAGS.
    virtual void Draw(VorpaImage* img, float x, float y, int flags) = 0;
    virtual void DrawRegion(VorpaImage* img, Rectangle src, float x, float y, int flags) = 0;
    virtual void DrawStretchedRegion(VorpaImage* img, float sx, float sy, float sw, float sh, float dx, float dy,
                                     float dw, float dh, int flags) = 0;
    virtual void DrawTinted(VorpaImage* img, int x, int y, VorpaColor col) = 0;
    virtual void DrawTintedRegion(VorpaImage* img, Rectangle src, float x, float y, VorpaColor col) = 0;
    virtual void ConvertColorToAlpha(VorpaImage* img, VorpaColor alpha_color) = 0;

    // One line of text aligned at x, y.
    virtual void DrawTextString(VorpaFont* font, std::string str, float x, float y, VorpaColor c,
                                HALIGNMENT halign, VALIGNMENT valign) = 0;

    virtual VorpaImage* GetBackBuffer() = 0;
    // An image of the screen, when the platform has one.
    virtual VorpaImage* GetScreen() = 0;
    virtual VorpaImage* GetDrawingTarget() = 0;
    // Begin and end a batch of image drawing.
    virtual void HoldDrawing() = 0;
    virtual void ReleaseDrawing() = 0;
    // Records dest in drawing_target.
    virtual void SetDrawingTarget(VorpaImage* dest) = 0;

    // Images made here belong to the window, except sub-images, which belong
    // to whoever asked for them.
    virtual VorpaImage* EmptyImage(std::string iname) = 0;
    virtual VorpaImage* CloneImage(VorpaImage* img, std::string iname) = 0;
    virtual VorpaImage* CreateSubImage(VorpaImage* parent, int x, int y, int width, int height,
                                       std::string iname) = 0;
    virtual VorpaImage* CreateImage(int width, int height, IMAGE_TYPE type, std::string iname) = 0;
    virtual VorpaImage* LoadImageFromFile(std::string file, IMAGE_TYPE type) = 0;
    // Into the window's fonts; null when it fails.
    virtual VorpaFont* LoadFont(std::string file, int height, int flags, IMAGE_TYPE type) = 0;

    virtual Transformer* GetTransformer() = 0;
    virtual void MakeDisplayCurrent() = 0;

    // Claims the window for drawing without waiting; true when it got it.
    bool StartDrawing(VorpaThread* draw_thread);
    void CompleteDrawing(VorpaThread* draw_thread);

    // Flips over the last (at most maxframes) flip-to-flip intervals; 0
    // before the first flip.
    float GetFPS() const;
    void SetOurThread(VorpaThread* t) { our_thread = t; }
    int Width() const { return scrw; }
    int Height() const { return scrh; }

    void DrawRectangle(Rectangle r, int thickness, VorpaColor c);
    void DrawFilledRectangle(Rectangle r, VorpaColor c);
    void DrawRoundedRectangle(Rectangle r, int rx, int ry, VorpaColor c);
    void DrawFilledRoundedRectangle(Rectangle r, int rx, int ry, VorpaColor c);
    void DrawFilledQuarterEllipse(Rectangle r, QUADRANT_DIR dir, VorpaColor c);

    // x, y name the point of the image that the alignment gives.
    void Draw(VorpaImage* img, float x, float y, HALIGNMENT halign, VALIGNMENT valign, int flags);
    void DrawStretchedRegion(VorpaImage* img, Rectangle src, Rectangle dest, int flags);
    void DrawStretched(VorpaImage* img, Rectangle dest, int flags);
    void DrawImageStretch(VorpaImage* img, Rectangle dest, int flags);
    // The image lies centred in dest: unscaled, scaled to fit inside, or
    // scaled to cover dest. The drawing target is clipped to dest, but a clip
    // is in the target's pixels while dest is in drawing coordinates, so the
    // clip keeps the image within dest only under an identity view transform.
    void DrawImageCenter(VorpaImage* img, Rectangle dest, int flags);
    void DrawImageFit(VorpaImage* img, Rectangle dest, int flags);
    void DrawImageCover(VorpaImage* img, Rectangle dest, int flags);

    void DrawMultiLineTextString(VorpaFont* font, std::string str, float x, float y, VorpaColor c,
                                 float line_spacing, HALIGNMENT halign, VALIGNMENT valign);
    // "&" marks the next character as the mnemonic, underlined; "&&" is one "&".
    void DrawGuiTextString(VorpaFont* font, std::string str, float x, float y, VorpaColor c, HALIGNMENT halign,
                           VALIGNMENT valign);

    void FlipDisplay();
    void DrawToBackBuffer();

    // Only images and fonts the window owns are deleted; others are left alone.
    void FreeImage(VorpaImage* img);
    void FreeAllImages();
    void FreeFont(VorpaFont* font);
    void FreeAllFonts();

    // The window's default font and the settings it was loaded from, copied
    // from vorpa_default_font_path and its kin when the window was built.
    VorpaFont* DefaultFont() const { return default_font; }
    std::string DefaultFontPath() const { return default_font_path; }
    int DefaultFontSize() const { return default_font_size; }
    int DefaultFontFlags() const { return default_font_flags; }

    void ShowMouse();
    void HideMouse();
    void SetMousePosition(int mousex, int mousey);
    bool AcquireMousePointer(void* caller, MOUSE_POINTER_TYPE ptype, bool use_system_pointer);
    void ReleaseMousePointer(const void* caller);
    void ReAcquireMouse();
    bool SetCustomPointer(MousePointerInfo info);

    // An empty stack draws to the back buffer.
    void PushDrawingTarget(VorpaImage* img);
    void PopDrawingTarget();

protected:
    int scrw = 0;
    int scrh = 0;
    VorpaImage* backbuffer = nullptr;
    VorpaImage* drawing_target = nullptr;
    std::list<VorpaImage*> draw_target_stack; // newest at the back
    IMAGESET imageset;
    FONTSET fontset;
    MousePointerManager* mp_manager = nullptr; // the backend's
    float maxframes = 60.0f;
    float numframes = 0.0f;
    float total_frame_time = 0.0f;
    std::list<float> frame_times; // oldest at the front
    float previoustime = 0.0f;
    float currenttime = 0.0f;
    VorpaFont* default_font = nullptr; // one of fontset
    std::string default_font_path;
    int default_font_size;
    int default_font_flags;
    VorpaThread* our_thread = nullptr;
    VorpaMutex* window_mutex = nullptr; // the backend's

private:
    // Through SetDrawingTarget when it changes; null leaves no target.
    void Retarget(VorpaImage* target);
};

// Sends a window's drawing to one image for the life of a block.
class DrawingTargeter {
public:
    DrawingTargeter(VorpaGraphicsContext* window, VorpaImage* target_image);
    DrawingTargeter(const DrawingTargeter&) = delete;
    DrawingTargeter& operator=(const DrawingTargeter&) = delete;
    ~DrawingTargeter();

private:
    VorpaGraphicsContext* win = nullptr;
};

#endif // VORPA_GRAPHICSCONTEXT_HPP
