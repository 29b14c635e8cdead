// A file read as an archive: read as large as it was when opened, by the zip
// and 7z readings and by PhysicsFS through the reading it is given; a file
// that shrank underneath them fails the reading, at once.

#include "Allegro5TestSupport.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/backends/Allegro5/Allegro5FileSystem.hpp"
#include "Vorpa/backends/Allegro5/Allegro5RegularFile.hpp"

#include <physfs.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kSize = 100000;

class Allegro5RegularFileTest : public testing::Test {
protected:
    // PhysicsFS, whose error state a failed read sets, runs while the
    // system's file system lives.
    void SetUp() override
    {
        a5test::StartedAllegro();
        ASSERT_NE(GetAllegro5FileSystem(), nullptr);
        std::ofstream(path, std::ios::binary) << Bytes(kSize);
    }

    static std::string Bytes(std::size_t count)
    {
        std::string bytes(count, '\0');
        for (std::size_t i = 0; i < count; ++i) {
            bytes[i] = static_cast<char>('a' + i % 26);
        }
        return bytes;
    }

    vorpatest::ScratchFolder scratch{vorpatest::CurrentTestFolder("a5regular")};
    const std::string path = scratch.Path("pack.zip");
};

// The end of the file ends a read of PhysicsFS's short, as a file's read
// does, and at once; a seek past it is refused.
TEST_F(Allegro5RegularFileTest, AReadPastTheEndGivesTheBytesThereAre)
{
    const vorpatest::Watchdog dog("Reading past the end of a file", 20);
    const Allegro5RegularFile file(path);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), kSize);
    const Allegro5RegularFile::Io io = file.NewIo();
    ASSERT_TRUE(io);
    std::vector<char> into(100);
    ASSERT_EQ(io->seek(io.get(), kSize - 10), 1);
    EXPECT_EQ(io->read(io.get(), into.data(), into.size()), 10);
    EXPECT_EQ(std::string(into.data(), 10), Bytes(kSize).substr(kSize - 10));
    EXPECT_EQ(io->tell(io.get()), static_cast<PHYSFS_sint64>(kSize));
    EXPECT_EQ(io->read(io.get(), into.data(), into.size()), 0);
    EXPECT_EQ(io->seek(io.get(), kSize + 1), 0);
    EXPECT_EQ(io->tell(io.get()), static_cast<PHYSFS_sint64>(kSize));

    std::vector<char> whole(kSize + 50);
    ASSERT_EQ(io->seek(io.get(), 0), 1);
    EXPECT_EQ(io->read(io.get(), whole.data(), whole.size()), static_cast<PHYSFS_sint64>(kSize));
    EXPECT_FALSE(file.ReadAt(kSize - 10, into.data(), into.size()));
}

// Read as it was when opened, a file that shrank since ends before the bytes
// asked for: the reading fails then, where waiting for them would never end.
TEST_F(Allegro5RegularFileTest, AFileThatShrankAfterItWasOpenedFailsAtOnce)
{
    const Allegro5RegularFile file(path);
    ASSERT_TRUE(file.IsOpen());
    const Allegro5RegularFile::Io io = file.NewIo();
    ASSERT_TRUE(io);
    fs::resize_file(path, 1000);
    std::vector<char> into(kSize);
    const vorpatest::Watchdog dog("Reading a file that shrank", 20);
    EXPECT_FALSE(file.ReadAt(0, into.data(), into.size()));
    EXPECT_FALSE(file.ReadAt(900, into.data(), 200));
    EXPECT_TRUE(file.ReadAt(900, into.data(), 100));
    EXPECT_EQ(io->read(io.get(), into.data(), into.size()), -1);
    EXPECT_EQ(PHYSFS_getLastErrorCode(), PHYSFS_ERR_IO);
    ASSERT_EQ(io->seek(io.get(), kSize - 10), 1);
    EXPECT_EQ(io->read(io.get(), into.data(), 10), -1);
}

} // namespace
