// Pixels drawn by the Allegro 5 window, read back from the target bitmap:
// memory bitmaps without a display, video bitmaps too with one.

#include "Allegro5TestSupport.hpp"
#include "Allegro5WindowSupport.hpp"
#include "ClientRunFolder.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/StringWork.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Font.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Image.hpp"
#include "Vorpa/backends/Allegro5/Allegro5WindowManager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

using a5test::PixelOf;
using a5test::Rgba;

namespace {

const VorpaColor kWhite(255, 255, 255, 255);
const VorpaColor kRed(255, 0, 0, 255);
const VorpaColor kGreen(0, 255, 0, 255);
const VorpaColor kBlue(0, 0, 255, 255);
const VorpaColor kNothing(0, 0, 0, 0);
const Rgba kClear{0, 0, 0, 0};

class Allegro5DrawingTest : public ::testing::TestWithParam<IMAGE_TYPE> {
protected:
    void SetUp() override
    {
        Allegro5System* sys = a5test::StartedGraphics();
#ifdef A5_WITH_DISPLAY
        manager = std::make_unique<Allegro5WindowManager>(sys, "A5WindowManager");
        window = manager->CreateWindow("drawing", 64, 64, VORPA_WINDOWED);
#else
        (void)sys;
        headless = std::make_unique<Allegro5GraphicsContext>("drawing", 0, 0, 0);
        window = headless.get();
#endif
        ASSERT_TRUE(target.Allocate(32, 32, GetParam()));
        window->SetDrawingTarget(&target);
        window->Clear(kNothing);
    }

    void TearDown() override
    {
#ifdef A5_WITH_DISPLAY
        window->DrawToBackBuffer();
#endif
    }

    // Lit pixels: any channel above zero.
    bool Lit(int x, int y) { return !(PixelOf(&target, x, y) == kClear); }

    // The smallest box that holds every lit pixel, its edges included; all
    // -1 when nothing is lit.
    struct Box {
        int left, top, right, bottom;
        bool operator==(const Box& o) const
        {
            return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
        }
        friend std::ostream& operator<<(std::ostream& out, const Box& b)
        {
            return out << "(" << b.left << ", " << b.top << ") to (" << b.right << ", " << b.bottom << ")";
        }
    };

    Box LitBox()
    {
        Box box{-1, -1, -1, -1};
        for (int y = 0; y < target.H(); ++y) {
            for (int x = 0; x < target.W(); ++x) {
                if (!Lit(x, y)) {
                    continue;
                }
                box.left = box.left < 0 ? x : std::min(box.left, x);
                box.top = box.top < 0 ? y : box.top;
                box.right = std::max(box.right, x);
                box.bottom = y;
            }
        }
        return box;
    }

    bool NothingLit() { return LitBox().left < 0; }

    std::unique_ptr<Allegro5WindowManager> manager;
    std::unique_ptr<Allegro5GraphicsContext> headless;
    VorpaGraphicsContext* window = nullptr;
    Allegro5Image target{"target"};
};

TEST_P(Allegro5DrawingTest, FilledRectangleCoversExactlyItsPixels)
{
    window->DrawFilledRectangle(2, 3, 10, 6, kWhite);
    EXPECT_EQ(LitBox(), (Box{2, 3, 11, 8}));
}

TEST_P(Allegro5DrawingTest, LinesAndOutlinesLieOnPixelCentres)
{
    window->DrawLine(0, 5, 20, 5, kWhite);
    EXPECT_TRUE(Lit(10, 5));
    EXPECT_FALSE(Lit(10, 4));
    EXPECT_FALSE(Lit(10, 6));
    window->Clear(kNothing);
    window->DrawRectangle(1, 3, 10, 8, 1, kWhite);
    const Box outline = LitBox();
    EXPECT_EQ(outline.left, 1);
    EXPECT_EQ(outline.top, 3);
    EXPECT_TRUE(Lit(1, 7));
    EXPECT_TRUE(Lit(6, 3));
    EXPECT_FALSE(Lit(2, 7));
    EXPECT_FALSE(Lit(6, 4));
}

// The far edges of an outline lie on the boundary between the last two
// pixels of each side, half a pixel inside. A line one pixel thick there
// covers half of each, and which one lights is the rasteriser's choice; two
// pixels thick it covers both whole, and nothing beyond them.
TEST_P(Allegro5DrawingTest, OutlinesFarEdgesLieHalfAPixelInside)
{
    const int x = 2, y = 3, w = 12, h = 8;
    window->DrawRectangle(x, y, w, h, 2, kWhite);
    const Box outline = LitBox();
    EXPECT_EQ(outline.right, x + w - 1);
    EXPECT_EQ(outline.bottom, y + h - 1);
    const int middle_row = y + h / 2;
    const int middle_column = x + w / 2;
    EXPECT_TRUE(Lit(x + w - 2, middle_row));
    EXPECT_FALSE(Lit(x + w - 3, middle_row));
    EXPECT_TRUE(Lit(middle_column, y + h - 2));
    EXPECT_FALSE(Lit(middle_column, y + h - 3));
}

// Drawing goes through the target's view transform.
TEST_P(Allegro5DrawingTest, DrawingFollowsATranslatedView)
{
    Transform moved = window->GetTransformer()->GetIdentityTransform();
    moved.Translate(5.0, 9.0, 0.0);
    window->GetTransformer()->PushViewTransform(moved);
    window->DrawFilledRectangle(0, 0, 2, 2, kWhite);
    window->GetTransformer()->PopViewTransform();
    EXPECT_EQ(LitBox(), (Box{5, 9, 6, 10}));
}

TEST_P(Allegro5DrawingTest, NegativeRadiiDrawNothing)
{
    const std::vector<std::function<void()>> shapes = {
        [&] { window->DrawCircle(10, 10, -1, 1, kWhite); },
        [&] { window->DrawFilledCircle(10, 10, -1, kWhite); },
        [&] { window->DrawEllipse(10, 10, -1, 4, 1, kWhite); },
        [&] { window->DrawFilledEllipse(10, 10, 4, -1, kWhite); },
    };
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        shapes[i]();
        EXPECT_TRUE(NothingLit()) << "shape " << i;
    }
    window->DrawFilledCircle(10, 10, 3, kWhite);
    EXPECT_TRUE(Lit(10, 10));
}

TEST_P(Allegro5DrawingTest, ShadedRectangleGivesEachCornerItsColour)
{
    const Rectangle area(1, 2, 16, 12);
    window->DrawShadedRectangle(&area, kRed, kGreen, kBlue, kWhite);
    const Rgba tl = PixelOf(&target, 1, 2);
    const Rgba tr = PixelOf(&target, 16, 2);
    const Rgba br = PixelOf(&target, 16, 13);
    const Rgba bl = PixelOf(&target, 1, 13);
    EXPECT_GT(tl.r, 200);
    EXPECT_LT(tl.g, 60);
    EXPECT_GT(tr.g, 200);
    EXPECT_LT(tr.r, 60);
    EXPECT_GT(br.b, 200);
    EXPECT_LT(br.g, 60);
    EXPECT_GT(bl.r, 200);
    EXPECT_GT(bl.g, 200);
    EXPECT_GT(bl.b, 200);
    EXPECT_EQ(LitBox(), (Box{1, 2, 16, 13}));
}

// Only a text of odd width and a font of odd line height show whether the
// halves are truncated: half a pixel more would move the glyphs by one.
TEST_P(Allegro5DrawingTest, CentredTextMovesLeftByHalfItsWidthTruncated)
{
    Allegro5Font font(vorpatest::kDejaVuSans, -19, LOAD_FONT_MONOCHROME, "centred", GetParam());
    ASSERT_TRUE(font.Valid());
    const std::string text = "ab";
    const int width = font.Width(text);
    const int line_height = font.Height();
    ASSERT_EQ(width % 2, 1) << width;
    ASSERT_EQ(line_height % 2, 1) << line_height;
    window->DrawTextString(&font, text, 0.0f, 0.0f, kWhite, HALIGN_LEFT, VALIGN_TOP);
    const Box at_origin = LitBox();
    ASSERT_GE(at_origin.left, 0);
    window->Clear(kNothing);
    window->DrawTextString(&font, text, 21.0f, 13.0f, kWhite, HALIGN_CENTER, VALIGN_CENTER);
    const Box centred = LitBox();
    EXPECT_EQ(centred.left, 21 - width / 2 + at_origin.left);
    EXPECT_EQ(centred.top, 13 - line_height / 2 + at_origin.top);
}

TEST_P(Allegro5DrawingTest, TintedSubImageMultipliesItsOwnPixels)
{
    Allegro5Image source("source");
    ASSERT_TRUE(source.Allocate(8, 8, GetParam()));
    window->SetDrawingTarget(&source);
    window->Clear(kWhite);
    window->SetDrawingTarget(&target);
    std::unique_ptr<VorpaImage> part(source.CreateSubBitmap(2, 1, 4, 3, "part"));
    ASSERT_TRUE(part && part->Valid());
    window->DrawTinted(part.get(), 1, 2, kRed);
    EXPECT_EQ(PixelOf(&target, 1, 2), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelOf(&target, 4, 4), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(LitBox(), (Box{1, 2, 4, 4}));
}

// A 6 x 4 image lit only in the 3 x 2 pixels at (1, 2): a whole image drawn
// tinted lands with its corner at the point given, a region with the region's
// corner there.
TEST_P(Allegro5DrawingTest, TintedImagesLandWhereTheyAreAsked)
{
    Allegro5Image source("source");
    ASSERT_TRUE(source.Allocate(6, 4, GetParam()));
    window->SetDrawingTarget(&source);
    window->Clear(kNothing);
    window->DrawFilledRectangle(1, 2, 3, 2, kWhite);
    window->SetDrawingTarget(&target);
    const struct {
        const char* name;
        std::function<void()> draw;
        Box lit;
    } cases[] = {
        {"whole", [&] { window->DrawTinted(&source, 3, 9, kRed); }, {4, 11, 6, 12}},
        {"region", [&] { window->DrawTintedRegion(&source, Rectangle(1, 2, 3, 2), 10.0f, 4.0f, kRed); },
         {10, 4, 12, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->Clear(kNothing);
        c.draw();
        EXPECT_EQ(LitBox(), c.lit);
        EXPECT_EQ(PixelOf(&target, c.lit.left, c.lit.top), (Rgba{255, 0, 0, 255}));
        EXPECT_EQ(PixelOf(&target, c.lit.right, c.lit.bottom), (Rgba{255, 0, 0, 255}));
    }
}

// A sub-image is cut only where it lies wholly inside its parent: Allegro
// would cut one anywhere, and one reaching outside a memory bitmap reads and
// writes outside its pixels. A region of zero width or height is an image
// without pixels, as a zero-area allocation is.
TEST_P(Allegro5DrawingTest, SubImagesAreCutOnlyInsideTheirParent)
{
    enum Outcome { CUT, WITHOUT_PIXELS, REFUSED };
    struct Case {
        const char* what;
        int x, y, w, h;
        Outcome outcome;
    };
    const Case cases[] = {
        {"inside", 4, 2, 8, 8, CUT},
        {"the whole parent", 0, 0, 32, 16, CUT},
        {"touching the right and bottom edges", 24, 8, 8, 8, CUT},
        {"out at the left", -1, 0, 8, 8, REFUSED},
        {"out at the top", 0, -1, 8, 8, REFUSED},
        {"out at the right", 25, 0, 8, 8, REFUSED},
        {"out at the bottom", 0, 9, 8, 8, REFUSED},
        {"wider than the parent", 0, 0, 33, 16, REFUSED},
        {"wholly outside", 40, 20, 4, 4, REFUSED},
        {"a width past the largest int", 1, 1, INT_MAX, 1, REFUSED},
        {"a negative width", 4, 4, -2, 4, REFUSED},
        {"a negative height", 4, 4, 2, -4, REFUSED},
        {"zero width", 4, 4, 0, 8, WITHOUT_PIXELS},
        {"zero size at the far corner", 32, 16, 0, 0, WITHOUT_PIXELS},
    };
    Allegro5Image source("source");
    ASSERT_TRUE(source.Allocate(32, 16, GetParam()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vorpatest::LogCapture log;
        std::unique_ptr<VorpaImage> sub(source.CreateSubBitmap(c.x, c.y, c.w, c.h, "cut"));
        const std::string refusal = StringPrintF(
            "Failed to create sub-image cut: %d x %d at (%d, %d) does not lie inside the 32 x 16 image source.\n",
            c.w, c.h, c.x, c.y);
        if (c.outcome == REFUSED) {
            EXPECT_EQ(sub, nullptr);
            EXPECT_NE(log.Text().find(refusal), std::string::npos) << log.Text();
            continue;
        }
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(log.Text().find("Failed"), std::string::npos) << log.Text();
        EXPECT_EQ(sub->Parent(), &source);
        EXPECT_EQ(sub->Valid(), c.outcome == CUT);
        EXPECT_EQ(sub->W(), c.outcome == CUT ? c.w : 0);
        EXPECT_EQ(sub->H(), c.outcome == CUT ? c.h : 0);
    }
    EXPECT_TRUE(source.Valid());
}

// A pixel stored premultiplied comes back as stored, not multiplied again.
TEST_P(Allegro5DrawingTest, PixelReadBackKeepsItsStoredChannels)
{
    const VorpaColor translucent(255, 0, 0, 128);
    window->PutPixel(1, 1, translucent);
    const VorpaColor read = target.GetPixel(1, 1);
    EXPECT_EQ(read.r, translucent.r);
    EXPECT_EQ(read.a, 128);
    EXPECT_EQ(PixelOf(&target, 1, 1).r, read.r);
}

#ifdef A5_WITH_DISPLAY
INSTANTIATE_TEST_SUITE_P(MemoryAndVideo, Allegro5DrawingTest, ::testing::Values(MEMORY_IMAGE, VIDEO_IMAGE));
#else
INSTANTIATE_TEST_SUITE_P(Memory, Allegro5DrawingTest, ::testing::Values(MEMORY_IMAGE));
#endif

} // namespace
