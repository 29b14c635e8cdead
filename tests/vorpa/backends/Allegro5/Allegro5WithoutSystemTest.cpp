// A program may make the backend's queues and file systems itself, with
// Allegro started and no system at all: none of them makes one, and a file
// system knows archives by the resource library it was given. A program of
// its own, so that no other test has made a system first.

#include "VorpaTest.hpp"

#include "Vorpa/File.hpp"
#include "Vorpa/backends/Allegro5/Allegro5EventHandler.hpp"
#include "Vorpa/backends/Allegro5/Allegro5FileSystem.hpp"
#include "Vorpa/backends/Allegro5/Allegro5ResourceLibrary.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class Allegro5WithoutSystemTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(al_install_system(ALLEGRO_VERSION_INT, nullptr)); }
    static void TearDownTestSuite() { al_uninstall_system(); }
};

TEST_F(Allegro5WithoutSystemTest, AQueueMakesNoSystem)
{
    Allegro5EventHandler queue("alone", false);
    ASSERT_TRUE(queue.Create());
    EXPECT_TRUE(queue.Valid());
    EXPECT_EQ(Allegro5System::Current(), nullptr);
}

// A file named as an archive is handed to PhysicsFS, which refuses these
// bytes; without a library the name alone refuses it.
TEST_F(Allegro5WithoutSystemTest, AFileSystemKnowsArchivesByTheLibraryItWasGiven)
{
    vorpatest::ScratchFolder scratch("nosystem");
    const std::string archive = scratch.Path("broken.zip");
    std::ofstream(archive) << "no archive";
    const std::string unnamed = "cannot mount '" + archive + "' : its name is not that of an archive";
    {
        Allegro5FileSystem without_library;
        vorpatest::LogCapture log;
        EXPECT_FALSE(without_library.MountArchive(FilePath(archive)));
        EXPECT_NE(log.Text().find(unnamed), std::string::npos) << log.Text();
    }
    const Allegro5ResourceLibrary library;
    Allegro5FileSystem files(&library);
    vorpatest::LogCapture log;
    EXPECT_FALSE(files.MountArchive(FilePath(archive)));
    EXPECT_EQ(log.Text().find(unnamed), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("cannot mount '" + archive + "' : "), std::string::npos) << log.Text();
    EXPECT_EQ(Allegro5System::Current(), nullptr);
}

} // namespace
