/*
 * Implements the sheet-loading test window and its helpers. Each load gives a fresh 768 x 256
 * sheet and restarts the numbering of cuts. Each cut becomes a TrackedImage counted by name in the
 * shared ImageLedger. The marking transformer adds each newly current view's x scale to the
 * window's list of calls.
 */
#include "ViewTestSupport.hpp"

#include "Vorpa/StringWork.hpp"

#include <sstream>
#include <utility>

namespace zelktest {

// Works in two passes: first the names made a different number of times than destroyed, then the
// names destroyed but never made. For example, a tile made once and never freed gives "tile 0,0
// made 1 destroyed 0"; a balanced ledger gives an empty list.
std::vector<std::string> ImageLedger::Unbalanced() const
{
    std::vector<std::string> names;
    for (const auto& [name, count] : made) {
        const auto found = destroyed.find(name);
        const int gone = found == destroyed.end() ? 0 : found->second;
        if (gone != count) {
            names.push_back(StringPrintF("%s made %d destroyed %d", name.c_str(), count, gone));
        }
    }
    for (const auto& [name, count] : destroyed) {
        if (made.count(name) == 0) {
            names.push_back(StringPrintF("%s never made, destroyed %d", name.c_str(), count));
        }
    }
    return names;
}

TrackedImage::TrackedImage(ImageLedger& image_ledger, const std::string& name, int width, int height)
    : TestImage(name, width, height), ledger(image_ledger)
{
    ++ledger.made[name];
}

TrackedImage::~TrackedImage()
{
    // Counted under ShortName(), which must return the name passed to the constructor for the
    // counts to match.
    ++ledger.destroyed[ShortName()];
}

void MarkingTransformer::SetViewTransform(TransformBase* transform)
{
    RecordingTransformer::SetViewTransform(transform);
    if (!views_set.empty()) {
        // views_set.back()[0][0] is the new transform's x scale, printed with %g as "0.75" or "1".
        calls.push_back(vorpatest::RecordedCall{"SetViewTransform", StringPrintF("%g", views_set.back()[0][0]), {}});
    }
}

SheetWindow::SheetWindow(ImageLedger& image_ledger, int width, int height)
    : TestWindow("SheetWindow", width, height), ledger(image_ledger)
{
}

VorpaImage* SheetWindow::LoadImageFromFile(std::string file, IMAGE_TYPE type)
{
    loads.push_back(SheetLoad{file, type});
    cuts_of_sheet = 0;
    if (sheet_missing) {
        return TestWindow::LoadImageFromFile(std::move(file), type);
    }
    auto* sheet = new TrackedImage(ledger, file, 768, 256);
    imageset.insert(sheet);
    return sheet;
}

VorpaImage* SheetWindow::CreateSubImage(VorpaImage* parent, int x, int y, int width, int height, std::string iname)
{
    // The cut is numbered before the failure check, so failing_cut 0 fails the sheet's first cut;
    // a failing cut is still listed in cuts.
    const int number = cuts_of_sheet++;
    cuts.push_back(StringPrintF("%d,%d,%d,%d,%s", x, y, width, height, iname.c_str()));
    if (number == failing_cut) {
        return nullptr;
    }
    auto* tile = new TrackedImage(ledger, StringPrintF("%s %d,%d", kTileName, x, y), width, height);
    if (register_tiles) {
        // The parent is taken to be a TestImage.
        static_cast<vorpatest::TestImage*>(parent)->Adopt(tile);
    }
    return tile;
}

std::vector<vorpatest::RecordedCall> CallsNamed(const std::vector<vorpatest::RecordedCall>& calls,
                                                const std::string& name)
{
    std::vector<vorpatest::RecordedCall> named;
    for (const vorpatest::RecordedCall& call : calls) {
        if (call.name == name) {
            named.push_back(call);
        }
    }
    return named;
}

std::string ColorText(const VorpaColor& c)
{
    std::ostringstream os;
    os << c;
    return os.str();
}

} // namespace zelktest
