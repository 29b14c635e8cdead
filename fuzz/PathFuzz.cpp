// The path functions on any text: an absolute path holds no "." or ".."
// component and starts at a root or a drive, a relative path resolves within
// the current directory's root, and sanitising is idempotent.

#include "FuzzSupport.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/File.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void CheckAbsolute(const std::vector<std::string>& components)
{
    Check(!components.empty());
    const std::string& first = components.front();
    Check(first.empty() || (first.size() == 2 && first[1] == ':'));
    for (std::size_t i = 1; i < components.size(); ++i) {
        Check(!components[i].empty() && components[i] != "." && components[i] != "..");
        Check(components[i].find_first_of("\\/") == std::string::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path(reinterpret_cast<const char*>(data), size);
    const std::string name = GetFileName(path);
    Check(name.find_first_of("\\/") == std::string::npos);
    Check(GetFileExt(name).size() <= name.size());
    const std::vector<std::string> written = ExplodePath(path);
    for (const std::string& component : written) {
        Check(component.find_first_of("\\/") == std::string::npos);
    }
    const bool relative = !written.empty() && !written.front().empty() &&
                          !(written.front().size() == 2 && written.front()[1] == ':');
    try {
        const std::vector<std::string> absolute = GetAbsolutePath(path);
        CheckAbsolute(absolute);
        // The current directory is a folder path: a relative path stays below its root.
        Check(!relative || absolute.front().empty());
        const std::string sane = SanitizePath(path);
        Check(SanitizePath(sane) == sane);
    } catch (const VorpaException&) {
        // ".." above the root: refused, as it should be.
    }
    return 0;
}
