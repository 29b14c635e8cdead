#ifndef VORPA_TESTBENCH_SCRATCHFOLDER_HPP
#define VORPA_TESTBENCH_SCRATCHFOLDER_HPP

// Folders that a test, a benchmark or a fuzz target writes in and leaves
// nothing of behind.

#include <filesystem>
#include <string>

namespace vorpatest {

// A folder made empty when the object is made and removed, with all it
// holds, when it dies.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::filesystem::path& where);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The path as it was given (relative to the working folder of the moment
    // the folder was made, when it was given relative).
    const std::string& Name() const { return name; }
    // The absolute path of the folder, or of an entry in it.
    const std::string& Path() const { return path; }
    std::string Path(const std::string& entry) const;

private:
    std::string name;
    std::string path;
};

// A path in the temporary folder that no other process running now uses:
// the prefix, a dash and this process's id.
std::filesystem::path TemporaryPath(const std::string& prefix);

// A scratch folder that is the working folder while it lives; the working
// folder before it is the working folder again before it is removed.
class InScratchFolder {
public:
    explicit InScratchFolder(const std::filesystem::path& where);
    ~InScratchFolder();
    InScratchFolder(const InScratchFolder&) = delete;
    InScratchFolder& operator=(const InScratchFolder&) = delete;

    const ScratchFolder& Folder() const { return folder; }

private:
    std::filesystem::path previous;
    ScratchFolder folder;
};

} // namespace vorpatest

#endif // VORPA_TESTBENCH_SCRATCHFOLDER_HPP
