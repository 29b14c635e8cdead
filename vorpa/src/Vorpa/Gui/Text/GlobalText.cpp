/*
 * Measures multi-line text for a font. GetTextAttributes splits the text at newlines and reports
 * the line count, the lines, each line's width, the widest width and the total height. Each output
 * is optional except the width and height, which the asserts require. GetNextFreeTextMessageId
 * hands out increasing ids starting from 0.
 */
#include "Vorpa/Gui/Text/GlobalText.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/Font.hpp"
#include "Vorpa/StringWork.hpp"

void GetTextAttributes(std::string text, VorpaFont* font, int line_spacing, int* pnlines,
                       std::vector<std::string>* plines, std::vector<int>* pwidths_vector, int* pmaxwidth,
                       int* ptotalheight)
{
    VORPA_ASSERT(font);
    VORPA_ASSERT(font->Valid());
    VORPA_ASSERT(pmaxwidth);
    VORPA_ASSERT(ptotalheight);

    // Split here rather than through the caller's outputs, which may be absent.
    const std::vector<std::string> lines = SplitByNewLines(text);
    const int nlines = static_cast<int>(lines.size());
    if (plines != nullptr) {
        *plines = lines;
    }
    if (pnlines != nullptr) {
        *pnlines = nlines;
    }
    // With no lines, or a missing font or required output, it returns after the count and lines
    // are written, leaving the widths, maximum and height as they were.
    if (nlines <= 0 || font == nullptr || pmaxwidth == nullptr || ptotalheight == nullptr) {
        return;
    }

    // Spacing comes only between lines. For example, 3 lines of height 14 with line_spacing 3 give
    // a total height of 3*14 + 3*2 = 48.
    const int lineheight = font->Height();
    if (pwidths_vector != nullptr) {
        // The widths vector is emptied first so that entry i is always the width of line i,
        // whatever the caller passed in.
        pwidths_vector->clear();
    }
    *pmaxwidth = 0;
    for (const std::string& line : lines) {
        const int w = font->Width(line);
        if (pwidths_vector != nullptr) {
            pwidths_vector->push_back(w);
        }
        if (w > *pmaxwidth) {
            *pmaxwidth = w;
        }
    }
    *ptotalheight = nlines * lineheight + line_spacing * (nlines - 1);
}

int GetNextFreeTextMessageId()
{
    // Each call returns the counter and then bumps it, so the ids go 0, 1, 2 and so on.
    static int next_id = 0;
    return next_id++;
}
