/*
 * Wraps one Allegro font handle, made either from a handle passed in or by loading a file, and
 * measures text with it. Load drops any font already held, sets the bitmap flags for the requested
 * image type, then picks the TTF loader when the name contains ".ttf". Free and the destructor
 * release the handle. With no handle held, every measurement returns 0.
 */
#include "Vorpa/backends/Allegro5/Allegro5Font.hpp"

#include "Vorpa/Logging.hpp"
#include "Vorpa/StringWork.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Image.hpp"

#include <allegro5/allegro_ttf.h>

#include <algorithm>
#include <utility>

Allegro5Font::Allegro5Font(ALLEGRO_FONT* font, std::string objname)
    : VorpaFont("Allegro5Font", std::move(objname)), allegro_font(font)
{
}

Allegro5Font::Allegro5Font(std::string file, int size, int flags, std::string objname, IMAGE_TYPE type)
    : VorpaFont("Allegro5Font", std::move(objname))
{
    Load(std::move(file), size, flags, type);
}

Allegro5Font::~Allegro5Font()
{
    Free();
}

bool Allegro5Font::Load(std::string file, int size, int flags, IMAGE_TYPE type)
{
    // Freeing first means reloading an object does not leak the font it already held.
    Free();
    SetNewBitmapFlagsFor(type);
    // This is a case-sensitive substring test anywhere in the path, so "a.TTF" goes to
    // al_load_font.
    if (file.find(".ttf") != std::string::npos) {
        allegro_font = al_load_ttf_font(file.c_str(), size, flags);
    } else {
        allegro_font = al_load_font(file.c_str(), size, flags);
    }
    if (allegro_font == nullptr) {
        VorpaError() << "Failed to load font " << file << " from disk." << std::endl;
        return false;
    }
    VorpaInfo() << StringPrintF("Loaded font %s from disk.", file.c_str()) << std::endl;
    // This records the requested size, which may differ from the line height that Height()
    // reports.
    height = size;
    srcfile = std::move(file);
    return true;
}

void Allegro5Font::Free()
{
    if (allegro_font != nullptr) {
        al_destroy_font(allegro_font);
        // Clearing the pointer lets a later Load or the destructor call Free again without
        // destroying twice.
        allegro_font = nullptr;
    }
}

int Allegro5Font::Width(std::string str)
{
    if (allegro_font == nullptr) {
        return 0;
    }
    int widest = 0;
    // Multi-line text is as wide as its widest line.
    for (const std::string& line : SplitByNewLines(str)) {
        widest = std::max(widest, al_get_text_width(allegro_font, line.c_str()));
    }
    return widest;
}

int Allegro5Font::Height()
{
    return allegro_font != nullptr ? al_get_font_line_height(allegro_font) : 0;
}

int Allegro5Font::Height(std::string str, int ls)
{
    const int lines = CountNewLines(str);
    // The count is taken as the number of lines, with spacing only between them: at height 20, 3
    // lines and ls 4, the result is 20*3 + 4*2 = 68.
    return Height() * lines + ls * (lines - 1);
}
