#ifndef ZELK_TESTS_VIEWTESTSUPPORT_HPP
#define ZELK_TESTS_VIEWTESTSUPPORT_HPP

// A test window that, unlike the plain one, loads a tile sheet: every load
// gives a 768 x 256 sheet, and the tiles cut from it are images whose
// creation and destruction are counted by name, so that a test sees every
// image the board view asked for freed exactly once. Its transformer writes
// each view transform made current among the drawing calls, so that one list
// shows the whole order of a frame.

#include "TestWindow.hpp"

#include "Vorpa/Color.hpp"

#include <map>
#include <string>
#include <vector>

namespace zelktest {

// Images made and destroyed, by name. It must outlive the images it counts.
struct ImageLedger {
    std::map<std::string, int> made;
    std::map<std::string, int> destroyed;

    // Names made as often as destroyed; the names that are not are listed.
    std::vector<std::string> Unbalanced() const;
};

class TrackedImage : public vorpatest::TestImage {
public:
    TrackedImage(ImageLedger& ledger, const std::string& name, int width, int height);
    ~TrackedImage() override;

private:
    ImageLedger& ledger;
};

// Records "SetViewTransform(<x scale>)" among the window's calls.
class MarkingTransformer : public vorpatest::RecordingTransformer {
public:
    explicit MarkingTransformer(std::vector<vorpatest::RecordedCall>& window_calls) : calls(window_calls) {}

protected:
    void SetViewTransform(TransformBase* transform) override;

private:
    std::vector<vorpatest::RecordedCall>& calls;
};

struct SheetLoad {
    std::string file;
    IMAGE_TYPE type;
};

class SheetWindow : public vorpatest::TestWindow {
public:
    static constexpr const char* kTileName = "tile";

    explicit SheetWindow(ImageLedger& ledger, int width = 1024, int height = 768);

    // The sheet is named after the file; tiles "tile x,y" after their place.
    VorpaImage* LoadImageFromFile(std::string file, IMAGE_TYPE type) override;
    // The cut with this number, counted from 0 for each sheet, fails when
    // set.
    VorpaImage* CreateSubImage(VorpaImage* parent, int x, int y, int width, int height,
                               std::string iname) override;
    Transformer* GetTransformer() override { return &marking; }

    // As a backend does, the sheet enters its tiles as its sub-images, so
    // freeing the sheet frees the tiles still there; off, they are strays.
    bool register_tiles = true;
    bool sheet_missing = false;
    int failing_cut = -1;

    std::vector<SheetLoad> loads;
    // "x,y,w,h,name" of every cut asked for, in order.
    std::vector<std::string> cuts;
    MarkingTransformer marking{calls};

private:
    ImageLedger& ledger;
    int cuts_of_sheet = 0;
};

// The recorded calls with this name, in order.
std::vector<vorpatest::RecordedCall> CallsNamed(const std::vector<vorpatest::RecordedCall>& calls,
                                                const std::string& name);

std::string ColorText(const VorpaColor& c);

} // namespace zelktest

#endif // ZELK_TESTS_VIEWTESTSUPPORT_HPP
