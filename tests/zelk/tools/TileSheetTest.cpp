// The piece tile sheet that the build draws for the client: six tiles a row,
// pawn to king, Black's row above White's. The client tints each tile with
// its side's colour on squares of that colour, so every piece must be a grey
// body (the tint gives the colour) in a dark, opaque outline on transparency.

#include "ClientRunFolder.hpp"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int kTile = 128;
constexpr int kColumns = 6;
constexpr int kRows = 2;
const std::array<const char*, kColumns> kPieces = {"pawn", "knight", "bishop", "rook", "queen", "king"};

struct Pixel {
    unsigned char r = 0, g = 0, b = 0, a = 0;
};

struct Sheet {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;

    Pixel at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
};

// The stored values, not premultiplied; Allegro is shut down again before
// any test looks at them.
Sheet LoadSheet()
{
    Sheet sheet;
    if (!al_install_system(ALLEGRO_VERSION_INT, nullptr)) {
        return sheet;
    }
    if (al_init_image_addon()) {
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
        const std::unique_ptr<ALLEGRO_BITMAP, void (*)(ALLEGRO_BITMAP*)> bitmap(
            al_load_bitmap_flags(vorpatest::kTileSheet, ALLEGRO_NO_PREMULTIPLIED_ALPHA), al_destroy_bitmap);
        if (bitmap) {
            sheet.width = al_get_bitmap_width(bitmap.get());
            sheet.height = al_get_bitmap_height(bitmap.get());
            for (int y = 0; y < sheet.height; ++y) {
                for (int x = 0; x < sheet.width; ++x) {
                    Pixel p;
                    al_unmap_rgba(al_get_pixel(bitmap.get(), x, y), &p.r, &p.g, &p.b, &p.a);
                    sheet.pixels.push_back(p);
                }
            }
        }
        al_shutdown_image_addon();
    }
    al_uninstall_system();
    return sheet;
}

const Sheet& TheSheet()
{
    static const Sheet sheet = LoadSheet();
    return sheet;
}

struct TileSummary {
    bool edgeTransparent = true;
    bool allGrey = true;
    bool hasOpaqueDark = false;
    bool hasOpaqueLight = false;
    int lightestOpaque = 0;
    int left = kTile, right = -1, top = kTile, bottom = -1;  // of the pixels not transparent
    std::vector<unsigned char> alpha;
};

TileSummary Summarise(const Sheet& sheet, int column, int row)
{
    TileSummary s;
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            const Pixel p = sheet.at(column * kTile + x, row * kTile + y);
            s.alpha.push_back(p.a);
            s.allGrey = s.allGrey && p.r == p.g && p.g == p.b;
            if (p.a == 0) {
                continue;
            }
            s.edgeTransparent = s.edgeTransparent && x > 0 && y > 0 && x < kTile - 1 && y < kTile - 1;
            s.left = std::min(s.left, x);
            s.right = std::max(s.right, x);
            s.top = std::min(s.top, y);
            s.bottom = std::max(s.bottom, y);
            if (p.a == 255) {
                s.hasOpaqueDark = s.hasOpaqueDark || p.r < 40;
                s.hasOpaqueLight = s.hasOpaqueLight || p.r > 170;
                s.lightestOpaque = std::max<int>(s.lightestOpaque, p.r);
            }
        }
    }
    return s;
}

TEST(TileSheet, HoldsSixTilesInEachOfTwoRows)
{
    EXPECT_EQ(TheSheet().width, kColumns * kTile);
    EXPECT_EQ(TheSheet().height, kRows * kTile);
}

TEST(TileSheet, EveryTileIsAGreyPieceInADarkOutlineOnTransparency)
{
    ASSERT_EQ(TheSheet().pixels.size(), std::size_t(kColumns * kTile * kRows * kTile));
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            SCOPED_TRACE(std::string(row == 0 ? "Black's " : "White's ") + kPieces[column]);
            const TileSummary s = Summarise(TheSheet(), column, row);
            EXPECT_TRUE(s.edgeTransparent);
            EXPECT_TRUE(s.allGrey);
            EXPECT_TRUE(s.hasOpaqueDark);
            EXPECT_TRUE(s.hasOpaqueLight);
            EXPECT_GE(s.bottom - s.top + 1, 96);
        }
    }
}

// Black's body is darker, so that the sides differ even in alike colours.
TEST(TileSheet, BothSidesHaveTheSameShapesWithBlacksBodyDarker)
{
    ASSERT_EQ(TheSheet().pixels.size(), std::size_t(kColumns * kTile * kRows * kTile));
    for (int column = 0; column < kColumns; ++column) {
        SCOPED_TRACE(kPieces[column]);
        const TileSummary black = Summarise(TheSheet(), column, 0);
        const TileSummary white = Summarise(TheSheet(), column, 1);
        EXPECT_EQ(black.alpha, white.alpha);
        EXPECT_LE(black.lightestOpaque, 200);
        EXPECT_EQ(white.lightestOpaque, 255);
    }
}

// The glyphs come king first: the widest piece, the king, must end the row
// and the narrowest, the bishop, stand third.
TEST(TileSheet, PiecesRunFromPawnToKing)
{
    ASSERT_EQ(TheSheet().pixels.size(), std::size_t(kColumns * kTile * kRows * kTile));
    std::array<int, kColumns> widths{};
    for (int column = 0; column < kColumns; ++column) {
        const TileSummary s = Summarise(TheSheet(), column, 1);
        widths[std::size_t(column)] = s.right - s.left + 1;
    }
    EXPECT_EQ(std::max_element(widths.begin(), widths.end()) - widths.begin(), 5);
    EXPECT_EQ(std::min_element(widths.begin(), widths.end()) - widths.begin(), 2);
}

}  // namespace
