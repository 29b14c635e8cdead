// Images, fonts, transforms and a window without a display, all without an X
// display: memory bitmaps, Allegro's built-in font and TrueType fonts.

#include "Allegro5TestSupport.hpp"
#include "Allegro5WindowSupport.hpp"
#include "ClientRunFolder.hpp"
#include "PngFiles.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/ObjectRegistry.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Font.hpp"
#include "Vorpa/backends/Allegro5/Allegro5GraphicsContext.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Image.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Transform.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using a5test::PixelOf;
using a5test::Rgba;
using vorpatest::LogCapture;

namespace {

// Each test starts from a5test::StartedGraphics(), and Count lets a test tell how often a log line
// was written rather than only whether it was.
class Allegro5GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override { a5test::StartedGraphics(); }

    // Each search restarts one past the last match, so overlapping matches count: "aa" occurs
    // twice in "aaa". An empty part matches at every position up to the end, so it counts
    // text.size() + 1.
    int Count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++n;
        }
        return n;
    }
};

// ---------------------------------------------------------------- window

// Only the registry's creation lines: no display, so nothing to report.
TEST_F(Allegro5GraphicsTest, WindowWithoutSizeHasNoDisplayAndWritesNothing)
{
    // A zero width, a zero height and a negative width each take the same path: no display, an
    // invalid window, -1 for both positions and no screen or drawing target.
    for (const auto& size : {std::make_pair(0, 100), std::make_pair(100, 0), std::make_pair(-5, 100)}) {
        LogCapture log;
        Allegro5GraphicsContext window("sizeless", size.first, size.second, VORPA_WINDOWED);
        EXPECT_FALSE(window.Valid());
        EXPECT_EQ(window.XPos(), -1);
        EXPECT_EQ(window.YPos(), -1);
        EXPECT_EQ(window.GetScreen(), nullptr);
        EXPECT_EQ(window.GetDrawingTarget(), nullptr);
        // Any line other than a blank one or a registry creation line fails the test and is
        // printed.
        for (const std::string& line : vorpatest::LinesOf(log.Text())) {
            EXPECT_TRUE(line.empty() || line.rfind("VORPA_CREATE", 0) == 0) << line;
        }
    }
}

// Destroy is safe without a display: the images the window owns go, and a
// target among them leaves the window with no target rather than a dead one.
TEST_F(Allegro5GraphicsTest, DestroyWithoutADisplayFreesTheWindowsImages)
{
    // A zero size and flags of 0 give a window with no display, yet it still creates and tracks
    // memory images.
    Allegro5GraphicsContext window("sizeless", 0, 0, 0);
    VorpaImage* lower = window.CreateImage(5, 3, MEMORY_IMAGE, "lower");
    VorpaImage* upper = window.CreateImage(7, 2, MEMORY_IMAGE, "upper");
    ASSERT_TRUE(lower->Valid() && upper->Valid());
    const VORPA_ID lower_id = lower->GetVorpaId();
    const VORPA_ID upper_id = upper->GetVorpaId();
    // lower is pushed first, so freeing upper, the top target, must drop it from the stack and
    // leave lower current.
    window.PushDrawingTarget(lower);
    window.PushDrawingTarget(upper);
    window.FreeImage(upper);
    EXPECT_EQ(window.GetDrawingTarget(), lower);
    // Destroy frees lower as well, so the target it left on the stack goes with it and the window
    // reports no target.
    window.Destroy();
    EXPECT_FALSE(GetValidById(lower_id));
    EXPECT_FALSE(GetValidById(upper_id));
    EXPECT_EQ(window.GetDrawingTarget(), nullptr);
    // Popping a stack that Destroy has already emptied, and destroying the window a second time,
    // must change nothing.
    window.PopDrawingTarget();
    window.PopDrawingTarget();
    EXPECT_EQ(window.GetDrawingTarget(), nullptr);
    window.Destroy();
}

// The stored state follows each setter; a restore brings back the one saved
// before it, and an empty stack changes nothing.
TEST_F(Allegro5GraphicsTest, BlendersFollowTheTableAndRestoreInOrder)
{
    // Each row pairs a setter with the operation, source and destination factors it must store;
    // the copy and full-copy setters expect the same triple.
    Allegro5GraphicsContext window("blending", 0, 0, 0);
    const struct {
        void (Allegro5GraphicsContext::*set)();
        BLENDER expected;
    } table[] = {
        {&Allegro5GraphicsContext::SetCopyBlender, {ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO}},
        {&Allegro5GraphicsContext::SetFullCopyBlender, {ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO}},
        {&Allegro5GraphicsContext::SetPMAlphaBlender, {ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_INVERSE_ALPHA}},
        {&Allegro5GraphicsContext::SetNoPMAlphaBlender, {ALLEGRO_ADD, ALLEGRO_ALPHA, ALLEGRO_INVERSE_ALPHA}},
    };
    // BLENDER is compared field by field.
    const auto same = [](BLENDER a, BLENDER b) {
        return a.blender_op == b.blender_op && a.blender_src == b.blender_src && a.blender_dest == b.blender_dest;
    };
    // The starting state is the premultiplied-alpha triple, the same as the SetPMAlphaBlender row,
    // and a restore with nothing saved keeps it.
    const BLENDER start = window.CurrentBlender();
    EXPECT_TRUE(same(start, BLENDER{ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_INVERSE_ALPHA}));
    window.RestoreLastBlendingState();
    EXPECT_TRUE(same(window.CurrentBlender(), start));

    for (const auto& row : table) {
        (window.*row.set)();
        EXPECT_TRUE(same(window.CurrentBlender(), row.expected));
        int op = -1;
        int src = -1;
        int dst = -1;
        // The stored state is also read back from Allegro, so each setter must apply the blender
        // to Allegro as well as record it.
        al_get_blender(&op, &src, &dst);
        EXPECT_TRUE(same(BLENDER{op, src, dst}, row.expected));
    }
    // The four setters saved start, row 0, row 1 and row 2 in turn. So i = 3 brings back table[2],
    // i = 2 brings back table[1] and i = 1 brings back table[0], and the restore after the loop
    // brings back start.
    for (int i = 3; i >= 1; --i) {
        window.RestoreLastBlendingState();
        EXPECT_TRUE(same(window.CurrentBlender(), table[i - 1].expected)) << i;
    }
    window.RestoreLastBlendingState();
    EXPECT_TRUE(same(window.CurrentBlender(), start));
}

// ---------------------------------------------------------------- images

TEST_F(Allegro5GraphicsTest, ZeroAreaAllocationSucceedsWithoutPixels)
{
    // A 0 x 10 allocation reports success but holds no pixels, so Valid() is false and W() is 0. A
    // later real allocation on the same object still works, and an image made outside a window has
    // no parent context.
    Allegro5Image image("empty");
    EXPECT_TRUE(image.Allocate(0, 10, MEMORY_IMAGE));
    EXPECT_FALSE(image.Valid());
    EXPECT_EQ(image.W(), 0);
    EXPECT_TRUE(image.Allocate(4, 3, MEMORY_IMAGE));
    EXPECT_TRUE(image.Valid());
    EXPECT_EQ(image.W(), 4);
    EXPECT_EQ(image.H(), 3);
    EXPECT_EQ(image.ParentContext(), nullptr);
}

// A negative side, or more pixels than Allegro can count the bytes of, is a
// failed allocation with its line; none of it reaches Allegro.
TEST_F(Allegro5GraphicsTest, AllocationRefusesSizesWithoutAPixelStore)
{
    // The last four sizes overflow an int pixel count: 65536 x 65536 is 2^32, and 46341 x 46341 is
    // 2,147,488,281, just past INT_MAX.
    const std::pair<int, int> sizes[] = {{-1, 10}, {10, -3}, {-4, -6}, {0, -2}, {-2, 0},
                                         {65536, 65536}, {46341, 46341}, {INT_MAX, 2}, {3, INT_MAX}};
    for (const auto& size : sizes) {
        const std::string text = std::to_string(size.first) + " x " + std::to_string(size.second);
        SCOPED_TRACE(text);
        Allegro5Image image("refused");
        // Starting from a valid 2 x 3 image shows that a refused size also drops the old bitmap,
        // leaving W() and H() at 0.
        ASSERT_TRUE(image.Allocate(2, 3, MEMORY_IMAGE));
        LogCapture log;
        EXPECT_FALSE(image.Allocate(size.first, size.second, MEMORY_IMAGE));
        EXPECT_FALSE(image.Valid());
        EXPECT_EQ(image.W(), 0);
        EXPECT_EQ(image.H(), 0);
        // The expected line repeats the size in the same "W x H" form as text, for example "Failed
        // to create -1 x 10 bitmap.".
        EXPECT_NE(log.Text().find("Failed to create " + text + " bitmap."), std::string::npos);
    }
}

TEST_F(Allegro5GraphicsTest, ReallocatingDestroysTheOldBitmapOnce)
{
    Allegro5Image image("again");
    ASSERT_TRUE(image.Allocate(8, 8, MEMORY_IMAGE));
    LogCapture log;
    // Allocating again on a live image frees the old 8 x 8 bitmap first, and exactly once.
    ASSERT_TRUE(image.Allocate(4, 4, MEMORY_IMAGE));
    EXPECT_EQ(Count(log.Text(), "Destroying allegro bitmap at "), 1);
    // The log is cleared so that the next count covers only the two Free calls; the second Free
    // must find nothing left to destroy.
    log.Clear();
    image.Free();
    image.Free();
    EXPECT_EQ(Count(log.Text(), "Destroying allegro bitmap at "), 1);
}

TEST_F(Allegro5GraphicsTest, ReferencedBitmapIsNeverDestroyed)
{
    // The test creates this bitmap and destroys it itself. The image only refers to it, so the
    // bitmap must still answer with its width after the image's scope ends.
    ALLEGRO_BITMAP* bitmap = al_create_bitmap(4, 4);
    {
        Allegro5Image image("reference");
        image.ReferenceBitmap(bitmap);
        EXPECT_TRUE(image.Valid());
        // The referenced bitmap is reported as a memory image.
        EXPECT_EQ(image.ImageType(), MEMORY_IMAGE);
    }
    EXPECT_EQ(al_get_bitmap_width(bitmap), 4);
    al_destroy_bitmap(bitmap);
}

TEST_F(Allegro5GraphicsTest, MissingFileLoadsNothingWithItsLine)
{
    Allegro5Image image("missing");
    LogCapture log;
    // A missing file makes Load return false, leaves the image invalid and logs the path as it was
    // given.
    EXPECT_FALSE(image.Load("no/such/image.png", MEMORY_IMAGE));
    EXPECT_FALSE(image.Valid());
    EXPECT_NE(log.Text().find("Failed to load no/such/image.png from disk."), std::string::npos);
}

TEST_F(Allegro5GraphicsTest, SavedImageLoadsBackWithItsPixels)
{
    vorpatest::InScratchFolder folder{vorpatest::TemporaryPath("vorpa-a5-save")};
    Allegro5Image image("saved");
    ASSERT_TRUE(image.Allocate(5, 4, MEMORY_IMAGE));
    {
        // This block makes the image's bitmap the target of the Allegro drawing calls inside it,
        // so the clear and the put land in the image.
        Allegro5TargetBitmap target(image.AllegroBitmap());
        al_clear_to_color(al_map_rgba(0, 0, 0, 255));
        al_put_pixel(3, 2, al_map_rgba(10, 200, 30, 255));
    }
    const std::string name = "picture";
    // Save adds the extension to the file it writes, "picture.png", and leaves the caller's name
    // unchanged.
    ASSERT_TRUE(image.Save(name, "png"));
    EXPECT_EQ(name, "picture");
    Allegro5Image loaded("loaded");
    ASSERT_TRUE(loaded.Load("picture.png", MEMORY_IMAGE));
    EXPECT_EQ(loaded.W(), 5);
    EXPECT_EQ(loaded.H(), 4);
    // Only pixel (3, 2) was given a colour other than the black clear, so reading it back checks
    // that the pixel kept its place and its value through the PNG round trip.
    EXPECT_EQ(PixelOf(&loaded, 3, 2), (Rgba{10, 200, 30, 255}));
}

// A file is decoded by the decoder of its own extension and by no other: the
// bytes of a JPEG under a ".png" name are no image, nor are the bytes of a
// PNG under no extension at all, nor an image that declares no pixels.
TEST_F(Allegro5GraphicsTest, AFileIsDecodedOnlyAsItsExtensionSays)
{
    vorpatest::InScratchFolder folder{vorpatest::TemporaryPath("vorpa-a5-decoders")};
    const auto write = [](const std::string& name, const std::vector<unsigned char>& bytes) {
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    // A JPEG that ends inside its quantisation table, 59 bytes in all.
    std::vector<unsigned char> short_jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',
                                             0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,
                                             0xFF, 0xDB, 0x00, 0x43, 0x00};
    // The header bytes are padded with 0x01 up to 59 bytes.
    short_jpeg.resize(59, 0x01);
    write("short.png", short_jpeg);
    // A header of a true-colour TGA 0 pixels wide and 3 high.
    write("flat.tga", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 32, 0x28});

    Allegro5Image drawn("drawn");
    ASSERT_TRUE(drawn.Allocate(6, 5, MEMORY_IMAGE));
    {
        Allegro5TargetBitmap target(drawn.AllegroBitmap());
        al_clear_to_color(al_map_rgba(200, 40, 90, 255));
    }
    // The same 6 x 5 image is saved both as a PNG and as a JPEG. Copying the files then gives JPEG
    // bytes under a .png name and PNG bytes under no extension.
    ASSERT_TRUE(drawn.Save("real", "png"));
    ASSERT_TRUE(drawn.Save("real", "jpg"));
    std::filesystem::copy_file("real.jpg", "jpeg.png");
    std::filesystem::copy_file("real.png", "noextension");

    struct Case {
        const char* file;
        bool loads;
    };
    // Only the two files whose bytes match their extension load, at the drawn 6 x 5 size. Every
    // other file leaves width 0 and logs its own "Failed to load" line.
    for (const Case& c : {Case{"short.png", false}, Case{"jpeg.png", false}, Case{"noextension", false},
                          Case{"flat.tga", false}, Case{"real.png", true}, Case{"real.jpg", true}}) {
        SCOPED_TRACE(c.file);
        Allegro5Image image("decoded");
        LogCapture log;
        EXPECT_EQ(image.Load(c.file, MEMORY_IMAGE), c.loads);
        EXPECT_EQ(image.Valid(), c.loads);
        if (c.loads) {
            EXPECT_EQ(image.W(), 6);
            EXPECT_EQ(image.H(), 5);
        } else {
            EXPECT_EQ(image.W(), 0);
            EXPECT_NE(log.Text().find(std::string("Failed to load ") + c.file + " from disk."), std::string::npos);
        }
    }
}

// A video image needs a display current on the thread. Without one none is
// made, and the load fails with its line as it does when the decoder is
// asked for a video bitmap itself, though the file decodes.
TEST_F(Allegro5GraphicsTest, VideoImageWithoutADisplayDoesNotLoad)
{
    vorpatest::InScratchFolder folder{vorpatest::TemporaryPath("vorpa-a5-video")};
    // PlainPng(6, 5) gives a PNG that loads as a memory image at the end, so the failure of the
    // video load comes from the missing display and not from the file.
    std::ofstream("plain.png", std::ios::binary) << vorpatest::PlainPng(6, 5);
    Allegro5Image image("video");
    LogCapture log;
    EXPECT_FALSE(image.Load("plain.png", VIDEO_IMAGE));
    EXPECT_FALSE(image.Valid());
    EXPECT_NE(log.Text().find("Failed to load plain.png from disk."), std::string::npos) << log.Text();
    // After the failed video load, Allegro's new-bitmap flags are expected to read
    // ALLEGRO_VIDEO_BITMAP.
    EXPECT_EQ(al_get_new_bitmap_flags(), ALLEGRO_VIDEO_BITMAP);
    EXPECT_TRUE(image.Load("plain.png", MEMORY_IMAGE));
}

TEST_F(Allegro5GraphicsTest, SubImageSharesItsParentsPixels)
{
    Allegro5Image sheet("sheet");
    // The tile starts at x = 128 on a 768 x 256 sheet, so sheet pixel (130, 5) is tile pixel (130
    // - 128, 5) = (2, 5).
    ASSERT_TRUE(sheet.Allocate(768, 256, MEMORY_IMAGE));
    std::unique_ptr<VorpaImage> tile(sheet.CreateSubBitmap(128, 0, 128, 128, "tile"));
    ASSERT_TRUE(tile && tile->Valid());
    EXPECT_EQ(tile->W(), 128);
    // The sub-image records the sheet as its parent.
    EXPECT_EQ(tile->Parent(), &sheet);
    {
        Allegro5TargetBitmap target(sheet.AllegroBitmap());
        al_put_pixel(130, 5, al_map_rgba(1, 2, 3, 255));
    }
    EXPECT_EQ(PixelOf(tile.get(), 2, 5), (Rgba{1, 2, 3, 255}));
}

// Allegro's sub-bitmaps show their parent's pixels: a sub-image must never
// outlive them, and one freed on its own is no longer its parent's.
TEST_F(Allegro5GraphicsTest, FreeingAParentFreesItsSubImagesFirst)
{
    Allegro5Image sheet("sheet");
    ASSERT_TRUE(sheet.Allocate(64, 64, MEMORY_IMAGE));
    VorpaImage* kept = sheet.CreateSubBitmap(0, 0, 8, 8, "kept");
    // Deleting freed_alone on its own must take it out of the sheet's list while kept stays in it,
    // as the Holds check shows.
    auto* freed_alone = sheet.CreateSubBitmap(8, 8, 8, 8, "alone");
    ASSERT_TRUE(kept && freed_alone);
    const VORPA_ID kept_id = kept->GetVorpaId();
    delete freed_alone;
    EXPECT_TRUE(sheet.Holds(kept));
    // Freeing the sheet frees kept along with it, so only its saved id is checked afterwards; kept
    // itself must not be touched again.
    sheet.Free();
    EXPECT_FALSE(GetValidById(kept_id));
    EXPECT_FALSE(sheet.Valid());
}

TEST_F(Allegro5GraphicsTest, MaskColourBecomesTransparent)
{
    Allegro5Image image("masked");
    ASSERT_TRUE(image.Allocate(2, 1, MEMORY_IMAGE));
    {
        Allegro5TargetBitmap target(image.AllegroBitmap());
        // Pixel 0 holds the mask colour and pixel 1 a colour that must come through unchanged.
        al_put_pixel(0, 0, al_map_rgba(255, 0, 255, 255));
        al_put_pixel(1, 0, al_map_rgba(9, 9, 9, 255));
    }
    ConvertMaskColorToAlphaZero(&image, VorpaColor(255, 0, 255, 255));
    // Only the alpha of the masked pixel is checked.
    EXPECT_EQ(PixelOf(&image, 0, 0).a, 0);
    EXPECT_EQ(PixelOf(&image, 1, 0), (Rgba{9, 9, 9, 255}));
}

// ----------------------------------------------------------------- fonts

TEST_F(Allegro5GraphicsTest, TrueTypeFontUnderAnyNameLoadsAndMeasures)
{
    vorpatest::InScratchFolder folder{vorpatest::TemporaryPath("vorpa-a5-font")};
    // The default font is added to the scratch folder, which is current, and is then loaded there
    // by the name "Verdana.ttf".
    vorpatest::AddDefaultFont(std::filesystem::current_path());
    Allegro5Font font("Verdana.ttf", -16, LOAD_FONT_MONOCHROME, "Verdana.ttf", MEMORY_IMAGE);
    ASSERT_TRUE(font.Valid());
    const int line = font.Height();
    EXPECT_GT(line, 0);
    // A multi-line string is as wide as its widest line. "\n", "\r\n" and a lone "\r" each end a
    // line, so both strings measure as "cdef".
    EXPECT_EQ(font.Width("ab\ncdef"), font.Width("cdef"));
    EXPECT_EQ(font.Width("ab\r\ncdef\rx"), font.Width("cdef"));
    EXPECT_EQ(font.Width(""), 0);
    // The gap of 4 goes only between lines: two lines give 2 * line + 4, and one line gives line
    // with no gap.
    EXPECT_EQ(font.Height("one\ntwo", 4), 2 * line + 4);
    EXPECT_EQ(font.Height("one", 4), line);
}

TEST_F(Allegro5GraphicsTest, BuiltInFontHasNoSizeButALineHeight)
{
    Allegro5Font font(al_create_builtin_font(), "Nemo");
    ASSERT_TRUE(font.Valid());
    // The built-in font is 8 pixels high and 8 wide per glyph, so "abc" measures 3 * 8 = 24.
    EXPECT_EQ(font.Height(), 8);
    EXPECT_EQ(font.Width("abc"), 24);
}

TEST_F(Allegro5GraphicsTest, FontThatFailedMeasuresNothing)
{
    LogCapture log;
    Allegro5Font font("no/such/font.ttf", -16, 0, "missing", MEMORY_IMAGE);
    EXPECT_FALSE(font.Valid());
    EXPECT_NE(log.Text().find("Failed to load font no/such/font.ttf from disk."), std::string::npos);
    EXPECT_EQ(font.Width("abc"), 0);
    EXPECT_EQ(font.Height(), 0);
    // A failed font has lines of height 0 but still adds the gaps: three lines with two gaps of 4
    // give 0 + 4 + 0 + 4 + 0 = 8.
    EXPECT_EQ(font.Height("a\nb\nc", 4), 8);
}

// ------------------------------------------------------------ transforms

TEST_F(Allegro5GraphicsTest, ScaleThenInvertMapsBack)
{
    // A new transform is the identity, so (3, 4) comes back unchanged.
    Allegro5TransformBase matrix;
    double x = 3.0;
    double y = 4.0;
    double z = 0.0;
    matrix.ApplyTransformation(x, y, z);
    EXPECT_DOUBLE_EQ(x, 3.0);
    EXPECT_DOUBLE_EQ(y, 4.0);

    Transform scale(new Allegro5TransformBase());
    scale.Scale(2.0, 3.0, 1.0);
    // The inverse is taken on a copy. scale still maps (4, 2) back to (8, 6) afterwards, which
    // shows that inverting the copy left scale as it was.
    Transform inverse = scale;
    inverse.Invert();
    x = 8.0;
    y = 6.0;
    // Inverting a scale of (2, 3) divides instead: (8 / 2, 6 / 3) = (4, 2).
    inverse.ApplyTransformation(x, y, z);
    EXPECT_DOUBLE_EQ(x, 4.0);
    EXPECT_DOUBLE_EQ(y, 2.0);
    scale.ApplyTransformation(x, y, z);
    EXPECT_DOUBLE_EQ(x, 8.0);
    EXPECT_DOUBLE_EQ(y, 6.0);
}

// Each operation, through the handle, acts on each axis by its own
// argument: no two arguments and no two coordinates alike, so that none can
// stand in for another.
TEST_F(Allegro5GraphicsTest, EachOperationActsOnEachAxisByItsOwnArgument)
{
    struct Point {
        double x, y, z;
    };
    const auto matrix = [] { return Transform(new Allegro5TransformBase()); };
    // acos(0) is pi / 2, a quarter turn.
    const double quarter = std::acos(0.0);
    const struct {
        const char* name;
        std::function<void(Transform&)> operation;
        Point to;
    } cases[] = {
        {"translate", [](Transform& t) { t.Translate(3.0, -5.0, 7.0); }, {4.0, -3.0, 11.0}},
        {"scale", [](Transform& t) { t.Scale(2.0, 3.0, 0.5); }, {2.0, 6.0, 2.0}},
        {"rotate about z", [&](Transform& t) { t.Rotate(quarter, 0.0, 0.0, 1.0); }, {-2.0, 1.0, 4.0}},
        {"rotate about x", [&](Transform& t) { t.Rotate(quarter, 1.0, 0.0, 0.0); }, {1.0, -4.0, 2.0}},
        {"translate, then scale", [](Transform& t) { t.Translate(3.0, -5.0, 7.0).Scale(2.0, 3.0, 0.5); },
         {8.0, -9.0, 5.5}},
        {"composed with a scale",
         [&](Transform& t) {
             t.Translate(3.0, -5.0, 7.0);
             Transform scale = matrix();
             scale.Scale(2.0, 3.0, 0.5);
             // The product must match the chained case, so t *= scale applies scale after t's own
             // translation.
             t *= scale;
         },
         {8.0, -9.0, 5.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Transform t = matrix();
        c.operation(t);
        Point p{1.0, 2.0, 4.0};
        t.ApplyTransformation(p.x, p.y, p.z);
        EXPECT_NEAR(p.x, c.to.x, 1e-5);
        EXPECT_NEAR(p.y, c.to.y, 1e-5);
        EXPECT_NEAR(p.z, c.to.z, 1e-5);
    }
}

// ------------------------------------------------------------- misuse

// A caller's mistake with a window, an image or a transform ends the debug
// program where it is made; a shipped program writes one "Precondition failed"
// line naming it and does nothing (or gives back the result noted).
TEST_F(Allegro5GraphicsTest, MisuseIsRefusedWithOnePreconditionLine)
{
    Allegro5GraphicsContext headless("headless", 0, 0, 0);
    Allegro5Image empty("empty");
    Allegro5TransformBase matrix;
    const VorpaColor c(1, 2, 3, 255);
    const struct {
        // condition is the text of the check that must fail, and call is one misuse. Some calls
        // also check the result that is given back instead.
        std::string condition;
        std::function<void()> call;
    } cases[] = {
        {"display", [&] { headless.AcknowledgeResize(); }},
        {"backbuffer", [&] { EXPECT_EQ(headless.GetBackBuffer(), nullptr); }},
        {"dest", [&] { headless.SetDrawingTarget(nullptr); }},
        {"image->AllegroBitmap()", [&] { headless.SetDrawingTarget(&empty); }},
        {"img", [&] { EXPECT_EQ(headless.CloneImage(nullptr, "clone"), nullptr); }},
        {"parent", [&] { EXPECT_EQ(headless.CreateSubImage(nullptr, 0, 0, 1, 1, "sub"), nullptr); }},
        {"drawing_target", [&] { headless.Clear(c); }},
        {"r", [&] { headless.DrawShadedRectangle(nullptr, c, c, c, c); }},
        {"bitmap", [&] { headless.Draw(&empty, 1.0f, 2.0f, 0); }},
        {"font", [&] { headless.DrawTextString(nullptr, "text", 1.0f, 2.0f, c, HALIGN_LEFT, VALIGN_TOP); }},
        {"win", [&] { headless.GetTransformer()->ResetTransformStack(nullptr); }},
        {"win->GetDrawingTarget()", [&] { headless.GetTransformer()->ResetTransformStack(&headless); }},
        {"ours", [&] { EXPECT_EQ(matrix.ComposeWith(nullptr), &matrix); }},
        {"bmp", [&] { EXPECT_FALSE(empty.Save("never", "png")); }},
        {"bmp", [&] { EXPECT_EQ(empty.GetPixel(1, 2).a, VorpaColor().a); }},
        {"Valid()", [&] { EXPECT_EQ(empty.CreateSubBitmap(0, 0, 1, 1, "sub"), nullptr); }},
        {"parent_window", [&] { EXPECT_EQ(empty.Clone(nullptr, "clone"), nullptr); }},
        {"bitmap", [&] { empty.AdoptBitmap(nullptr); }},
        {"ours", [&] { EXPECT_EQ(GetAllegroBitmap(nullptr), nullptr); }},
        {"image", [&] { ConvertMaskColorToAlphaZero(nullptr, c); }},
    };
    for (const auto& misuse : cases) {
        // The condition is escaped because the fatal check matches a pattern, and conditions such
        // as "image->AllegroBitmap()" hold regex characters.
        const std::string named = vorpatest::RegexEscape(misuse.condition) + " in file ";
        // In builds where checks are fatal, each misuse must end the program with the assertion
        // naming its condition. It is not run again in this process.
        if (vorpatest::kChecksAreFatal) {
            VORPA_EXPECT_FATAL(misuse.call(), "Assertion failed : " + named);
            continue;
        }
        LogCapture log;
        misuse.call();
        // Exactly one precondition line in all, and it must name this case's condition, so that a
        // misuse that trips several checks or a different one fails.
        EXPECT_EQ(Count(log.Text(), "Precondition failed : "), 1) << misuse.condition << "\n" << log.Text();
        EXPECT_EQ(Count(log.Text(), "Precondition failed : " + misuse.condition + " in file "), 1)
            << misuse.condition << "\n" << log.Text();
    }
    // None of the misuse made the window or the empty image valid.
    EXPECT_FALSE(headless.Valid());
    EXPECT_FALSE(empty.Valid());
}

TEST_F(Allegro5GraphicsTest, CopyFromNothingIsRefused)
{
    Allegro5TransformBase matrix;
    // The message is escaped for the pattern match. In non-fatal builds the same null copy throws
    // VorpaException instead of logging.
    const char* message = "Allegro5TransformBase::Copy\\(Allegro5TransformBase\\*\\) : transform_base is NULL!";
    if (vorpatest::kChecksAreFatal) {
        VORPA_EXPECT_FATAL(matrix.Copy(static_cast<TransformBase*>(nullptr)), message);
    } else {
        EXPECT_THROW(matrix.Copy(static_cast<TransformBase*>(nullptr)), VorpaException);
    }
}

TEST_F(Allegro5GraphicsTest, ResetGivesAPixelProjectionOfTheTarget)
{
    Allegro5GraphicsContext window("projection", 0, 0, 0);
    Allegro5Image target("target");
    ASSERT_TRUE(target.Allocate(1024, 768, MEMORY_IMAGE));
    window.SetDrawingTarget(&target);
    Transformer* transformer = window.GetTransformer();
    // The reset builds its projection from the 1024 x 768 target. Its far corner maps to (1, -1),
    // so y is flipped, and the view transform starts as the identity.
    transformer->ResetTransformStack(&window);
    double x = 1024.0;
    double y = 768.0;
    double z = 0.0;
    transformer->GetProjectionTransform().ApplyTransformation(x, y, z);
    EXPECT_NEAR(x, 1.0, 1e-6);
    EXPECT_NEAR(y, -1.0, 1e-6);
    x = 5.0;
    y = 7.0;
    transformer->GetViewTransform().ApplyTransformation(x, y, z);
    EXPECT_DOUBLE_EQ(x, 5.0);
    EXPECT_DOUBLE_EQ(y, 7.0);
}

TEST_F(Allegro5GraphicsTest, ChangingTargetRebasesOnTheTargetsOwnTransform)
{
    Allegro5GraphicsContext window("rebase", 0, 0, 0);
    Allegro5Image scaled("scaled");
    Allegro5Image plain("plain");
    ASSERT_TRUE(scaled.Allocate(16, 16, MEMORY_IMAGE));
    ASSERT_TRUE(plain.Allocate(16, 16, MEMORY_IMAGE));
    window.SetDrawingTarget(&scaled);
    Transform twice(new Allegro5TransformBase());
    twice.Scale(2.0, 2.0, 1.0);
    // The 2x view transform is set while scaled is the target. Switching to plain and back must
    // restore it, so (3, 4) maps to (6, 8) and not to itself.
    window.GetTransformer()->SetViewTransform(twice);
    window.SetDrawingTarget(&plain);
    window.SetDrawingTarget(&scaled);
    double x = 3.0;
    double y = 4.0;
    double z = 0.0;
    window.GetTransformer()->GetViewTransform().ApplyTransformation(x, y, z);
    EXPECT_DOUBLE_EQ(x, 6.0);
    EXPECT_DOUBLE_EQ(y, 8.0);
}

} // namespace
