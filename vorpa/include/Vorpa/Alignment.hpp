#ifndef VORPA_ALIGNMENT_HPP
#define VORPA_ALIGNMENT_HPP

// Which point of an image or a text a drawing position names.

enum HALIGNMENT {
    HALIGN_LEFT = 0,
    HALIGN_CENTER = 1,
    HALIGN_RIGHT = 2
};

enum VALIGNMENT {
    VALIGN_TOP = 0,
    VALIGN_CENTER = 1,
    VALIGN_BOTTOM = 2
};

#endif // VORPA_ALIGNMENT_HPP
