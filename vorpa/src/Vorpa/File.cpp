#include "Vorpa/File.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/FileSystem.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/TextFile.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <set>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Long enough for any directory a platform hands out; a longer answer is
// taken as a failure rather than grown into without end.
constexpr std::size_t kMaxDirectoryBuffer = std::size_t{1} << 20;

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// A drive letter and its colon. Only this form counts as a drive, so that a
// relative name with a colon in it ("a:b/x") stays relative where the colon
// is an ordinary character.
bool IsDrive(const std::string& component)
{
    return component.size() == 2 && std::isalpha(static_cast<unsigned char>(component[0])) != 0 &&
           component[1] == ':';
}

// A name that stands for itself as the last component of a path: "." and
// ".." would be resolved, separators would split it, and an empty name would
// add nothing.
bool IsPlainComponent(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && std::none_of(name.begin(), name.end(), IsSeparator);
}

[[noreturn]] void CannotResolve(const std::string& path)
{
    throw VorpaException(StringPrintF("GetAbsolutePathComponents - cannot resolve path '%s'\n", path.c_str()));
}

// Without a current directory a relative path has nothing to stand on.
std::vector<std::string> CurrentDirectoryComponents(const std::string& path)
{
    std::vector<std::string> cwd = ExplodePath(CurrentDirectory());
    if (cwd.empty()) {
        CannotResolve(path);
    }
    return cwd;
}

// The one place that asks the platform for the current directory.
const char* PlatformGetCwd(char* buffer, std::size_t size)
{
    return ::getcwd(buffer, size);
}

} // namespace

// ---------------------------------------------------------------- paths

char NativePathSeparator()
{
    return '/';
}

std::string GetFileName(const std::string& path)
{
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string GetFileExt(const std::string& filename)
{
    return GetFileExtension(filename);
}

std::vector<std::string> ExplodePath(const std::string& path)
{
    std::vector<std::string> components;
    if (path.empty()) {
        return components;
    }
    if (path.size() >= UINT_MAX) {
        throw VorpaException("ExplodePath - path too long");
    }
    if (IsSeparator(path.front())) {
        components.emplace_back();
    }
    std::size_t start = SkipSeparators(path, 0);
    while (start < path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos) {
            end = path.size();
        }
        components.push_back(path.substr(start, end - start));
        start = SkipSeparators(path, static_cast<unsigned int>(end));
    }
    return components;
}

std::vector<std::string> GetAbsolutePath(const std::string& path)
{
    std::vector<std::string> written = ExplodePath(path);
    // Decided on the path as written: once its "." components are gone,
    // "./C:" would look like the drive C.
    const bool absolute = !written.empty() && (written.front().empty() || IsDrive(written.front()));
    std::vector<std::string> components;
    for (std::string& component : written) {
        if (component != ".") {
            components.push_back(std::move(component));
        }
    }
    if (components.empty()) {
        return CurrentDirectoryComponents(path);
    }
    // An absolute path is resolved on its own components, whatever ".." it
    // holds: putting the current directory in front would name another entry.
    if (!absolute) {
        std::vector<std::string> cwd = CurrentDirectoryComponents(path);
        components.insert(components.begin(), cwd.begin(), cwd.end());
    }
    std::vector<std::string> resolved;
    for (std::string& component : components) {
        if (component != "..") {
            resolved.push_back(std::move(component));
        } else if (resolved.size() > 1) {
            resolved.pop_back();
        } else {
            // The first component is the drive or the root: removing it would
            // leave a relative path that names something else.
            CannotResolve(path);
        }
    }
    return resolved;
}

std::string SanitizePath(const std::string& path)
{
    const std::vector<std::string> components = GetAbsolutePath(path);
    std::string sane = components.front();
    if (components.size() == 1) {
        // "C:" alone is the current directory of drive C, "" no path at all.
        return sane + "/";
    }
    for (std::size_t i = 1; i < components.size(); ++i) {
        sane += '/';
        sane += components[i];
    }
    return sane;
}

std::string CurrentDirectory()
{
    // The platform tells that a directory is longer than the buffer only by
    // refusing it.
    for (std::size_t size = 512; size <= kMaxDirectoryBuffer; size *= 2) {
        std::vector<char> buffer(size);
        if (PlatformGetCwd(buffer.data(), buffer.size()) != nullptr) {
            return buffer.data();
        }
        if (errno != ERANGE) {
            break;
        }
    }
    const int error = errno;
    VorpaError() << "CurrentDirectory - cannot read the current directory : "
                 << std::generic_category().message(error) << std::endl;
    return std::string();
}

std::string GetCWD()
{
    return CurrentDirectory();
}

// --------------------------------------------------------- entry model

FSMode::FSMode(int flags) : mode(static_cast<unsigned int>(flags))
{
}

FilePath::FilePath(const std::string& path)
{
    SetPathComponents(GetAbsolutePath(path));
}

FilePath FilePath::Child(const std::string& name) const
{
    if (!IsPlainComponent(name)) {
        return FilePath(Path() + "/" + name);
    }
    FilePath child;
    child.text.reserve(text.size() + 1 + name.size());
    child.text.assign(text);
    child.folders_at = folders_at;
    // The root of a drive has no file to become a folder, and its text ends
    // in the separator already.
    if (file_at < text.size()) {
        child.text += '/';
    }
    child.file_at = child.text.size();
    child.text += name;
    return child;
}

void FilePath::SetPathComponents(const std::vector<std::string>& components)
{
    std::size_t length = components.size();
    for (const std::string& component : components) {
        length += component.size();
    }
    text.clear();
    text.reserve(length + 1);
    if (!components.empty()) {
        text += components.front();
    }
    text += '/';
    folders_at = text.size();
    for (std::size_t i = 1; i + 1 < components.size(); ++i) {
        text += components[i];
        text += '/';
    }
    file_at = text.size();
    if (components.size() > 1) {
        text += components.back();
    }
}

std::string FilePath::Drive() const
{
    return text.substr(0, folders_at);
}

std::string FilePath::Folder() const
{
    return text.substr(0, file_at);
}

std::string FilePath::File() const
{
    return text.substr(file_at);
}

std::string FilePath::Path() const
{
    return text;
}

// No component holds a separator: the text splits back into them.
std::vector<std::string> FilePath::Folders() const
{
    std::vector<std::string> folders;
    for (std::size_t at = folders_at; at < file_at;) {
        const std::size_t end = text.find('/', at);
        folders.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return folders;
}

FSInfo::FSInfo(FilePath path) : fpath(std::move(path))
{
}

FSInfo::FSInfo(FilePath path, bool exists, FSMode mode, std::time_t created, std::time_t modified,
               std::time_t accessed, std::uint64_t size)
    : fpath(std::move(path)),
      fexists(exists),
      fmode(mode),
      tcreate(created),
      tmodify(modified),
      taccess(accessed),
      fsize(size)
{
}

FSInfo::~FSInfo() = default;

File::File(FSInfo info) : finfo(std::move(info)), fname(GetFileName(finfo.Path())), fext(GetFileExt(fname))
{
}

Folder::Folder(FSInfo info) : finfo(std::move(info)), fname(GetFileName(finfo.Path()))
{
}

// Entries that others still share must not keep pointing at this folder.
// The folders that only this one keeps alive hand their own folders over
// before they go, so that a tree of any depth is released one folder after
// another rather than one nested call a level.
Folder::~Folder()
{
    std::vector<std::shared_ptr<Folder>> released;
    HandOverFolders(released);
    while (!released.empty()) {
        const std::shared_ptr<Folder> next = std::move(released.back());
        released.pop_back();
        if (next.use_count() == 1) {
            next->HandOverFolders(released);
        }
    }
    for (const auto& entry : files) {
        if (entry.second->Parent() == this) {
            entry.second->SetParent(nullptr);
        }
    }
    files.clear();
    parent = nullptr;
    fname.clear();
}

void Folder::HandOverFolders(std::vector<std::shared_ptr<Folder>>& to)
{
    for (auto& entry : archives) {
        if (entry.second->File::Parent() == this) {
            entry.second->SetParent(nullptr);
        }
        to.push_back(std::move(entry.second));
    }
    for (auto& entry : subfolders) {
        if (entry.second->parent == this) {
            entry.second->parent = nullptr;
        }
        to.push_back(std::move(entry.second));
    }
    archives.clear();
    subfolders.clear();
}

std::string Folder::Path() const
{
    return finfo.Path();
}

void Folder::RegisterFile(std::shared_ptr<File> f)
{
    VORPA_REQUIRE(f);
    std::shared_ptr<File>& slot = files[f->Path()];
    if (slot && slot->Parent() == this) {
        slot->SetParent(nullptr);
    }
    f->SetParent(this);
    slot = std::move(f);
}

void Folder::RegisterArchiveFile(std::shared_ptr<ArchiveFile> af)
{
    VORPA_REQUIRE(af);
    if (af.get() == this || af->Holds(this)) {
        VorpaError() << "Folder::RegisterArchiveFile - '" << af->Path() << "' cannot hold itself" << std::endl;
        return;
    }
    std::shared_ptr<ArchiveFile>& slot = archives[af->File::Path()];
    if (slot && slot->File::Parent() == this) {
        slot->SetParent(nullptr);
    }
    af->SetParent(this);
    slot = std::move(af);
}

void Folder::RegisterSubFolder(std::shared_ptr<Folder> fl)
{
    VORPA_REQUIRE(fl);
    if (fl.get() == this || fl->Holds(this)) {
        VorpaError() << "Folder::RegisterSubFolder - '" << fl->Path() << "' cannot hold itself" << std::endl;
        return;
    }
    std::shared_ptr<Folder>& slot = subfolders[fl->Path()];
    if (slot && slot->parent == this) {
        slot->parent = nullptr;
    }
    fl->parent = this;
    slot = std::move(fl);
}

// A folder inside itself would keep itself alive and never end a printout.
// Parent pointers cannot tell: a folder may be registered in two places and
// an archive's folder part has none, so the entries themselves are searched.
// Trees are small; each folder is visited once.
bool Folder::Holds(const Folder* folder) const
{
    std::set<const Folder*> seen;
    std::vector<const Folder*> pending{this};
    while (!pending.empty()) {
        const Folder* current = pending.back();
        pending.pop_back();
        if (!seen.insert(current).second) {
            continue;
        }
        for (const auto& entry : current->subfolders) {
            if (entry.second.get() == folder) {
                return true;
            }
            pending.push_back(entry.second.get());
        }
        for (const auto& entry : current->archives) {
            if (entry.second.get() == folder) {
                return true;
            }
            pending.push_back(entry.second.get());
        }
    }
    return false;
}

// The folders below in the order they are printed: subfolders, then
// archives, each in path order, each before the folders below it. One at a
// time from a list, however deep the tree.
template <typename Visit>
void Folder::EachFolder(Visit visit) const
{
    std::vector<std::pair<const Folder*, std::uint32_t>> pending{{this, 0}};
    while (!pending.empty()) {
        const auto [folder, depth] = pending.back();
        pending.pop_back();
        visit(*folder, depth);
        for (auto it = folder->archives.rbegin(); it != folder->archives.rend(); ++it) {
            pending.emplace_back(it->second.get(), depth + 1);
        }
        for (auto it = folder->subfolders.rbegin(); it != folder->subfolders.rend(); ++it) {
            pending.emplace_back(it->second.get(), depth + 1);
        }
    }
}

void Folder::PrintContents(Indenter indent) const
{
    const std::uint32_t top = indent.indent_level;
    EachFolder([&indent, top](const Folder& folder, std::uint32_t depth) {
        indent.SetLevel(top + depth);
        VorpaInfo() << indent << folder.fname << std::endl;
        ++indent;
        for (const auto& entry : folder.files) {
            VorpaInfo() << indent << entry.second->Name() << std::endl;
        }
    });
}

void Folder::PrintContentsAbsolute() const
{
    EachFolder([](const Folder& folder, std::uint32_t) {
        VorpaInfo() << folder.Path() << " : " << std::endl;
        for (const auto& entry : folder.files) {
            VorpaInfo() << entry.second->Path() << std::endl;
        }
    });
}

ArchiveFile::ArchiveFile(const FSInfo& info) : File(info), Folder(info)
{
}

ArchiveFile::~ArchiveFile() = default;

Drive::Drive(const FSInfo& info) : Folder(info)
{
}

MemFile::MemFile(const FSInfo& info) : File(info)
{
}

void MemFile::Clear()
{
    fmem.clear();
}

bool MemFile::ReadFileIntoMemory()
{
    fmem.clear();
    const FilePtr in(std::fopen(Path().c_str(), "rb"));
    std::vector<unsigned char> read;
    unsigned char chunk[65536];
    std::size_t got = 0;
    while (in && (got = std::fread(chunk, 1, sizeof chunk, in.get())) > 0) {
        read.insert(read.end(), chunk, chunk + got);
    }
    // A folder opens on this platform and fails only on reading.
    if (!in || std::ferror(in.get()) != 0) {
        VorpaWarn() << "MemFile::ReadFileIntoMemory - cannot read '" << Path() << "'" << std::endl;
        return false;
    }
    fmem = std::move(read);
    return true;
}

bool MemFile::WriteFileToDisk() const
{
    FilePtr out(std::fopen(Path().c_str(), "wb"));
    // An empty vector may hand out no buffer at all.
    bool written = out && (fmem.empty() || std::fwrite(fmem.data(), 1, fmem.size(), out.get()) == fmem.size());
    // Closing writes what the stream still holds.
    written = out && std::fclose(out.release()) == 0 && written;
    if (!written) {
        VorpaWarn() << "MemFile::WriteFileToDisk - cannot write '" << Path() << "'" << std::endl;
    }
    return written;
}

// ------------------------------------------------------------ file system

FileSystem::FileSystem() : mount_file_path(std::string())
{
}

FileSystem::~FileSystem() = default;

FSInfo FileSystem::GetFileInfo(const std::string& path)
{
    return GetFileInfo(FilePath(path));
}

FSInfo FileSystem::GetFileInfo(const char* path)
{
    return GetFileInfo(FilePath(path != nullptr ? path : ""));
}

void FileSystem::RegisterFile(Folder* parent, std::shared_ptr<File> file)
{
    VORPA_REQUIRE(parent);
    VORPA_ASSERT(file); // the folder requires it in turn
    parent->RegisterFile(std::move(file));
}

void FileSystem::RegisterArchiveFile(Folder* parent, std::shared_ptr<ArchiveFile> afile)
{
    VORPA_REQUIRE(parent);
    VORPA_ASSERT(afile); // the folder requires it in turn
    parent->RegisterArchiveFile(std::move(afile));
}

void FileSystem::RegisterSubFolder(Folder* parent, std::shared_ptr<Folder> sub)
{
    VORPA_REQUIRE(parent);
    VORPA_ASSERT(sub); // the folder requires it in turn
    parent->RegisterSubFolder(std::move(sub));
}
