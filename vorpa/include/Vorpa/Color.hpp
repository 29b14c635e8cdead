#ifndef VORPA_COLOR_HPP
#define VORPA_COLOR_HPP

// The one colour value of the library. Its channels are held twice, as
// integers on the 0-255 scale and as floats on the 0-1 scale; every setter
// keeps the two in step. The float channels are the ones that reach the
// screen, the integer ones serve readers and the stream output.

#include <ostream>
#include <string>

class VorpaColor {
public:
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 0;
    float fr = 0.0f;
    float fg = 0.0f;
    float fb = 0.0f;
    float fa = 0.0f;

    VorpaColor() = default;
    VorpaColor(int red, int green, int blue, int alpha);
    VorpaColor(float red, float green, float blue, float alpha);
    // "RGBA %i,%i,%i,%i" or "FRGBA %f,%f,%f,%f"; too few values leave opaque
    // magenta, any other text raises a VorpaException.
    explicit VorpaColor(std::string colorstr);

    void SetColor(int red, int green, int blue, int alpha, bool mult_alpha);
    void SetFloatColor(float red, float green, float blue, float alpha, bool mult_alpha);

    int R() const { return r; }
    int G() const { return g; }
    int B() const { return b; }
    int A() const { return a; }
    float fR() const { return fr; }
    float fG() const { return fg; }
    float fB() const { return fb; }
    float fA() const { return fa; }
};

// Whether colours constructed from now on store premultiplied alpha; on at start.
void PreMultiplyAlpha(bool on);

std::ostream& operator<<(std::ostream& os, const VorpaColor& color);

#endif // VORPA_COLOR_HPP
