// The chess client's work done with Allegro 5 alone, the yardstick of
// zelk_client_display_benchmark: the same start-up (every addon and input
// device the client asks for), the same window of 1024 x 768 with OpenGL,
// the same run directory (the default font "Verdana.ttf" at -16, monochrome,
// the tile sheet), and the same frame on every tick of a 60 Hz timer: black
// clear, the green frame, the board image, the 32 tinted pieces of the first
// position, the picked-up square's frame, the 32 lines of White's side list.
// The left button marks the square under the pointer as picked up, the right
// button clears it; Escape or the close button ends it with status 0.

#include "ClientRunFolder.hpp"

#include <allegro5/allegro.h>
#include <allegro5/allegro_acodec.h>
#include <allegro5/allegro_audio.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <malloc.h>

namespace {

constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 768;
constexpr int kBoard = 1024;
constexpr int kSquare = 128;
constexpr float kScale = 0.75f;
constexpr int kFrameThickness = 20;
constexpr int kSideListWidth = 240;

// Tile sheet columns, and the back rank from A to H.
enum Tile { kPawn, kKnight, kBishop, kRook, kQueen, kKing };
constexpr std::array<Tile, 8> kBackRank = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};

// White's side list in the first position, as the client draws it.
const std::array<const char*, 32> kSideList = {
    "WHITE PAWNA  ", "A4 A3 ", "WHITE PAWNB  ", "B4 B3 ",
    "WHITE PAWNC  ", "C4 C3 ", "WHITE PAWND  ", "D4 D3 ",
    "WHITE PAWNE  ", "E4 E3 ", "WHITE PAWNF  ", "F4 F3 ",
    "WHITE PAWNG  ", "G4 G3 ", "WHITE PAWNH  ", "H4 H3 ",
    "WHITE KNIGHTB  ", "C3 A3 ", "WHITE KNIGHTG  ", "H3 F3 ",
    "WHITE BISHOPC  ", "", "WHITE BISHOPF  ", "",
    "WHITE ROOKA  ", "", "WHITE ROOKH  ", "",
    "WHITE QUEEND  ", "", "WHITE KINGE  ", "",
};

struct Scene {
    ALLEGRO_DISPLAY* display = nullptr;
    ALLEGRO_FONT* font = nullptr;
    ALLEGRO_BITMAP* board = nullptr;
    ALLEGRO_BITMAP* sheet = nullptr;
    std::array<ALLEGRO_BITMAP*, 12> tiles{}; // Black's six, then White's
    ALLEGRO_COLOR black{};
    ALLEGRO_COLOR white{};
    ALLEGRO_TRANSFORM view{};
    ALLEGRO_TRANSFORM inverse{};
    int picked_col = -1;
    int picked_row = -1;
    int pointer_col = -1;
    int pointer_row = -1;
};

void StartAllegro()
{
    al_install_system(ALLEGRO_VERSION_INT, std::atexit);
    al_init_image_addon();
    al_init_font_addon();
    al_init_ttf_addon();
    al_install_audio();
    al_init_acodec_addon();
    al_init_primitives_addon();
    al_install_keyboard();
    al_install_mouse();
    al_install_joystick();
    al_install_touch_input();
}

void CutTiles(Scene& scene)
{
    scene.sheet = al_load_bitmap(vorpatest::kTileSheetName);
    if (scene.sheet == nullptr) {
        std::fprintf(stderr, "no tile sheet \"%s\": the pieces are not drawn\n", vorpatest::kTileSheetName);
        return;
    }
    for (int i = 0; i < 12; ++i) {
        scene.tiles[std::size_t(i)] = al_create_sub_bitmap(scene.sheet, (i % 6) * kSquare, (i / 6) * kSquare, kSquare, kSquare);
    }
}

// Magenta on the dark squares (A1 dark), cyan on the light ones.
void BuildBoard(Scene& scene)
{
    scene.black = al_map_rgb(255, 0, 255);
    scene.white = al_map_rgb(0, 255, 255);
    scene.board = al_create_bitmap(kBoard, kBoard);
    al_set_target_bitmap(scene.board);
    al_clear_to_color(al_map_rgb(0, 0, 0));
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
            const float x = float(col * kSquare);
            const float y = float((7 - row) * kSquare);
            al_draw_filled_rectangle(x, y, x + kSquare, y + kSquare, col % 2 == row % 2 ? scene.black : scene.white);
        }
    }
}

bool OpenWindow(Scene& scene)
{
    al_set_new_display_flags(ALLEGRO_WINDOWED | ALLEGRO_OPENGL);
    scene.display = al_create_display(kWindowWidth, kWindowHeight);
    if (scene.display == nullptr) {
        return false;
    }
    scene.font = al_load_ttf_font("Verdana.ttf", -16, ALLEGRO_TTF_MONOCHROME);
    if (scene.font == nullptr) {
        scene.font = al_create_builtin_font();
    }
    CutTiles(scene);
    BuildBoard(scene);
    al_identity_transform(&scene.view);
    al_scale_transform(&scene.view, kScale, kScale);
    al_copy_transform(&scene.inverse, &scene.view);
    al_invert_transform(&scene.inverse);
    return true;
}

void DrawSquareFrame(int col, int row, ALLEGRO_COLOR outer, ALLEGRO_COLOR inner)
{
    const float x = float(col * kSquare);
    const float y = float((7 - row) * kSquare);
    al_draw_rectangle(x + 0.5f, y + 0.5f, x + kSquare - 1, y + kSquare - 1, outer, 10.0f);
    al_draw_rectangle(x + 0.5f, y + 0.5f, x + kSquare - 1, y + kSquare - 1, inner, 5.0f);
}

void DrawPieces(const Scene& scene)
{
    if (scene.sheet == nullptr) {
        return;
    }
    const auto draw = [&scene](int tile, bool white, int col, int row) {
        al_draw_tinted_bitmap(scene.tiles[std::size_t(tile + (white ? 6 : 0))], white ? scene.white : scene.black,
                              float(col * kSquare), float((7 - row) * kSquare), 0);
    };
    for (int col = 0; col < 8; ++col) {
        draw(kBackRank[std::size_t(col)], true, col, 0);
        draw(kPawn, true, col, 1);
        draw(kPawn, false, col, 6);
        draw(kBackRank[std::size_t(col)], false, col, 7);
    }
}

void DrawFrame(const Scene& scene)
{
    al_set_target_backbuffer(scene.display);
    al_use_transform(&scene.view);
    al_clear_to_color(al_map_rgb(0, 0, 0));
    const float edge = -kFrameThickness / 2.0f + 0.5f;
    al_draw_rectangle(edge, edge, kBoard + kFrameThickness / 2.0f - 1, kBoard + kFrameThickness / 2.0f - 1,
                      al_map_rgb(0, 255, 0), float(kFrameThickness));
    al_draw_bitmap(scene.board, 0, 0, 0);
    DrawPieces(scene);
    if (scene.picked_col >= 0) {
        DrawSquareFrame(scene.picked_col, scene.picked_row, scene.black, scene.white);
    }
    ALLEGRO_TRANSFORM identity;
    al_identity_transform(&identity);
    al_use_transform(&identity);
    float y = 10.0f;
    for (std::size_t i = 0; i < kSideList.size(); ++i) {
        al_draw_text(scene.font, al_map_rgb(255, 255, 255), float(kWindowWidth - kSideListWidth), y, 0, kSideList[i]);
        y += i % 2 == 0 ? 10.0f : 12.0f;
    }
    al_flip_display();
}

void Point(Scene& scene, int x, int y)
{
    float bx = float(x);
    float by = float(y);
    al_transform_coordinates(&scene.inverse, &bx, &by);
    const int col = int(bx / kSquare);
    const int row = int((kBoard - by) / kSquare);
    const bool on_board = bx >= 0 && by >= 0 && col < 8 && row >= 0 && row < 8;
    scene.pointer_col = on_board ? col : -1;
    scene.pointer_row = on_board ? row : -1;
}

// True when the event ends the program.
bool Handle(Scene& scene, const ALLEGRO_EVENT& event, bool& redraw)
{
    switch (event.type) {
    case ALLEGRO_EVENT_DISPLAY_CLOSE:
        return true;
    case ALLEGRO_EVENT_KEY_DOWN:
        return event.keyboard.keycode == ALLEGRO_KEY_ESCAPE;
    case ALLEGRO_EVENT_MOUSE_AXES:
        Point(scene, event.mouse.x, event.mouse.y);
        break;
    case ALLEGRO_EVENT_MOUSE_BUTTON_DOWN:
        scene.picked_col = event.mouse.button == 1 ? scene.pointer_col : -1;
        scene.picked_row = event.mouse.button == 1 ? scene.pointer_row : -1;
        break;
    case ALLEGRO_EVENT_TIMER:
        redraw = true;
        break;
    default:
        break;
    }
    return false;
}

void RunEventLoop(Scene& scene)
{
    ALLEGRO_EVENT_QUEUE* const queue = al_create_event_queue();
    ALLEGRO_TIMER* const timer = al_create_timer(1.0 / 60.0);
    al_register_event_source(queue, al_get_display_event_source(scene.display));
    al_register_event_source(queue, al_get_keyboard_event_source());
    al_register_event_source(queue, al_get_mouse_event_source());
    al_register_event_source(queue, al_get_timer_event_source(timer));
    al_start_timer(timer);
    bool redraw = true;
    bool quit = false;
    while (!quit) {
        if (redraw) {
            DrawFrame(scene);
            redraw = false;
        }
        ALLEGRO_EVENT event;
        al_wait_for_event(queue, &event);
        quit = Handle(scene, event, redraw);
        while (!quit && al_get_next_event(queue, &event)) {
            quit = Handle(scene, event, redraw);
        }
    }
    al_destroy_timer(timer);
    al_destroy_event_queue(queue);
}

} // namespace

int main()
{
    // Otherwise glibc gives the top of this small heap back to the kernel
    // after every frame and takes it again in the next (three brk calls and
    // their page faults a frame, some 5 ms of the main thread under Xvfb): a
    // cost of this program's heap layout, not of Allegro's drawing, which
    // the client's larger heap does not pay. The yardstick leaves it out.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    StartAllegro();
    Scene scene;
    if (!OpenWindow(scene)) {
        std::fputs("no window\n", stderr);
        return EXIT_FAILURE;
    }
    RunEventLoop(scene);
    return EXIT_SUCCESS;
}
