// Draws the client's piece tile sheet from the chess glyphs of a TrueType
// font (DejaVu Sans has them):
//
//   zelk_tilesheet <font.ttf> <output.png>
//
// Six 128 x 128 tiles a row, pawn to king; Black's pieces on top, White's
// below. The client tints every tile with its side's colour and puts it on
// squares of that same colour, so a piece is a light grey body in a thick,
// nearly black outline: tinting multiplies, and the outline stays dark on
// any square. Black's body is a darker grey than White's, so that the two
// sides differ even when their colours are alike.
//
// A piece is the font's outline glyph: what its outer line encloses is the
// body, its own lines stay dark, and its silhouette widened by a few pixels
// is the outline. (The filled glyphs would not do for the body: they carry a
// light line just inside their edge.)

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kTile = 128;
constexpr int kColumns = 6;
constexpr int kRows = 2;
constexpr int kOutlineRadius = 4;
constexpr int kPieceHeight = 102;

// The outline glyphs in the column order of the sheet: pawn, knight, bishop,
// rook, queen, king. Unicode orders them king first.
constexpr std::array<int, kColumns> kGlyphs = {0x2659, 0x2658, 0x2657, 0x2656, 0x2655, 0x2654};

constexpr float kDark = 16.0f;
constexpr std::array<float, kRows> kBodyGrey = {190.0f, 255.0f};  // Black's row, White's row

struct FontDeleter {
    void operator()(ALLEGRO_FONT* font) const { al_destroy_font(font); }
};
struct BitmapDeleter {
    void operator()(ALLEGRO_BITMAP* bitmap) const { al_destroy_bitmap(bitmap); }
};
using FontPtr = std::unique_ptr<ALLEGRO_FONT, FontDeleter>;
using BitmapPtr = std::unique_ptr<ALLEGRO_BITMAP, BitmapDeleter>;

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

bool operator==(const Box& a, const Box& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Allegro draws a character the font lacks as the font's box for missing
// characters, which a noncharacter always gets.
bool GlyphBox(const ALLEGRO_FONT* font, int codepoint, Box& box)
{
    constexpr int kNoncharacter = 0xFFFF;
    Box missing;
    al_get_glyph_dimensions(font, kNoncharacter, &missing.x, &missing.y, &missing.w, &missing.h);
    return al_get_glyph_dimensions(font, codepoint, &box.x, &box.y, &box.w, &box.h) && !(box == missing);
}

// The box around every glyph of the set, relative to the drawing position;
// empty when the font lacks one of them.
Box SetBounds(const ALLEGRO_FONT* font)
{
    int left = kTile * kTile, top = left, right = -left, bottom = -left;
    for (int glyph : kGlyphs) {
        Box b;
        if (!GlyphBox(font, glyph, b)) {
            return {};
        }
        left = std::min(left, b.x);
        top = std::min(top, b.y);
        right = std::max(right, b.x + b.w);
        bottom = std::max(bottom, b.y + b.h);
    }
    return {left, top, right - left, bottom - top};
}

// The tallest piece comes out kPieceHeight pixels tall, and no piece with its
// outline is wider than a tile.
FontPtr LoadSizedFont(const char* path)
{
    constexpr int kTrialSize = 128;
    const FontPtr trial(al_load_ttf_font(path, kTrialSize, 0));
    const Box bounds = trial ? SetBounds(trial.get()) : Box{};
    if (bounds.w <= 0 || bounds.h <= 0) {
        return nullptr;
    }
    const double scale = std::min(double(kPieceHeight) / bounds.h, double(kTile - 4 * kOutlineRadius) / bounds.w);
    return FontPtr(al_load_ttf_font(path, int(std::lround(kTrialSize * scale)), 0));
}

// One value a pixel of a tile.
template <typename T>
class TileMap {
public:
    T& at(int x, int y) { return values[std::size_t(y * kTile + x)]; }
    T at(int x, int y) const { return values[std::size_t(y * kTile + x)]; }
    static bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < kTile && y < kTile; }

private:
    std::vector<T> values = std::vector<T>(kTile * kTile, T{});
};

// How much of each pixel the glyph covers. Every piece stands on the same
// floor: centred across, and the set as a whole centred from top to bottom.
TileMap<float> GlyphCoverage(ALLEGRO_BITMAP* scratch, const ALLEGRO_FONT* font, int column, const Box& set)
{
    Box glyph;
    GlyphBox(font, kGlyphs[column], glyph);
    al_set_target_bitmap(scratch);
    al_clear_to_color(al_map_rgba(0, 0, 0, 0));
    al_draw_glyph(font, al_map_rgb(255, 255, 255), float((kTile - glyph.w) / 2 - glyph.x),
        float((kTile - set.h) / 2 - set.y), kGlyphs[column]);
    al_set_target_bitmap(nullptr);

    TileMap<float> coverage;
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            float r, g, b;
            al_unmap_rgba_f(al_get_pixel(scratch, x, y), &r, &g, &b, &coverage.at(x, y));
        }
    }
    return coverage;
}

// The pixels that the glyph's outer line does not enclose.
TileMap<char> Outside(const TileMap<float>& coverage)
{
    TileMap<char> outside;
    std::vector<std::pair<int, int>> pending;
    for (int i = 0; i < kTile; ++i) {
        pending.insert(pending.end(), {{i, 0}, {i, kTile - 1}, {0, i}, {kTile - 1, i}});
    }
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (!TileMap<char>::Inside(x, y) || outside.at(x, y) || coverage.at(x, y) >= 0.5f) {
            continue;
        }
        outside.at(x, y) = 1;
        pending.insert(pending.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
    return outside;
}

// Visits the pixels of the tile within the radius of a pixel.
template <typename Visit>
void ForEachWithin(int x, int y, int radius, Visit visit)
{
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            if (dx * dx + dy * dy <= radius * radius && TileMap<char>::Inside(x + dx, y + dy)) {
                visit(x + dx, y + dy);
            }
        }
    }
}

// The piece's opacity: its silhouette, widened by the outline radius. The
// glyph's soft outer edge keeps the widened edge smooth.
TileMap<float> Opacity(const TileMap<float>& coverage, const TileMap<char>& outside)
{
    TileMap<float> opacity;
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            ForEachWithin(x, y, kOutlineRadius, [&](int sx, int sy) {
                const float silhouette = outside.at(sx, sy) ? coverage.at(sx, sy) : 1.0f;
                opacity.at(x, y) = std::max(opacity.at(x, y), silhouette);
            });
        }
    }
    return opacity;
}

// The light share of each pixel: inside the outer line, where the glyph's
// lines do not cover it. The soft outer edge of the outer line belongs to
// the outline.
TileMap<float> Body(const TileMap<float>& coverage, const TileMap<char>& outside)
{
    TileMap<float> body;
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            bool edge = false;
            ForEachWithin(x, y, 1, [&](int sx, int sy) { edge = edge || outside.at(sx, sy); });
            body.at(x, y) = edge ? 0.0f : 1.0f - coverage.at(x, y);
        }
    }
    return body;
}

// The colour is stored unpremultiplied, as PNG keeps it.
void PutPiece(ALLEGRO_BITMAP* sheet, int column, int row, const TileMap<float>& opacity, const TileMap<float>& body)
{
    al_set_target_bitmap(sheet);
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            const float grey = (kDark + (kBodyGrey[row] - kDark) * body.at(x, y)) / 255.0f;
            al_put_pixel(column * kTile + x, row * kTile + y, al_map_rgba_f(grey, grey, grey, opacity.at(x, y)));
        }
    }
    al_set_target_bitmap(nullptr);
}

BitmapPtr DrawSheet(const ALLEGRO_FONT* font)
{
    BitmapPtr sheet(al_create_bitmap(kColumns * kTile, kRows * kTile));
    const BitmapPtr scratch(al_create_bitmap(kTile, kTile));
    if (!sheet || !scratch) {
        return nullptr;
    }
    const Box set = SetBounds(font);
    for (int column = 0; column < kColumns; ++column) {
        const TileMap<float> coverage = GlyphCoverage(scratch.get(), font, column, set);
        const TileMap<char> outside = Outside(coverage);
        const TileMap<float> opacity = Opacity(coverage, outside);
        const TileMap<float> body = Body(coverage, outside);
        for (int row = 0; row < kRows; ++row) {
            PutPiece(sheet.get(), column, row, opacity, body);
        }
    }
    return sheet;
}

int Fail(const char* what, const char* path)
{
    std::fprintf(stderr, "zelk_tilesheet: %s %s\n", what, path);
    return 1;
}

int Run(const char* fontPath, const char* outputPath)
{
    const FontPtr font = LoadSizedFont(fontPath);
    if (!font) {
        return Fail("cannot load the chess glyphs of the font", fontPath);
    }
    const BitmapPtr sheet = DrawSheet(font.get());
    if (!sheet || !al_save_bitmap(outputPath, sheet.get())) {
        return Fail("cannot write", outputPath);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: zelk_tilesheet <font.ttf> <output.png>\n");
        return 2;
    }
    if (!al_init() || !al_init_font_addon() || !al_init_ttf_addon() || !al_init_image_addon()) {
        std::fprintf(stderr, "zelk_tilesheet: cannot start Allegro\n");
        return 1;
    }
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    const int status = Run(argv[1], argv[2]);
    al_uninstall_system();
    return status;
}
