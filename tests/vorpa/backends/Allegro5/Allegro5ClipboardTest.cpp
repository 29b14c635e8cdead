// The system clipboard of the Allegro 5 system under Xvfb, through the active
// window's display, with xclip as the other X client.

#include "Allegro5TestSupport.hpp"
#include "ClientRunFolder.hpp"
#include "TimeScale.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/Clipboard.hpp"
#include "Vorpa/VorpaLibrary.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Clipboard.hpp"
#include "Vorpa/backends/Allegro5/Allegro5GraphicsContext.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// What a command writes to standard output.
std::string OutputOf(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
        out += buffer.data();
    }
    pclose(pipe);
    return out;
}

// xclip stays as the clipboard's owner until another client takes it.
void OfferWithXclip(const std::string& text, const std::string& target)
{
    const std::string command = "printf '%s' '" + text + "' | xclip -selection clipboard -t " + target + " -i";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

class Allegro5ClipboardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vorpatest::UseNullAudioDevice();
        Vorpa::VorpaLibrary::RegisterSystemCreator("Allegro5", Allegro5System::CreateAllegro5System);
        sys = GetAllegro5System();
        sys->Initialize(VORPA_FULL_SETUP);
        window = dynamic_cast<Allegro5GraphicsContext*>(
            sys->CreateGraphicsContext("clipboard", 64, 48, VORPA_WINDOWED | VORPA_OPENGL));
    }

    static void TearDownTestSuite() { sys->Shutdown(); }

    void SetUp() override
    {
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(sys->GetActiveWindow(), window);
        clipboard = sys->GetSystemClipboard();
        ASSERT_NE(dynamic_cast<Allegro5Clipboard*>(clipboard), nullptr);
    }

    // Takes the clipboard back, which ends an xclip that still owns it.
    void TearDown() override { clipboard->CopyToClipboard("done"); }

    // xclip takes the clipboard after it went to the background: read until
    // the text is the expected one or patience runs out.
    std::string ReadUntil(const std::string& expected)
    {
        std::string text = clipboard->GetClipboardString();
        const auto patience = std::chrono::steady_clock::now() + vorpatest::Scaled(std::chrono::seconds(5));
        while (text != expected && std::chrono::steady_clock::now() < patience) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            text = clipboard->GetClipboardString();
        }
        return text;
    }

    static Allegro5System* sys;
    static Allegro5GraphicsContext* window;
    VorpaClipboard* clipboard = nullptr;
};

Allegro5System* Allegro5ClipboardTest::sys = nullptr;
Allegro5GraphicsContext* Allegro5ClipboardTest::window = nullptr;

TEST_F(Allegro5ClipboardTest, CopiedTextIsReadBack)
{
    clipboard->CopyToClipboard("1. e4 e5 2. Nf3");
    EXPECT_EQ(clipboard->GetClipboardString(), "1. e4 e5 2. Nf3");
}

TEST_F(Allegro5ClipboardTest, AnotherClientPastesTheCopiedText)
{
    clipboard->CopyToClipboard("Qh5#");
    EXPECT_EQ(OutputOf("timeout 5 xclip -selection clipboard -o"), "Qh5#");
}

TEST_F(Allegro5ClipboardTest, TextOfAnotherClientIsRead)
{
    clipboard->CopyToClipboard("ours");
    OfferWithXclip("8/8/8/8/8/8/8/K6k w - - 0 1", "UTF8_STRING");
    EXPECT_EQ(ReadUntil("8/8/8/8/8/8/8/K6k w - - 0 1"), "8/8/8/8/8/8/8/K6k w - - 0 1");
}

// Allegro hands back no text at all; the text kept before must not stay.
TEST_F(Allegro5ClipboardTest, ClipboardWithoutTextReadsEmpty)
{
    clipboard->CopyToClipboard("ours");
    OfferWithXclip("not text", "image/png");
    EXPECT_EQ(ReadUntil(""), "");
}

} // namespace
