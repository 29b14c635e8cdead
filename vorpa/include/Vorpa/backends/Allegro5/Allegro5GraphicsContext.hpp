#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5GRAPHICSCONTEXT_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5GRAPHICSCONTEXT_HPP

// A window on one Allegro 5 display, made only by the Allegro 5 window
// manager. Its default font is the window's own setting ("Verdana.ttf" at
// -16, monochrome, from the working directory), not the library-wide default
// of Font.hpp; without that file the window uses Allegro's built-in font.
//
// Integer primitives put their coordinates on pixel centres (filled
// rectangles and filled rounded rectangles excepted); float primitives pass
// coordinates unchanged. Every drawing call draws to the thread's current
// target: the window is created, drawn and destroyed on one thread.
//
// Destroy frees the back-buffer image with the display: a destroyed window
// has no drawing target, and drawing to it is refused (a failed
// precondition: the debug program ends, release draws nothing).
//
// A window that another X client destroys is gone for its user: at the
// first flip after the server's refusal of a request naming it has reached
// the program (under Xvfb the flip's own drawing makes one and waits for the
// answer; another driver may take a frame or two more) the window says so in one line on standard error (and in the log) and
// emits VORPA_EVENT_DISPLAY_CLOSE, with its size and no position, once, as its
// close button would; a program closes it as it does on that button. Until it
// is closed the display stays, and drawing to it changes nothing.
//
// VORPA_DIRECT3D has no meaning on this platform: it is refused with an error
// line and the window is made without it.

#include "Vorpa/GraphicsContext.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Image.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Transform.hpp"

#include <allegro5/allegro.h>

#include <cstdint>
#include <string>
#include <vector>

class Allegro5WindowManager;

struct BLENDER {
    std::int32_t blender_op;
    std::int32_t blender_src;
    std::int32_t blender_dest;
};

class Allegro5GraphicsContext : public VorpaGraphicsContext {
public:
    using VorpaGraphicsContext::Draw;
    using VorpaGraphicsContext::DrawFilledRectangle;
    using VorpaGraphicsContext::DrawFilledRoundedRectangle;
    using VorpaGraphicsContext::DrawRectangle;
    using VorpaGraphicsContext::DrawRoundedRectangle;
    using VorpaGraphicsContext::DrawStretchedRegion;

    // A negative size counts as 0; with both sizes above 0 it is created.
    // The window manager that makes the window hands itself over: the
    // window registers its display there, and its system is the manager's.
    Allegro5GraphicsContext(Allegro5WindowManager* owner, std::string objname, int width, int height, int flags);
    // A window made without a manager asks the running system for its
    // manager and its system whenever it needs them (Allegro5System::Current).
    Allegro5GraphicsContext(std::string objname, int width, int height, int flags);
    ~Allegro5GraphicsContext() override;

protected:
    void PrivateFlipDisplay() override;

public:
    VorpaSystem* GetSystem() override;
    bool Create(int width, int height, int flags) override;
    bool Valid() override { return display != nullptr; }
    void Destroy() override;
    void AcknowledgeResize() override;
    int XPos() override;
    int YPos() override;

    void Clear(VorpaColor c) override;
    void SetCopyBlender() override;
    void SetFullCopyBlender() override;
    void SetPMAlphaBlender() override;
    void SetNoPMAlphaBlender() override;
    void RestoreLastBlendingState() override;

    void PutPixel(int x, int y, VorpaColor c) override;
    void DrawLine(int x1, int y1, int x2, int y2, VorpaColor c) override;
    void DrawRectangle(int x, int y, int w, int h, int thickness, VorpaColor c) override;
    void DrawFilledRectangle(int x, int y, int w, int h, VorpaColor c) override;
    void DrawRoundedRectangle(int x, int y, int w, int h, int rx, int ry, VorpaColor c) override;
    void DrawFilledRoundedRectangle(int x, int y, int w, int h, int rx, int ry, VorpaColor c) override;
    void DrawCircle(int cx, int cy, int radius, int thickness, VorpaColor c) override;
    void DrawFilledCircle(int cx, int cy, int radius, VorpaColor c) override;
    void DrawEllipse(int cx, int cy, int rx, int ry, int thickness, VorpaColor c) override;
    void DrawFilledEllipse(int cx, int cy, int rx, int ry, VorpaColor c) override;
    void DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, int thickness, VorpaColor c) override;
    void DrawFilledTriangle(int x1, int y1, int x2, int y2, int x3, int y3, VorpaColor c) override;

    void PutPixel(float x, float y, VorpaColor c) override;
    void DrawLine(float x1, float y1, float x2, float y2, float thickness, VorpaColor c) override;
    void DrawRectangle(float x, float y, float w, float h, float thickness, VorpaColor c) override;
    void DrawFilledRectangle(float x, float y, float w, float h, VorpaColor c) override;
    void DrawRoundedRectangle(float x, float y, float w, float h, float rx, float ry, float thickness,
                              VorpaColor c) override;
    void DrawFilledRoundedRectangle(float x, float y, float w, float h, float rx, float ry, VorpaColor c) override;
    void DrawCircle(float cx, float cy, float radius, float thickness, VorpaColor c) override;
    void DrawFilledCircle(float cx, float cy, float radius, VorpaColor c) override;
    void DrawEllipse(float cx, float cy, float rx, float ry, float thickness, VorpaColor c) override;
    void DrawFilledEllipse(float cx, float cy, float rx, float ry, VorpaColor c) override;
    void DrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3, float thickness,
                      VorpaColor c) override;
    void DrawFilledTriangle(float x1, float y1, float x2, float y2, float x3, float y3, VorpaColor c) override;

    void DrawShadedRectangle(const Rectangle* r, VorpaColor tl, VorpaColor tr, VorpaColor br,
                             VorpaColor bl) override;
    void DrawShadedQuad(float x1, float y1, VorpaColor c1, float x2, float y2, VorpaColor c2, float x3, float y3,
                        VorpaColor c3, float x4, float y4, VorpaColor c4) override;

    void Draw(VorpaImage* img, float x, float y, int flags) override;
    void DrawRegion(VorpaImage* img, Rectangle src, float x, float y, int flags) override;
    void DrawStretchedRegion(VorpaImage* img, float sx, float sy, float sw, float sh, float dx, float dy, float dw,
                             float dh, int flags) override;
    void DrawTinted(VorpaImage* img, int x, int y, VorpaColor col) override;
    void DrawTintedRegion(VorpaImage* img, Rectangle src, float x, float y, VorpaColor col) override;
    void ConvertColorToAlpha(VorpaImage* img, VorpaColor alpha_color) override;

    void DrawTextString(VorpaFont* font, std::string str, float x, float y, VorpaColor c, HALIGNMENT halign,
                        VALIGNMENT valign) override;

    VorpaImage* GetBackBuffer() override;
    VorpaImage* GetScreen() override { return nullptr; }
    VorpaImage* GetDrawingTarget() override { return drawing_target; }
    void HoldDrawing() override;
    void ReleaseDrawing() override;
    void SetDrawingTarget(VorpaImage* dest) override;

    VorpaImage* EmptyImage(std::string iname) override;
    VorpaImage* CloneImage(VorpaImage* img, std::string iname) override;
    VorpaImage* CreateSubImage(VorpaImage* parent, int x, int y, int width, int height,
                               std::string iname) override;
    VorpaImage* CreateImage(int width, int height, IMAGE_TYPE type, std::string iname) override;
    VorpaImage* LoadImageFromFile(std::string file, IMAGE_TYPE type) override;
    VorpaFont* LoadFont(std::string file, int height, int flags, IMAGE_TYPE type) override;

    Transformer* GetTransformer() override { return &allegro5transformer; }
    void MakeDisplayCurrent() override;

    void LoadDefaultFont();
    void ResetBackBuffer();
    void StoreBlender();
    void RestoreBlender();
    // The window owns the image; an adopted bitmap goes with it.
    VorpaImage* AdoptImage(ALLEGRO_BITMAP* bitmap, std::string iname);
    VorpaImage* ReferenceImage(ALLEGRO_BITMAP* bitmap, std::string iname);
    ALLEGRO_DISPLAY* AllegroDisplay() const { return display; }
    BLENDER CurrentBlender() const { return {blender_op, blender_src, blender_dest}; }

private:
    // False, after a failed precondition, while there is nothing to draw to.
    bool CanDraw() const;
    void ApplyBlender(BLENDER blender);
    // The manager that made the window, or the running system's.
    Allegro5WindowManager* Manager() const;
    void RegisterDisplay();
    void DestroyDisplay();
    void NoticeDestroyedElsewhere();

    Allegro5WindowManager* const made_by;
    ALLEGRO_DISPLAY* display = nullptr;
    // The display's X window was destroyed by another client and the window
    // has asked to be closed for it.
    bool close_asked_for_destroyed = false;
    Allegro5Image realbackbuffer{"A5GC::realbackbuffer"};
    std::int32_t blender_op = ALLEGRO_ADD;
    std::int32_t blender_src = ALLEGRO_ONE;
    std::int32_t blender_dest = ALLEGRO_INVERSE_ALPHA;
    std::vector<BLENDER> blender_stack;
    Allegro5Transformer allegro5transformer;
};

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5GRAPHICSCONTEXT_HPP
