#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5FONT_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5FONT_HPP

// A font on one Allegro 5 font, which it owns. A path containing ".ttf" goes
// to the TrueType loader, any other to the font addon's loader; the flags are
// Allegro's TrueType flags. The glyph bitmaps follow the thread's new-bitmap
// flags and current display: fonts stay on the thread that made them.

#include "Vorpa/Font.hpp"

#include <allegro5/allegro_font.h>

#include <string>

class Allegro5Font : public VorpaFont {
public:
    // Takes ownership of a font made elsewhere (Allegro's built-in font).
    Allegro5Font(ALLEGRO_FONT* font, std::string objname);
    // Loads at once; the result shows in Valid.
    Allegro5Font(std::string file, int size, int flags, std::string objname, IMAGE_TYPE type);
    ~Allegro5Font() override;

    bool Load(std::string file, int size, int flags, IMAGE_TYPE type) override;
    void Free() override;
    bool Valid() override { return allegro_font != nullptr; }
    int Width(std::string str) override;
    int Height() override;
    int Height(std::string str, int ls) override;

    ALLEGRO_FONT* AllegroFont() const { return allegro_font; }

private:
    ALLEGRO_FONT* allegro_font = nullptr;
};

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5FONT_HPP
