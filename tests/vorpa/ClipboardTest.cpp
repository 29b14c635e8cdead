/*
 * Checks that a clipboard logs its creation under the given name, starts out empty, and returns
 * exactly the text last copied, including text that spans lines and empty text.
 */
#include "Vorpa/Clipboard.hpp"

#include "VorpaTest.hpp"

#include <gtest/gtest.h>

using vorpatest::LogCapture;

TEST(VorpaClipboard, KeepsTheTextLastCopied)
{
    LogCapture log;
    VorpaClipboard clipboard("VorpaClipboard", "Nemo");
    EXPECT_NE(log.Text().find("Creating VorpaClipboard object 'Nemo'"), std::string::npos);
    EXPECT_EQ(clipboard.GetClipboardString(), "");
    clipboard.CopyToClipboard("abc");
    EXPECT_EQ(clipboard.GetClipboardString(), "abc");
    clipboard.CopyToClipboard("line one\nline two");
    EXPECT_EQ(clipboard.GetClipboardString(), "line one\nline two");
    clipboard.CopyToClipboard("");
    EXPECT_EQ(clipboard.GetClipboardString(), "");
}
