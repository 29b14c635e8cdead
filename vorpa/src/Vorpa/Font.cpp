/*
 * Keeps the process-wide default font path, size and flags in file-local variables, which the
 * setters replace and the getters return by value. It also gives VorpaFont its one-line
 * description and looks a font up by name among registered objects. Before any setter runs, the
 * defaults are a path under data/fonts, size -20 and flags 0.
 */
#include "Vorpa/Font.hpp"

#include "Vorpa/ObjectRegistry.hpp"
#include "Vorpa/StringWork.hpp"

#include <utility>

namespace {

std::string default_font_path = "data/fonts/verdana.ttf";
int default_font_size = -20;
int default_font_flags = 0;

} // namespace

VorpaFont::VorpaFont(std::string objclass, std::string objname)
    : VorpaObject(std::move(objclass), std::move(objname), true)
{
}

std::ostream& VorpaFont::DescribeTo(std::ostream& os, Indenter indent) const
{
    return os << indent
              << StringPrintF("%s. Height = %d. Source file = \"%s\"", FullName(), height, srcfile.c_str());
}

void SetDefaultFontPath(std::string path)
{
    default_font_path = std::move(path);
}

void SetDefaultFontSize(int size)
{
    default_font_size = size;
}

void SetDefaultFontFlags(int flags)
{
    default_font_flags = flags;
}

std::string DefaultFontPath()
{
    return default_font_path;
}

int DefaultFontSize()
{
    return default_font_size;
}

int DefaultFontFlags()
{
    return default_font_flags;
}

// Returns null when no object has the name, and also when the first object with that name is not a
// VorpaFont. Later objects sharing the name are not looked at.
VorpaFont* GetFont(std::string font_name)
{
    return dynamic_cast<VorpaFont*>(GetFirstObjectByName(font_name));
}
