#ifndef VORPA_FONT_HPP
#define VORPA_FONT_HPP

// The library's abstract font, whose loading and measuring the backend
// implements, and the library-wide default-font settings (windows keep
// defaults of their own and do not read these).

#include "Vorpa/Image.hpp"
#include "Vorpa/Object.hpp"

#include <ostream>
#include <string>

enum FONT_LOADING_FLAGS {
    LOAD_FONT_NORMAL = 0,
    LOAD_FONT_NO_KERNING = 1,
    LOAD_FONT_MONOCHROME = 2,
    LOAD_FONT_NOAUTOHINT = 4,
    LOAD_FONT_NOPREMULTALPHA = 8
};

class VorpaFont : public VorpaObject {
public:
    VorpaFont(std::string objclass, std::string objname);
    VorpaFont(const VorpaFont&) = delete;
    VorpaFont& operator=(const VorpaFont&) = delete;
    ~VorpaFont() override = default;

    using VorpaObject::DescribeTo;
    std::ostream& DescribeTo(std::ostream& os, Indenter indent = Indenter()) const override;

    // A negative size is a pixel height; flags are FONT_LOADING_FLAGS.
    virtual bool Load(std::string file, int size, int flags, IMAGE_TYPE type) = 0;
    virtual void Free() = 0;
    virtual bool Valid() = 0;
    // Of the widest line; 0 without a native font.
    virtual int Width(std::string str) = 0;
    // Of one line; 0 without a native font.
    virtual int Height() = 0;
    // Of all of the text's lines, ls pixels apart.
    virtual int Height(std::string str, int ls) = 0;

protected:
    int height = 0;
    std::string srcfile;
};

// Library-wide default-font settings ("data/fonts/verdana.ttf" at -20, no
// flags). No window uses them: a window loads its own default font from
// vorpa_default_font_path, vorpa_default_font_size and
// vorpa_default_font_flags (GraphicsContext.hpp, "Verdana.ttf" at -16).
void SetDefaultFontPath(std::string path);
void SetDefaultFontSize(int size);
void SetDefaultFontFlags(int flags);
std::string DefaultFontPath();
int DefaultFontSize();
int DefaultFontFlags();

// The first registered object of that short name, when it is a font.
VorpaFont* GetFont(std::string font_name);

#endif // VORPA_FONT_HPP
