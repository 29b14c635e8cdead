#ifndef VORPA_FILESYSTEM_HPP
#define VORPA_FILESYSTEM_HPP

// The abstract file system that a backend implements: it turns paths into
// entries, reads folder trees and can mount one archive in place of the
// ordinary file access. The system makes one on first request and deletes it
// at shutdown. Meant for one thread: the mount state has no lock.

#include "Vorpa/File.hpp"

#include <memory>
#include <string>
#include <vector>

class FileSystem {
protected:
    // Fills the folder with its files, archives and subfolders, and reads
    // those too when descend is true.
    virtual void ReadDirectoryContents(Folder* folder, bool descend) = 0;

public:
    // The mount path starts as the current directory.
    FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;
    virtual ~FileSystem();

    // Exists is false when the platform knows no such entry.
    virtual FSInfo GetFileInfo(const FilePath& path) = 0;
    // Empty, with a warning in the log, when the entry cannot be read.
    virtual std::shared_ptr<File> ReadFile(const FilePath& path) = 0;
    virtual std::shared_ptr<Folder> ReadFolder(const FilePath& path, bool descending) = 0;
    // Back to the ordinary file access, when an archive is mounted.
    virtual void UnmountArchive() = 0;
    // Unmounts any archive first; false when the archive cannot be mounted.
    virtual bool MountArchive(const FilePath& path) = 0;

    FSInfo GetFileInfo(const std::string& path);
    // Null reads as the empty path: the current directory.
    FSInfo GetFileInfo(const char* path);

protected:
    void RegisterFile(Folder* parent, std::shared_ptr<File> file);
    void RegisterArchiveFile(Folder* parent, std::shared_ptr<ArchiveFile> afile);
    void RegisterSubFolder(Folder* parent, std::shared_ptr<Folder> sub);

    // Not owned: whoever adds a drive keeps it alive.
    std::vector<Drive*> drives;
    bool archive_mounted = false;
    FilePath mount_file_path;
};

#endif // VORPA_FILESYSTEM_HPP
