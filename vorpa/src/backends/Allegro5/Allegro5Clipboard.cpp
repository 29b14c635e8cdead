/*
 * Allegro5Clipboard mirrors the base clipboard's stored string onto the clipboard of the active
 * window's Allegro display. Copying stores the text first and then pushes it out, while reading
 * pulls the display's text into the stored string first. With no active Allegro display, both fall
 * back to the stored string alone.
 */
#include "Vorpa/backends/Allegro5/Allegro5Clipboard.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/backends/Allegro5/Allegro5GraphicsContext.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <allegro5/allegro.h>

#include <memory>
#include <utility>

namespace {

// The display of the system's active window, or null.
ALLEGRO_DISPLAY* ActiveDisplay(Allegro5System* sys)
{
    VorpaGraphicsContext* const win = sys != nullptr ? sys->GetActiveWindow() : nullptr;
    // Each missing link, from the system through the window to its display, gives null.
    VORPA_REQUIRE_OR(win, nullptr);
    auto* const a5win = dynamic_cast<Allegro5GraphicsContext*>(win);
    VORPA_REQUIRE_OR(a5win, nullptr);
    ALLEGRO_DISPLAY* const display = a5win->AllegroDisplay();
    VORPA_REQUIRE_OR(display, nullptr);
    return display;
}

struct AllegroFree {
    void operator()(char* text) const { al_free(text); }
};

} // namespace

Allegro5Clipboard::Allegro5Clipboard(std::string objname, Allegro5System* owner)
    : VorpaClipboard("Allegro5Clipboard", std::move(objname)), system(owner)
{
}

void Allegro5Clipboard::CopyToClipboard(std::string str)
{
    VorpaClipboard::CopyToClipboard(std::move(str));
    ALLEGRO_DISPLAY* const display = ActiveDisplay(Allegro5System::Serving(system));
    if (display != nullptr) {
        al_set_clipboard_text(display, clipboard_string.c_str());
    }
}

// Allegro hands back null when the clipboard holds no text.
std::string Allegro5Clipboard::GetClipboardString()
{
    ALLEGRO_DISPLAY* const display = ActiveDisplay(Allegro5System::Serving(system));
    if (display != nullptr) {
        // Allegro's returned text must be released with al_free, which the deleter does when text
        // leaves scope.
        const std::unique_ptr<char, AllegroFree> text(al_get_clipboard_text(display));
        clipboard_string = text != nullptr ? std::string(text.get()) : std::string();
    }
    return VorpaClipboard::GetClipboardString();
}
