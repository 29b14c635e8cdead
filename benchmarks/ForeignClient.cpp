#include "ForeignClient.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zelkbench {

namespace {

const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kTileSheetPath = "res/tilesets/ChessPiecesByVantalisk.png";

// Damage events closer than this belong to one flip.
constexpr double kSameFlip = 0.004;

// This process's environment with HOME replaced.
std::vector<std::string> EnvironmentWithHome(const std::string& home)
{
    std::vector<std::string> variables{"HOME=" + home};
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::string(*variable).rfind("HOME=", 0) != 0) {
            variables.emplace_back(*variable);
        }
    }
    return variables;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// User and system CPU of a process or thread from its stat file; -1 when it
// is gone.
double StatSeconds(const std::string& path)
{
    const std::string stat = ReadFile(path);
    // The command name may hold spaces and parentheses: the fields that
    // follow it start after the last ')'. utime and stime are the 12th and
    // 13th of them.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return -1.0;
    }
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int i = 0; i < 11; ++i) {
        fields >> field;
    }
    unsigned long long user = 0;
    unsigned long long system = 0;
    fields >> user >> system;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// --------------------------------------------------------------- RunDirectory

RunDirectory::RunDirectory(const std::string& tile_sheet)
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "zelk-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(EXIT_FAILURE);
    }
    root = pattern;
    home = root + "/home";
    run = root + "/run";
    fs::create_directories(home);
    fs::create_directories(fs::path(run) / fs::path(kTileSheetPath).parent_path());
    std::ofstream(home + "/.asoundrc") << "pcm.!default null\nctl.!default null\n";
    fs::copy_file(kFontFile, run + "/Verdana.ttf");
    std::error_code none;
    tiles = fs::is_regular_file(tile_sheet, none) && fs::copy_file(tile_sheet, fs::path(run) / kTileSheetPath, none);
}

RunDirectory::~RunDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

// -------------------------------------------------------------- ClientProcess

ClientProcess::ClientProcess(const std::string& program, const RunDirectory& where, const std::string& name)
    : out_path(where.Home() + "/" + name + ".out"), err_path(where.Home() + "/" + name + ".err")
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, where.Run().c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> variables = EnvironmentWithHome(where.Home());
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    start = Clock::now();
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
}

ClientProcess::~ClientProcess()
{
    if (pid > 0 && !reaped) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

double CpuSplit::Total() const
{
    return main + renderer + other;
}

CpuSplit operator-(const CpuSplit& a, const CpuSplit& b)
{
    return CpuSplit{a.main - b.main, a.renderer - b.renderer, a.other - b.other};
}

double ClientProcess::CpuSeconds() const
{
    return StatSeconds("/proc/" + std::to_string(pid) + "/stat");
}

CpuSplit ClientProcess::CpuByThread() const
{
    namespace fs = std::filesystem;
    CpuSplit split;
    std::error_code gone;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", gone)) {
        const double seconds = std::max(0.0, StatSeconds((task.path() / "stat").string()));
        const std::string name = ReadFile((task.path() / "comm").string());
        if (task.path().filename() == std::to_string(pid)) {
            split.main += seconds;
        } else if (name.rfind("llvmpipe", 0) == 0) {
            split.renderer += seconds;
        } else {
            split.other += seconds;
        }
    }
    return split;
}

long ClientProcess::StatusKiB(const std::string& field) const
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
        }
    }
    return -1;
}

int ClientProcess::WaitForExit(double seconds)
{
    if (pid <= 0 || reaped) {
        return -1;
    }
    const Clock::time_point begin = Clock::now();
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (SecondsSince(begin) > seconds) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reaped = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ClientProcess::StandardOutput() const
{
    return ReadFile(out_path);
}

std::string ClientProcess::StandardError() const
{
    return ReadFile(err_path);
}

// ---------------------------------------------------------------- ClientWindow

bool Near(Rgb a, Rgb b)
{
    constexpr int kSlack = 8;
    return std::abs(a.r - b.r) <= kSlack && std::abs(a.g - b.g) <= kSlack && std::abs(a.b - b.b) <= kSlack;
}

bool Near(const std::vector<Rgb>& a, const std::vector<Rgb>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](Rgb p, Rgb q) { return Near(p, q); });
}

namespace {

// A window may go between the listing of the root's children and the
// questions about it: such errors only mean it is not the one looked for.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

// A server under load may refuse a connection for a moment.
Display* Connect()
{
    constexpr int kTries = 50;
    for (int i = 0; i < kTries; ++i) {
        if (Display* const display = XOpenDisplay(nullptr)) {
            return display;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
}

} // namespace

ClientWindow::ClientWindow()
    : x(Connect())
{
    XSetErrorHandler(IgnoreError);
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    ready = x != nullptr && XTestQueryExtension(x, &event_base, &error_base, &major, &minor) &&
            XDamageQueryExtension(x, &damage_event, &error_base);
    if (ready) {
        // Creations and mappings on the root wake the search for the window.
        XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    }
}

ClientWindow::~ClientWindow()
{
    if (x != nullptr) {
        XCloseDisplay(x);
    }
}

bool ClientWindow::Owned(unsigned long candidate, pid_t owner)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x, candidate, &attributes) == 0 || attributes.map_state != IsViewable) {
        return false;
    }
    const Atom property = XInternAtom(x, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(x, candidate, property, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                                         &after, &data) == Success;
    const bool match = read && data != nullptr && format == 32 && count == 1 &&
                       *reinterpret_cast<const unsigned long*>(data) == static_cast<unsigned long>(owner);
    XFree(data);
    return match;
}

bool ClientWindow::Find(pid_t owner)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0) {
        return false;
    }
    for (unsigned i = 0; i < count && window == 0; ++i) {
        if (Owned(children[i], owner)) {
            Track(children[i]);
        }
    }
    XFree(children);
    return window != 0;
}

void ClientWindow::Track(unsigned long found)
{
    window = found;
    found_at = Clock::now();
    Window child = 0;
    XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &origin_x, &origin_y, &child);
    damage = XDamageCreate(x, window, XDamageReportNonEmpty);
    XSetInputFocus(x, window, RevertToPointerRoot, CurrentTime);
    XSync(x, False);
}

std::vector<Rgb> ClientWindow::Pixels(int px, int py, int w, int h)
{
    std::vector<Rgb> pixels;
    // The root's contents show the window's: a window of another process
    // can be read without its cooperation.
    XImage* const image = XGetImage(x, DefaultRootWindow(x), origin_x + px, origin_y + py, unsigned(w), unsigned(h),
                                    AllPlanes, ZPixmap);
    if (image == nullptr) {
        return pixels;
    }
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const unsigned long p = XGetPixel(image, col, row);
            pixels.push_back(Rgb{int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)});
        }
    }
    XDestroyImage(image);
    return pixels;
}

bool ClientWindow::WaitForChange(int px, int py, int w, int h, const std::vector<Rgb>& before, double seconds)
{
    const Clock::time_point begin = Clock::now();
    for (double left = seconds; left > 0.0; left = seconds - SecondsSince(begin)) {
        if (NextDamage(left) && !Near(Pixels(px, py, w, h), before)) {
            return true;
        }
    }
    return false;
}

bool ClientWindow::WaitForBoard(pid_t owner, double seconds)
{
    static const std::vector<std::pair<int, int>> points = {{775, 384}, {336, 432}, {432, 432}};
    static const std::vector<Rgb> colours = {{0, 255, 0}, {255, 0, 255}, {0, 255, 255}};
    const Clock::time_point begin = Clock::now();
    while (SecondsSince(begin) < seconds) {
        if (Found() || Find(owner)) {
            bool all = true;
            for (std::size_t i = 0; i < points.size() && all; ++i) {
                const std::vector<Rgb> p = Pixels(points[i].first, points[i].second, 1, 1);
                all = !p.empty() && Near(p[0], colours[i]);
            }
            if (all) {
                return true;
            }
        }
        NextDamage(0.001);
    }
    return false;
}

// Any event ends the wait; a damage event is taken off the window so that
// the next flip reports again. False when the time ran out or the event was
// no damage.
bool ClientWindow::NextDamage(double seconds)
{
    if (XPending(x) == 0) {
        pollfd fd{ConnectionNumber(x), POLLIN, 0};
        if (poll(&fd, 1, int(seconds * 1000.0 + 0.5)) <= 0) {
            return false;
        }
    }
    XEvent event;
    XNextEvent(x, &event);
    if (event.type != damage_event + XDamageNotify) {
        return false;
    }
    XDamageSubtract(x, damage, 0, 0);
    XFlush(x);
    return true;
}

bool ClientWindow::WaitForFrame(double seconds)
{
    const Clock::time_point begin = Clock::now();
    for (double left = seconds; left > 0.0; left = seconds - SecondsSince(begin)) {
        if (NextDamage(left)) {
            return true;
        }
    }
    return false;
}

int ClientWindow::CountFrames(double seconds)
{
    const Clock::time_point begin = Clock::now();
    Clock::time_point last = begin - std::chrono::seconds(1);
    int flips = 0;
    for (double left = seconds; left > 0.0; left = seconds - SecondsSince(begin)) {
        if (NextDamage(left)) {
            flips += SecondsSince(last) >= kSameFlip ? 1 : 0;
            last = Clock::now();
        }
    }
    return flips;
}

void ClientWindow::MoveTo(int px, int py)
{
    XTestFakeMotionEvent(x, -1, origin_x + px, origin_y + py, CurrentTime);
    XFlush(x);
}

// The far corner of the screen, outside any window of the size measured.
void ClientWindow::MoveOutside()
{
    const Screen* const screen = DefaultScreenOfDisplay(x);
    XTestFakeMotionEvent(x, -1, screen->width - 1, screen->height - 1, CurrentTime);
    XFlush(x);
}

void ClientWindow::Button(unsigned button, bool down)
{
    XTestFakeButtonEvent(x, button, down ? True : False, CurrentTime);
    XFlush(x);
}

void ClientWindow::Click(unsigned button)
{
    Button(button, true);
    Button(button, false);
}

void ClientWindow::Key(unsigned long keysym, const std::vector<unsigned long>& held)
{
    for (unsigned long modifier : held) {
        XTestFakeKeyEvent(x, XKeysymToKeycode(x, modifier), True, CurrentTime);
    }
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, keysym), True, CurrentTime);
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, keysym), False, CurrentTime);
    for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier) {
        XTestFakeKeyEvent(x, XKeysymToKeycode(x, *modifier), False, CurrentTime);
    }
    XFlush(x);
}

// ------------------------------------------------------------------- figures

double Median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

double Max(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

} // namespace zelkbench
