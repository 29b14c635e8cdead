#ifndef VORPA_GUI_TEXT_GLOBALTEXT_HPP
#define VORPA_GUI_TEXT_GLOBALTEXT_HPP

// Measuring multi-line text, and the ids of text messages.

#include <string>
#include <vector>

class VorpaFont;

// Splits text at LF, CR or CR LF and measures each line with font. font,
// pmaxwidth and ptotalheight are required; every other output is written
// only when given. The total height is lines * line height + line_spacing *
// (lines - 1).
void GetTextAttributes(std::string text, VorpaFont* font, int line_spacing, int* pnlines,
                       std::vector<std::string>* plines, std::vector<int>* pwidths_vector, int* pmaxwidth,
                       int* ptotalheight);

// 0 on the first call, then 1, 2, and so on.
int GetNextFreeTextMessageId();

#endif // VORPA_GUI_TEXT_GLOBALTEXT_HPP
