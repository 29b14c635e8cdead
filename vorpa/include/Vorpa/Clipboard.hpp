#ifndef VORPA_CLIPBOARD_HPP
#define VORPA_CLIPBOARD_HPP

// Text copied to the clipboard can be read back. This class keeps the text
// itself, so it works without a platform; a backend uses the platform's
// clipboard and keeps this behaviour as part of copying.

#include "Vorpa/Object.hpp"

#include <string>

class VorpaGraphicsContext;

class VorpaClipboard : public VorpaObject {
public:
    VorpaClipboard(std::string objclass, std::string objname);
    VorpaClipboard(const VorpaClipboard&) = delete;
    VorpaClipboard& operator=(const VorpaClipboard&) = delete;
    ~VorpaClipboard() override = default;

    virtual void CopyToClipboard(std::string str);
    virtual std::string GetClipboardString();

    // Remembered only: the platform clipboard follows the active window.
    void SetDisplayWindow(VorpaGraphicsContext* win) { window = win; }

protected:
    VorpaGraphicsContext* window = nullptr; // not owned
    std::string clipboard_string;
};

#endif // VORPA_CLIPBOARD_HPP
