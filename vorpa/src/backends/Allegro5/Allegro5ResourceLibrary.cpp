/*
 * Gives each resource type the file extensions the Allegro 5 back end accepts, builds that table
 * once, and lets only one library exist at a time through an atomic pointer to it. Type deduction
 * lowercases the extension and leaves the choice to ResourceLibrary.
 */
#include "Vorpa/backends/Allegro5/Allegro5ResourceLibrary.hpp"

#include "Vorpa/Exception.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

namespace {

typedef std::map<RESOURCE_TYPE, std::set<std::string>> EXTENSIONTABLE;

EXTENSIONTABLE MakeExtensionTable()
{
    EXTENSIONTABLE table = {
        {RT_IMAGE, {"bmp", "png", "jpg", "jpeg", "tga"}},
        {RT_FONT, {"ttf", "bmp"}},
        {RT_AUDIO, {"ogg", "wav"}},
        {RT_VIDEO, {"ogv"}},
        {RT_ARCHIVE, {"zip", "7z"}},
        {RT_BINFILE, {"dat", "bin"}},
        {RT_TEXTFILE, {"txt", "cfg", "ini"}},
    };
    std::set<std::string> every;
    for (const auto& type : table) {
        every.insert(type.second.begin(), type.second.end());
    }
    // RT_UNKNOWN lists every extension above, each once: "bmp", an image's and a font's, counts
    // one time.
    table[RT_UNKNOWN] = std::move(every);
    return table;
}

// Built on first use, kept until the process ends.
const EXTENSIONTABLE& ExtensionTable()
{
    static const EXTENSIONTABLE table = MakeExtensionTable();
    return table;
}

std::string LowerCase(std::string text)
{
    // Taken as unsigned char, a byte above 127 stays within what std::tolower accepts.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::atomic<Allegro5ResourceLibrary*> Allegro5ResourceLibrary::me{nullptr};

Allegro5ResourceLibrary::Allegro5ResourceLibrary()
{
    Allegro5ResourceLibrary* none = nullptr;
    // Succeeds only while no library is registered; a second one made while the first lives
    // throws.
    if (!me.compare_exchange_strong(none, this)) {
        throw VorpaException("Allegro5ResourceLibrary reports multiple creation");
    }
}

// The next library may be made once this one is gone.
Allegro5ResourceLibrary::~Allegro5ResourceLibrary()
{
    Allegro5ResourceLibrary* self = this;
    me.compare_exchange_strong(self, nullptr);
}

std::set<std::string> Allegro5ResourceLibrary::GetSupportedTypes(RESOURCE_TYPE type) const
{
    const EXTENSIONTABLE& table = ExtensionTable();
    const auto found = table.find(type);
    // A type missing from the table gets an empty set.
    return found == table.end() ? std::set<std::string>() : found->second;
}

RESOURCE_TYPE Allegro5ResourceLibrary::DeduceResourceType(const std::string& ext) const
{
    return ResourceLibrary::DeduceResourceType(LowerCase(ext));
}
