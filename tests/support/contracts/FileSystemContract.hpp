#ifndef VORPA_TESTS_FILESYSTEMCONTRACT_HPP
#define VORPA_TESTS_FILESYSTEMCONTRACT_HPP

// What every FileSystem must do, whichever backend makes it: tell whether
// an entry exists, read files and folder trees, and warn about what it
// cannot read. The entries lie in a scratch folder of the test on the disk,
// so that a backend on the real file system finds them there. A backend
// instantiates the suite in one source of its test program with a struct
// that makes its file system and makes an entry known to it by its absolute
// path (a backend on the disk creates it, a fake one registers it):
//
//   struct Backend {
//       static std::unique_ptr<FileSystem> MakeFileSystem();
//       static void AddFolder(FileSystem& files, const std::string& path);
//       static void AddFile(FileSystem& files, const std::string& path);
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Backend, FileSystemContract, Backend);

#include "VorpaTest.hpp"

#include "Vorpa/FileSystem.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

template <typename Backend>
class FileSystemContract : public testing::Test {
protected:
    // A folder "data" holding a.txt, b.txt and the folder sub with c.txt.
    void SetUp() override
    {
        Backend::AddFolder(*made_files, data_folder);
        Backend::AddFile(*made_files, data_folder + "/b.txt");
        Backend::AddFile(*made_files, data_folder + "/a.txt");
        Backend::AddFolder(*made_files, data_folder + "/sub");
        Backend::AddFile(*made_files, data_folder + "/sub/c.txt");
    }

    static std::vector<std::string> Keys(const FILEMAP& map)
    {
        std::vector<std::string> keys;
        for (const auto& entry : map) {
            keys.push_back(entry.first);
        }
        return keys;
    }

    vorpatest::ScratchFolder scratch{vorpatest::CurrentTestFolder("files")};
    const std::string data_folder = scratch.Path("data");
    const std::unique_ptr<FileSystem> made_files = Backend::MakeFileSystem();
};

TYPED_TEST_SUITE_P(FileSystemContract);

TYPED_TEST_P(FileSystemContract, EntriesExistByTheirPathInAnyForm)
{
    FileSystem& files = *this->made_files;
    const std::string& data = this->data_folder;
    EXPECT_TRUE(files.GetFileInfo(data + "/a.txt").Exists());
    EXPECT_TRUE(files.GetFileInfo(data + "/.//a.txt").Exists());
    EXPECT_TRUE(files.GetFileInfo(data).Exists());
    EXPECT_FALSE(files.GetFileInfo(data + "/missing").Exists());
}

TYPED_TEST_P(FileSystemContract, FilesAreReadOrWarnedAbout)
{
    FileSystem& files = *this->made_files;
    const std::string& data = this->data_folder;
    const std::shared_ptr<File> file = files.ReadFile(FilePath(data + "/a.txt"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Path(), data + "/a.txt");

    vorpatest::LogCapture log;
    EXPECT_FALSE(files.ReadFile(FilePath(data + "/missing")));
    EXPECT_EQ(log.Text(), "VORPA WARN     : Failed to read file '" + data + "/missing' from filesystem.\n");
}

TYPED_TEST_P(FileSystemContract, FoldersAreReadFlatOrWithTheirSubfolders)
{
    FileSystem& files = *this->made_files;
    const std::string& data = this->data_folder;
    const std::shared_ptr<Folder> flat = files.ReadFolder(FilePath(data), false);
    ASSERT_TRUE(flat);
    EXPECT_EQ(this->Keys(flat->Files()), (std::vector<std::string>{data + "/a.txt", data + "/b.txt"}));
    ASSERT_EQ(flat->SubFolders().size(), 1u);
    EXPECT_TRUE(flat->SubFolders().at(data + "/sub")->Files().empty());

    const std::shared_ptr<Folder> deep = files.ReadFolder(FilePath(data), true);
    ASSERT_TRUE(deep);
    EXPECT_EQ(this->Keys(deep->SubFolders().at(data + "/sub")->Files()),
              std::vector<std::string>{data + "/sub/c.txt"});

    vorpatest::LogCapture log;
    EXPECT_FALSE(files.ReadFolder(FilePath(data + "/nothing"), true));
    EXPECT_EQ(log.Text(), "VORPA WARN     : Failed to read directory '" + data + "/nothing' from filesystem.\n");
}

REGISTER_TYPED_TEST_SUITE_P(FileSystemContract, EntriesExistByTheirPathInAnyForm, FilesAreReadOrWarnedAbout,
                            FoldersAreReadFlatOrWithTheirSubfolders);

#endif // VORPA_TESTS_FILESYSTEMCONTRACT_HPP
