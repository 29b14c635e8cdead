// The Allegro 5 resource library: its extension table, deducing a type from
// an extension in any case, and one library at a time. Needs neither Allegro
// nor a system: this program makes every library itself.

#include "Vorpa/backends/Allegro5/Allegro5ResourceLibrary.hpp"

#include "VorpaTest.hpp"

#include "Vorpa/Exception.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

using Extensions = std::set<std::string>;

TEST(Allegro5ResourceLibrary, ListsTheExtensionsOfEachType)
{
    const Allegro5ResourceLibrary library;
    const struct {
        RESOURCE_TYPE type;
        Extensions extensions;
    } cases[] = {
        {RT_IMAGE, {"bmp", "png", "jpg", "jpeg", "tga"}},
        {RT_FONT, {"bmp", "ttf"}},
        {RT_AUDIO, {"ogg", "wav"}},
        {RT_VIDEO, {"ogv"}},
        {RT_ARCHIVE, {"7z", "zip"}},
        {RT_BINFILE, {"bin", "dat"}},
        {RT_TEXTFILE, {"cfg", "ini", "txt"}},
        {NUM_RT_TYPES, {}},
        {static_cast<RESOURCE_TYPE>(NUM_RT_TYPES + 1), {}},
    };
    Extensions every;
    for (const auto& c : cases) {
        EXPECT_EQ(library.GetSupportedTypes(c.type), c.extensions) << c.type;
        every.insert(c.extensions.begin(), c.extensions.end());
    }
    // "bmp" is an image and a font, and counts once.
    EXPECT_EQ(library.GetSupportedTypes(RT_UNKNOWN).size(), 16u);
    EXPECT_EQ(library.GetSupportedTypes(RT_UNKNOWN), every);
}

TEST(Allegro5ResourceLibrary, DeducesTheFirstTypeInAnyCase)
{
    const Allegro5ResourceLibrary made;
    // Asked as the file system asks: through the core's class.
    const ResourceLibrary& library = made;
    const struct {
        const char* ext;
        RESOURCE_TYPE type;
    } cases[] = {
        {"png", RT_IMAGE},   {"PNG", RT_IMAGE},   {"Jpeg", RT_IMAGE}, {"bmp", RT_IMAGE},
        {"BMP", RT_IMAGE},   {"ttf", RT_FONT},    {"WAV", RT_AUDIO},  {"ogv", RT_VIDEO},
        {"zip", RT_ARCHIVE}, {"ZIP", RT_ARCHIVE}, {"7Z", RT_ARCHIVE}, {"Dat", RT_BINFILE},
        {"INI", RT_TEXTFILE}, {"", RT_UNKNOWN},   {"gz", RT_UNKNOWN}, {".png", RT_UNKNOWN},
        {"png ", RT_UNKNOWN}, {"pngx", RT_UNKNOWN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(library.DeduceResourceType(c.ext), c.type) << c.ext;
    }
}

TEST(Allegro5ResourceLibrary, ASecondWhileTheFirstLivesEndsTheProgram)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    const Allegro5ResourceLibrary first;
    VORPA_EXPECT_FATAL(Allegro5ResourceLibrary second, "Allegro5ResourceLibrary reports multiple creation");
}

TEST(Allegro5ResourceLibrary, ASecondWhileTheFirstLivesIsRefused)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    auto first = std::make_unique<Allegro5ResourceLibrary>();
    vorpatest::LogCapture log;
    EXPECT_THROW(Allegro5ResourceLibrary second, VorpaException);
    EXPECT_NE(log.Text().find("Allegro5ResourceLibrary reports multiple creation"), std::string::npos);
    // A refused one does not clear the record of the one that lives.
    EXPECT_THROW(Allegro5ResourceLibrary third, VorpaException);
    first.reset();
    EXPECT_NO_THROW(Allegro5ResourceLibrary after);
}

TEST(Allegro5ResourceLibrary, ANewOneMayBeMadeOnceTheFirstIsGone)
{
    for (int round = 0; round < 3; ++round) {
        const Allegro5ResourceLibrary library;
        EXPECT_EQ(library.DeduceResourceType("ogg"), RT_AUDIO);
    }
}
