#ifndef VORPA_TESTS_TESTWINDOW_HPP
#define VORPA_TESTS_TESTWINDOW_HPP

// A window, mouse pointers and a window manager without a display: the window
// records every backend call it receives, in order, and makes test images and
// fonts; the pointer manager records what it is asked to show; the window
// manager makes test windows.

#include "TestGraphics.hpp"

#include "Vorpa/GraphicsContext.hpp"
#include "Vorpa/MousePointer.hpp"
#include "Vorpa/Mutexes.hpp"
#include "Vorpa/WindowManager.hpp"

#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vorpatest {

// One call a window received. Arguments are written "a,b,c": ints as they
// are, floats with %g and an "f" ("2.5f"), images and fonts by short name
// ("-" for null), texts in double quotes.
struct RecordedCall {
    std::string name;
    std::string args;
    VorpaColor color; // the call's colour, when it takes one

    std::string Text() const { return name + "(" + args + ")"; }
};

class TestMousePointer : public MousePointer {
public:
    // Valid when made from an info with an image, unless refused.
    explicit TestMousePointer(MousePointerInfo info, bool refuse = false);
    ~TestMousePointer() override;

    bool Create(MousePointerInfo info) override;
    void Free() override { made = false; }
    bool Valid() override { return made; }

    static int Live() { return live; }

private:
    static std::atomic<int> live;
    bool made = false;
};

// Like the backend's, it starts by acquiring the normal system pointer with
// itself as the bottom owner.
class TestMousePointerManager : public MousePointerManager {
public:
    explicit TestMousePointerManager(VorpaGraphicsContext* window);

    void ShowMouse() override { requests.push_back("show"); }
    void HideMouse() override { requests.push_back("hide"); }
    void SetMousePosition(int x, int y) override;

    // What has been selected, in order: "system BUSY", "custom GRAB".
    std::vector<std::string> shown;
    std::vector<std::string> requests;
    bool refuse_selection = false;
    bool refuse_creation = false;

    std::size_t OwnerCount() const { return mouse_owners.size(); }
    // Owners from oldest to newest.
    std::vector<const void*> Owners() const;
    MousePointer** CurrentSlot() const { return current_pointer; }
    MousePointer* CustomPointer(MOUSE_POINTER_TYPE type) { return custom_pointer_set[type]; }

protected:
    MousePointer* CreateMousePointer(MousePointerInfo info) override;
    bool SelectMousePointerDirect(MousePointer** slot) override;
};

class TestWindow : public VorpaGraphicsContext {
public:
    // The forwarders of the base share these names.
    using VorpaGraphicsContext::Draw;
    using VorpaGraphicsContext::DrawFilledRectangle;
    using VorpaGraphicsContext::DrawFilledRoundedRectangle;
    using VorpaGraphicsContext::DrawRectangle;
    using VorpaGraphicsContext::DrawRoundedRectangle;
    using VorpaGraphicsContext::DrawStretchedRegion;

    // Created at once when both sizes are above 0; valid until destroyed.
    explicit TestWindow(std::string objname = "TestWindow", int width = 640, int height = 480, int flags = 0);
    ~TestWindow() override;

    VorpaSystem* GetSystem() override { return system; }
    // Makes the back buffer, the window mutex, the pointer manager and the
    // default font, and targets the back buffer.
    bool Create(int width, int height, int flags) override;
    bool Valid() override { return valid; }
    void Destroy() override;
    void AcknowledgeResize() override { Record("AcknowledgeResize", ""); }
    int XPos() override { return valid ? 0 : -1; }
    int YPos() override { return valid ? 0 : -1; }

    void Clear(VorpaColor c) override;
    void SetCopyBlender() override { Record("SetCopyBlender", ""); }
    void SetFullCopyBlender() override { Record("SetFullCopyBlender", ""); }
    void SetPMAlphaBlender() override { Record("SetPMAlphaBlender", ""); }
    void SetNoPMAlphaBlender() override { Record("SetNoPMAlphaBlender", ""); }
    void RestoreLastBlendingState() override { Record("RestoreLastBlendingState", ""); }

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

    VorpaImage* GetBackBuffer() override { return backbuffer; }
    VorpaImage* GetScreen() override { return nullptr; }
    VorpaImage* GetDrawingTarget() override { return drawing_target; }
    void HoldDrawing() override { Record("HoldDrawing", ""); }
    void ReleaseDrawing() override { Record("ReleaseDrawing", ""); }
    void SetDrawingTarget(VorpaImage* dest) override;

    // Test images and fonts, owned as the backend's are.
    VorpaImage* EmptyImage(std::string iname) override;
    VorpaImage* CloneImage(VorpaImage* img, std::string iname) override;
    VorpaImage* CreateSubImage(VorpaImage* parent, int x, int y, int width, int height,
                               std::string iname) override;
    VorpaImage* CreateImage(int width, int height, IMAGE_TYPE type, std::string iname) override;
    // Never loads: the image has no pixels.
    VorpaImage* LoadImageFromFile(std::string file, IMAGE_TYPE type) override;
    // Loads unless fail_font_loads is set.
    VorpaFont* LoadFont(std::string file, int height, int flags, IMAGE_TYPE type) override;

    Transformer* GetTransformer() override { return &transformer; }
    void MakeDisplayCurrent() override { Record("MakeDisplayCurrent", ""); }

    // The recorded texts, in order; ClearCalls forgets them.
    std::vector<std::string> CallTexts() const;
    void ClearCalls() { calls.clear(); }

    // Reads of what the base keeps.
    const std::list<float>& FrameTimes() const { return frame_times; }
    float NumFrames() const { return numframes; }
    float TotalFrameTime() const { return total_frame_time; }
    float CurrentTime() const { return currenttime; }
    std::size_t TargetStackDepth() const { return draw_target_stack.size(); }
    bool OwnsImage(VorpaImage* img) const { return imageset.count(img) != 0; }
    bool OwnsFont(VorpaFont* font) const { return fontset.count(font) != 0; }
    std::size_t ImageCount() const { return imageset.size(); }
    std::size_t FontCount() const { return fontset.size(); }
    VorpaMutex* WindowMutex() const { return window_mutex; }
    TestMousePointerManager* PointerManager() const { return pointer_manager.get(); }
    // Drops the pointer manager, as a backend that has none yet.
    void DropPointerManager();

    std::vector<RecordedCall> calls;
    VorpaSystem* system = nullptr;
    bool fail_font_loads = false;
    RecordingTransformer transformer;

protected:
    void PrivateFlipDisplay() override { Record("PrivateFlipDisplay", ""); }

private:
    void Record(std::string name, std::string args, VorpaColor c = VorpaColor());
    void LoadDefaultFont();

    bool valid = false;
    std::unique_ptr<TestImage> own_backbuffer;
    std::unique_ptr<CXX11Mutex> own_window_mutex;
    std::unique_ptr<TestMousePointerManager> pointer_manager;
};

// Makes test windows; a window of a size of 0 or less is made but not valid.
class TestWindowManager : public VorpaWindowManager {
public:
    using VorpaWindowManager::SwitchIn;
    using VorpaWindowManager::SwitchOut;

    // Without a mutex the manager is as the backend factory first makes it.
    explicit TestWindowManager(VorpaSystem* sys, bool make_mutex = true);
    ~TestWindowManager() override;

    // Whether the id has an entry, and its window (null once destroyed).
    bool HasEntry(int window_eid);
    VorpaGraphicsContext* EntryOf(int window_eid);
    VorpaMutex* Mutex() const { return manager_mutex; }

    bool fail_creation = false;
    std::vector<int> focus_requests;

protected:
    VorpaGraphicsContext* PrivateCreateWindow(std::string objname, int width, int height, int flags) override;
    int PrivateGiveWindowFocus(int window_eid) override;

private:
    std::unique_ptr<CXX11Mutex> own_mutex;
};

} // namespace vorpatest

#endif // VORPA_TESTS_TESTWINDOW_HPP
