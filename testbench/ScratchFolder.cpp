/*
 * Scratch folders fix their absolute path when made, so a later change of working folder doesn't
 * move them; InScratchFolder records the working folder before it makes its own.
 */
#include "ScratchFolder.hpp"

#include <unistd.h>

#include <system_error>

namespace vorpatest {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const fs::path& where)
    : name(where.string()), path(fs::absolute(where).string())
{
    // Clears what an earlier run left there.
    fs::remove_all(path);
    fs::create_directories(path);
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

std::string ScratchFolder::Path(const std::string& entry) const
{
    return (fs::path(path) / entry).string();
}

fs::path TemporaryPath(const std::string& prefix)
{
    return fs::temp_directory_path() / (prefix + "-" + std::to_string(getpid()));
}

InScratchFolder::InScratchFolder(const fs::path& where)
    : previous(fs::current_path()), folder(where)
{
    fs::current_path(folder.Path());
}

// Runs before the member folder is destroyed, so the process has left the folder by the time it is
// removed.
InScratchFolder::~InScratchFolder()
{
    std::error_code ignored;
    fs::current_path(previous, ignored);
}

} // namespace vorpatest
