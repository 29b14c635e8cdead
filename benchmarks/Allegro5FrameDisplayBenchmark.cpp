// One frame of what the chess client draws, through VorpaGraphicsContext and
// with the same raw Allegro 5 calls, on the same display: clear, a 20-pixel
// frame, a 1024 x 1024 board image, 32 tinted 128 x 128 sub-images, 32 lines
// of text, all under a 0.75 view scale, then the flip. Needs an X display
// (`make bench` runs it under Xvfb). The CPU time is the whole process's, so
// that the software renderer's own threads count too.

#include "ClientRunFolder.hpp"

#include "Vorpa/Logging.hpp"
#include "Vorpa/Transform.hpp"
#include "Vorpa/backends/Allegro5/Allegro5GraphicsContext.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Image.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"
#include "Vorpa/backends/Allegro5/Allegro5WindowManager.hpp"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The window side is (1024 + 2 * 20) * 3 / 4 = 798, so the framed board, 1064 pixels wide, exactly
// fills the window under the 0.75 view scale.
constexpr int kBoard = 1024;
constexpr int kFrame = 20;
constexpr int kWindow = (kBoard + 2 * kFrame) * 3 / 4;
constexpr int kTile = 128;
constexpr int kTiles = 32;
constexpr int kLines = 32;
constexpr float kScale = 0.75f;

// The window manager and one window, shared by both benchmarks.
struct Scene {
    // The window stays null when any initialization step fails or the created window is not an
    // Allegro5GraphicsContext; both benchmarks check it and skip rather than draw.
    std::unique_ptr<Allegro5WindowManager> manager;
    Allegro5GraphicsContext* window = nullptr;
};

// The scene is built on the first call that finds no window; a later call tries again when a
// earlier attempt left the window null.
Scene& TheScene()
{
    static Scene scene;
    if (scene.window == nullptr) {
        DisableLog();
        Allegro5System* sys = GetAllegro5System();
        // The chain stops at the first step that fails, and nothing after it runs.
        if (sys && sys->InitializeSystem() && sys->InitializeImages() && sys->InitializeFonts() &&
            sys->InitializeTTFFonts() && sys->InitializePrimitives()) {
            scene.manager = std::make_unique<Allegro5WindowManager>(sys, "A5WindowManager");
            // Before Allegro's exit-time uninstall, which would destroy the
            // queue the manager's thread waits on.
            std::atexit([] { TheScene().manager.reset(); });
            // The dynamic_cast gives null when the window is of another type, which makes the
            // benchmarks skip.
            scene.window = dynamic_cast<Allegro5GraphicsContext*>(
                scene.manager->CreateWindow("frame", kWindow, kWindow, VORPA_WINDOWED));
        }
    }
    return scene;
}

int TileX(int i)
{
    // Tiles run eight to a row, so tile 9 sits in column 1: x = 20 + 128 = 148.
    return kFrame + (i % 8) * kTile;
}

int TileY(int i)
{
    // Tile 9 is in row 9 / 8 = 1, y = 148; the 32 tiles fill four rows over the board's upper
    // half.
    return kFrame + (i / 8) * kTile;
}

const std::string& LineText(int i)
{
    // The lines are built once, on first use, so building the strings is never timed; i must lie
    // in [0, kLines).
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> made;
        for (int n = 0; n < kLines; ++n) {
            made.push_back(std::to_string(n + 1) + ". e2-e4 e7-e5  Ng1-f3 Nb8-c6");
        }
        return made;
    }();
    return lines[static_cast<std::size_t>(i)];
}

void BM_Frame_RawAllegro(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (scene.window == nullptr) {
        state.SkipWithError("no window: run under an X display");
        return;
    }
    ALLEGRO_DISPLAY* display = scene.window->AllegroDisplay();
    // The flag is set before the bitmaps are created, so they are video bitmaps like the
    // VIDEO_IMAGE images of the other benchmark.
    al_set_new_bitmap_flags(ALLEGRO_VIDEO_BITMAP);
    ALLEGRO_BITMAP* board = al_create_bitmap(kBoard, kBoard);
    // The sheet is 768 x 256, six tiles across and two down; its 12 sub-bitmaps share its pixels.
    ALLEGRO_BITMAP* sheet = al_create_bitmap(6 * kTile, 2 * kTile);
    std::vector<ALLEGRO_BITMAP*> tiles;
    for (int i = 0; i < 12; ++i) {
        // Tile 7 is cut at ((7 % 6) * 128, (7 / 6) * 128) = (128, 128).
        tiles.push_back(al_create_sub_bitmap(sheet, (i % 6) * kTile, (i / 6) * kTile, kTile, kTile));
    }
    // The font path, the -16 size and the flags are the same as in the LoadFont call of the other
    // benchmark, so both draw the same glyphs.
    ALLEGRO_FONT* font = al_load_ttf_font(vorpatest::kDejaVuSans, -16, 0);
    const ALLEGRO_COLOR tint = al_map_rgba(255, 220, 200, 255);
    const ALLEGRO_COLOR ink = al_map_rgba(250, 250, 250, 255);
    for (auto _ : state) {
        al_set_target_backbuffer(display);
        ALLEGRO_TRANSFORM view;
        al_identity_transform(&view);
        al_scale_transform(&view, kScale, kScale);
        al_use_transform(&view);
        al_clear_to_color(al_map_rgba(30, 30, 40, 255));
        // A 20-wide stroke is centred on its edges: at 10 it covers 0 to 20, and at 1024 + 30 =
        // 1054 it covers 1044 to 1064, around the board at 20 to 1044.
        al_draw_rectangle(kFrame / 2.0f, kFrame / 2.0f, kBoard + 1.5f * kFrame, kBoard + 1.5f * kFrame,
                          al_map_rgba(120, 80, 40, 255), kFrame);
        al_draw_bitmap(board, kFrame, kFrame, 0);
        for (int i = 0; i < kTiles; ++i) {
            // i % 12 cycles through the sheet's tiles, so tile 12 draws sub-bitmap 0 again.
            al_draw_tinted_bitmap(tiles[static_cast<std::size_t>(i % 12)], tint, TileX(i), TileY(i), 0);
        }
        for (int i = 0; i < kLines; ++i) {
            // The lines are 30 pixels apart: the last one starts at y = 24 + 30 * 31 = 954, inside
            // the 1064-pixel scene.
            al_draw_text(font, ink, kFrame + 4.0f, kFrame + 4.0f + 30.0f * i, 0, LineText(i).c_str());
        }
        // The identity is restored before the flip, as PopViewTransform does in the other
        // benchmark.
        al_identity_transform(&view);
        al_use_transform(&view);
        al_flip_display();
    }
    // The sub-bitmaps are destroyed before the sheet they were cut from.
    al_destroy_font(font);
    for (ALLEGRO_BITMAP* tile : tiles) {
        al_destroy_bitmap(tile);
    }
    al_destroy_bitmap(sheet);
    al_destroy_bitmap(board);
}
BENCHMARK(BM_Frame_RawAllegro)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_Frame_VorpaGraphicsContext(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (scene.window == nullptr) {
        state.SkipWithError("no window: run under an X display");
        return;
    }
    VorpaGraphicsContext* window = scene.window;
    VorpaImage* board = window->CreateImage(kBoard, kBoard, VIDEO_IMAGE, "board");
    VorpaImage* sheet = window->CreateImage(6 * kTile, 2 * kTile, VIDEO_IMAGE, "sheet");
    std::vector<std::unique_ptr<VorpaImage>> tiles;
    for (int i = 0; i < 12; ++i) {
        tiles.emplace_back(window->CreateSubImage(sheet, (i % 6) * kTile, (i / 6) * kTile, kTile, kTile, "tile"));
    }
    VorpaFont* font = window->LoadFont(vorpatest::kDejaVuSans, -16, 0, VIDEO_IMAGE);
    const VorpaColor tint(255, 220, 200, 255);
    const VorpaColor ink(250, 250, 250, 255);
    Transformer* transformer = window->GetTransformer();
    Transform view(transformer->GetIdentityTransform());
    view.Scale(kScale, kScale, 1.0);
    for (auto _ : state) {
        window->DrawToBackBuffer();
        transformer->PushViewTransform(view);
        window->Clear(VorpaColor(30, 30, 40, 255));
        // Here the third and fourth arguments are 1044, where the raw call passes 1054 as its far
        // corner; 10 + 1044 = 1054.
        window->DrawRectangle(kFrame / 2.0f, kFrame / 2.0f, kBoard + float(kFrame), kBoard + float(kFrame),
                              float(kFrame), VorpaColor(120, 80, 40, 255));
        window->Draw(board, float(kFrame), float(kFrame), DRAW_NORMAL);
        for (int i = 0; i < kTiles; ++i) {
            window->DrawTinted(tiles[static_cast<std::size_t>(i % 12)].get(), TileX(i), TileY(i), tint);
        }
        for (int i = 0; i < kLines; ++i) {
            window->DrawTextString(font, LineText(i), kFrame + 4.0f, kFrame + 4.0f + 30.0f * i, ink, HALIGN_LEFT,
                                   VALIGN_TOP);
        }
        // Each push is paired with a pop in the same iteration, so the view stack does not grow
        // from one frame to the next.
        transformer->PopViewTransform();
        window->FlipDisplay();
    }
    // Clearing the tiles frees the sub-images before the sheet they are cut from is freed.
    tiles.clear();
    window->FreeImage(sheet);
    window->FreeImage(board);
    window->FreeFont(font);
}
BENCHMARK(BM_Frame_VorpaGraphicsContext)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

} // namespace
