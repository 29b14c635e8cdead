#ifndef VORPA_FILESYSTEM_HPP
#define VORPA_FILESYSTEM_HPP

// The abstract file system that a backend implements. The system makes one on
// first request and deletes it at shutdown.

class FileSystem {
public:
    FileSystem() = default;
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;
    virtual ~FileSystem() = default;
};

#endif // VORPA_FILESYSTEM_HPP
