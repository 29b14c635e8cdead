/*
 * Holds one copied string in memory; CopyToClipboard replaces it and GetClipboardString returns a
 * copy.
 */
#include "Vorpa/Clipboard.hpp"

#include <utility>

VorpaClipboard::VorpaClipboard(std::string objclass, std::string objname)
    : VorpaObject(std::move(objclass), std::move(objname), true)
{
}

void VorpaClipboard::CopyToClipboard(std::string str)
{
    clipboard_string = std::move(str);
}

std::string VorpaClipboard::GetClipboardString()
{
    return clipboard_string;
}
