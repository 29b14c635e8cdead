#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5CLIPBOARD_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5CLIPBOARD_HPP

// The system clipboard, which Allegro 5 reaches through a display: every
// operation goes through the active window of the system given, or, without
// one, of the system running then (Allegro5System::Serving). Without such a
// window (a failed precondition) copying only keeps the text and reading
// returns the text kept. A clipboard that holds no text reads as an empty
// string. Used from one thread at a time.

#include "Vorpa/Clipboard.hpp"

#include <string>

class Allegro5System;

class Allegro5Clipboard : public VorpaClipboard {
public:
    explicit Allegro5Clipboard(std::string objname, Allegro5System* owner = nullptr);
    ~Allegro5Clipboard() override = default;

    void CopyToClipboard(std::string str) override;
    std::string GetClipboardString() override;

private:
    Allegro5System* const system;
};

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5CLIPBOARD_HPP
