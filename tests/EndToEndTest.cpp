// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The real program in a real X server: Xvfb, started and stopped here, with
// xdotool as the user's hands. Each test runs a copy of the program in a
// fresh folder, so its settings file lies beside it there, works the window
// at the controls' designed places, asks it to close as a window manager
// would, and reads the settings file it wrote.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>  // geteuid

#include "testsupport/PseudoTerminal.h"
#include "testsupport/ShellRun.h"
#include "testsupport/TempFolder.h"
#include "testsupport/XSession.h"

namespace {

using namespace reelwise::xsession;
using namespace std::chrono_literals;

const std::string FreshFile = "[General]\r\nEvents=0\r\nDiameter=37900\r\nSpeed=19050\r\nStep=16\r\nMode=0\r\n\r\n";

// Places in the window's client area, in pixels: the middle of each control
// as designed, and of each radio item's row.
struct Point {
    int x, y;
};
constexpr Point PlusButton{176, 168};
constexpr Point OvfButton{244, 208};
constexpr Point EventsField{172, 25};
constexpr Point DiameterField{136, 287};
constexpr Point SpeedItems[] = {{60, 352}, {60, 382}, {60, 412}};
constexpr Point ModeItems[] = {{180, 349}, {180, 372}, {180, 395}, {180, 418}};

// Some pixel of the time display's row is red.
bool ShowsRedTime(const QImage& picture)
{
    constexpr int TimeRow = 111;  // the middle of the time display
    if (picture.height() <= TimeRow)
        return false;
    for (int x = 80; x < std::min(picture.width(), 270); ++x) {
        const QColor colour = picture.pixelColor(x, TimeRow);
        if (colour.red() > 200 && colour.green() < 60 && colour.blue() < 60)
            return true;
    }
    return false;
}

// The top edge of the Events field's frame is the same in both pictures.
bool SameFrame(const QImage& a, const QImage& b)
{
    constexpr int FrameTop = 16;
    for (int x = 80; x < 270; ++x) {
        if (a.height() <= FrameTop || b.height() <= FrameTop || a.pixel(x, FrameTop) != b.pixel(x, FrameTop))
            return false;
    }
    return true;
}

class EndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new XServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_FALSE(server->Display().empty()) << "Xvfb did not start";
        // Another user must be able to run the copy (the unwritable folder
        // test runs it as nobody when the tests run as root).
        std::filesystem::permissions(folder.Path(""), std::filesystem::perms(0755));
        std::filesystem::copy_file(REELWISE_BINARY, folder.Path("reelwise"));
        // Beside it, so that another user can read it too.
        std::filesystem::copy_file(X11_LEAK_SUPPRESSIONS, folder.Path("leaks.supp"));
    }

    void TearDown() override
    {
        if (program_ > 0)
            WaitForExit(program_, 0ms);
    }

    // Starts the copy, as another user when asked, on the suite's X server
    // or another, and waits for its window.
    void Start(bool asAnotherUser = false, const XServer* on = nullptr, posix_spawn_file_actions_t* files = nullptr)
    {
        const std::string& display = (on != nullptr ? *on : *server).Display();
        std::vector<std::string> command = {programPath_.empty() ? folder.Path("reelwise") : programPath_};
        command.insert(command.begin(), wrapper_.begin(), wrapper_.end());
        command.insert(command.end(), arguments_.begin(), arguments_.end());
        if (asAnotherUser)
            command.insert(command.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        // A home of the test's, so that no run reads or writes the user's own
        // configuration folder. A test's own entries come first and win.
        std::vector<std::string> environment = environment_;
        environment.insert(environment.end(), {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                                               "LSAN_OPTIONS=suppressions=" + folder.Path("leaks.supp"),
                                               "HOME=" + folder.Path("home"), "XDG_CONFIG_HOME="});
        program_ = Spawn(command, environment, files);
        ASSERT_GT(program_, 0);
        window_ = SearchWindow(caption_.c_str(), 60, display);
        ASSERT_FALSE(window_.empty()) << "no window";
    }

    // The first visible window of that title, waiting up to `seconds` for one.
    // xdotool ends at once when a window it looks at goes away meanwhile (an
    // X error; Wine's passing windows make them): it is asked again until
    // the time is up.
    std::string SearchWindow(const char* title, int seconds, const std::string& display = {}) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::string found;
        do {
            const auto left =
                std::chrono::duration_cast<std::chrono::seconds>(deadline - std::chrono::steady_clock::now()).count();
            found = Output("DISPLAY=" + (display.empty() ? server->Display() : display) + " timeout " +
                           std::to_string(std::max<long long>(left, 1)) + " xdotool search --sync --onlyvisible --name '^" +
                           title + "$' 2>/dev/null | head -n 1");
        } while (found.empty() && std::chrono::steady_clock::now() < deadline);
        return found;
    }

    void ClickAt(Point point) const
    {
        // The X server delivers the clicks and the close request in their
        // order, and a quick second click on a button is a click all the
        // same (Qt takes the double click's press as a press): no pause.
        Run("xdotool mousemove --window " + window_ + " " + std::to_string(point.x) + " " + std::to_string(point.y) +
            " click 1");
    }

    // Replaces a field's text by typing and ends with the given key, if any.
    void TypeInto(Point field, const std::string& digits, const char* endKey = nullptr) const
    {
        ClickAt(field);
        Run("xdotool key ctrl+a");
        Run("xdotool type --delay 10 " + digits);
        if (endKey != nullptr)
            Run(std::string("xdotool key ") + endKey);
    }

    // Started with a roller sensor on `port`, as a user types: a count
    // typed into Events while the board counts on stays as typed, and Enter
    // takes it; the window is closed after.
    void TypeWhileTheSensorCounts(PseudoTerminal& board, const std::string& port)
    {
        caption_ = "Reelwise - " + port + " \\(waiting for counts\\)";
        Start();
        ASSERT_TRUE(board.Send("# board\r\n500\r\n502\r\n"));
        ASSERT_FALSE(SearchWindow(("Reelwise - " + port).c_str(), 60).empty());
        TypeInto(EventsField, "12");
        // 8 events on, and a garbled line whose mention in the caption
        // says that the window has taken the batch.
        ASSERT_TRUE(board.Send("510\r\n5#0\r\n"));
        ASSERT_FALSE(SearchWindow(("Reelwise - " + port + ", 1 line skipped").c_str(), 60).empty());
        Run("xdotool type --delay 10 000");
        Run("xdotool key Return");
        EXPECT_EQ(CloseAndWait(), 0);
    }

    void RequestClose(const std::string& window) const
    {
        ASSERT_TRUE(SendCloseRequest(server->Display(), std::stoul(window)));
    }

    // Asks the window to close, again and again as a person clicks the close
    // button again, until `done` says so or the deadline passes: with no
    // window manager, Qt drops a request that comes within about a second
    // of the window's first mapping.
    template <class Done>
    bool CloseUntil(Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            RequestClose(window_);
            if (done())
                return true;
        }
        return false;
    }

    int CloseAndWait()
    {
        std::optional<int> code;
        CloseUntil([&] { return (code = ExitWithin(program_, 2000ms)).has_value(); });
        program_ = -1;
        return code.value_or(-1);
    }

    // Asks the window to close until the "Error" box of a failed save
    // shows, answers it, and expects the program's end with code 0.
    void CloseThroughTheErrorBox()
    {
        std::string box;
        CloseUntil([&] { return !(box = SearchWindow("Error", 2)).empty(); });
        ASSERT_FALSE(box.empty()) << "no error box";
        Run("xdotool mousemove --window " + box + " 10 10 key Return");
        EXPECT_EQ(Exit(), 0);
    }

    int Exit()
    {
        const int code = WaitForExit(program_, 60000ms);
        program_ = -1;
        return code;
    }

    // The window as the X server shows it.
    QImage Picture() const
    {
        QImage image;
        ::Display* display = XOpenDisplay(server->Display().c_str());
        if (display == nullptr)
            return image;
        // A window that is gone is no picture, not the end of the test
        // (Xlib's own handler would exit the process).
        const XErrorHandler previous = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
        XWindowAttributes attributes{};
        const Window window = std::stoul(window_);
        if (XGetWindowAttributes(display, window, &attributes) == 0)
            attributes.width = attributes.height = 0;
        XImage* shot = attributes.width == 0
                           ? nullptr
                           : XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                       static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (shot != nullptr) {
            image = QImage(attributes.width, attributes.height, QImage::Format_RGB32);
            for (int y = 0; y < attributes.height; ++y)
                for (int x = 0; x < attributes.width; ++x)
                    image.setPixel(x, y, static_cast<QRgb>(XGetPixel(shot, x, y)) | 0xFF000000u);
            XDestroyImage(shot);
        }
        XCloseDisplay(display);
        XSetErrorHandler(previous);
        return image;
    }

    // Where the X server shows a window on the screen, borders that the
    // program draws itself included; empty for a window that is gone.
    QRect Geometry(const std::string& window) const
    {
        QRect shown;
        ::Display* display = XOpenDisplay(server->Display().c_str());
        if (display == nullptr)
            return shown;
        const XErrorHandler previous = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
        XWindowAttributes attributes{};
        int x = 0, y = 0;
        Window child = 0;
        const Window id = std::stoul(window);
        if (XGetWindowAttributes(display, id, &attributes) != 0 &&
            XTranslateCoordinates(display, id, DefaultRootWindow(display), 0, 0, &x, &y, &child) != 0)
            shown = QRect(x, y, attributes.width, attributes.height);
        XCloseDisplay(display);
        XSetErrorHandler(previous);
        return shown;
    }

    // The sizes of the icons that the window offers the desktop
    // (_NET_WM_ICON: width, height and pixels, one icon after another).
    std::vector<int> IconSizes() const
    {
        std::vector<int> sizes;
        ::Display* display = XOpenDisplay(server->Display().c_str());
        if (display == nullptr)
            return sizes;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, std::stoul(window_), XInternAtom(display, "_NET_WM_ICON", False), 0,
                               1 << 20, False, AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            data != nullptr) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i + 1 < count; i += 2 + values[i] * values[i + 1])
                sizes.push_back(static_cast<int>(values[i]));
            XFree(data);
        }
        XCloseDisplay(display);
        std::sort(sizes.begin(), sizes.end());
        return sizes;
    }

    // Waits until the counter's part of the window differs from `before`:
    // the click or the typing has been handled and painted.
    bool WaitForRepaint(const QImage& before) const
    {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            const QImage now = Picture();
            if (!now.isNull() && now.copy(72, 16, 201, 120) != before.copy(72, 16, 201, 120))
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    void Signal(int number) const { ASSERT_EQ(kill(program_, number), 0); }

    std::string X() const { return "DISPLAY=" + server->Display() + " "; }
    void Run(const std::string& command) const { Output(X() + command); }

    static XServer* server;
    TempFolder folder;
    std::string window_;
    pid_t program_ = -1;
    std::string programPath_;               // the copy in the folder when empty
    std::vector<std::string> wrapper_;      // a command that starts the program
    std::vector<std::string> environment_;  // for the program, beside the display
    std::vector<std::string> arguments_;    // the program's own
    std::string caption_ = "Reelwise";      // the window to wait for
};

XServer* EndToEnd::server = nullptr;

TEST_F(EndToEnd, AFirstStartWritesTheSevenLinesAtClose)
{
    Start();
    EXPECT_FALSE(folder.Exists("reelwise.ini"));  // nothing written at start
    // The time display is drawn in red, once the window has painted itself.
    // The picture goes beside the test for the README (scripts/screenshot.sh).
    QImage picture;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!ShowsRedTime(picture) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        picture = Picture();
    }
    EXPECT_EQ(picture.size(), QSize(289, 449));
    EXPECT_TRUE(ShowsRedTime(picture));
    picture.save(QStringLiteral(SCREENSHOT_PATH));
    EXPECT_EQ(IconSizes(), (std::vector<int>{16, 24, 32, 48}));  // the reel

    EXPECT_EQ(CloseAndWait(), 0);
    EXPECT_EQ(folder.Read("reelwise.ini"), FreshFile);
}

TEST_F(EndToEnd, AWrapInModeTwoGoesBackToZero)
{
    Start();
    ClickAt(ModeItems[2]);
    ClickAt(OvfButton);
    ClickAt(PlusButton);  // past the end: the count wraps to 0
    ClickAt(PlusButton);
    EXPECT_EQ(CloseAndWait(), 0);
    EXPECT_EQ(folder.Read("reelwise.ini"),
              "[General]\r\nEvents=1\r\nDiameter=37900\r\nSpeed=19050\r\nStep=16\r\nMode=2\r\n\r\n");
}

TEST_F(EndToEnd, ATypedCountADiameterAndASpeedAreKept)
{
    folder.Write("reelwise.ini", "; mine\r\n[General]\r\nMode=1\r\n[Machine]\r\nName=A77\r\n");
    Start();
    TypeInto(EventsField, "3200", "Return");
    TypeInto(DiameterField, "50", "Tab");  // taken when the field is left
    ClickAt(SpeedItems[2]);
    ClickAt(PlusButton);
    EXPECT_EQ(CloseAndWait(), 0);
    EXPECT_EQ(folder.Read("reelwise.ini"), "[General]\r\nMode=1\r\nEvents=3201\r\nDiameter=50000\r\nSpeed=38100\r\n"
                                           "Step=16\r\n\r\n[Machine]\r\nName=A77\r\n\r\n");
}

// Typed into Events, then another program's window takes the focus, then
// ">" is clicked in Reelwise: the click reaches the button of an inactive
// window, and the typed count must still be taken before the step.
TEST_F(EndToEnd, ACountTypedBeforeAnotherWindowTookTheFocusIsKept)
{
    Start();
    TypeInto(EventsField, "3200");
    ::Display* display = XOpenDisplay(server->Display().c_str());
    ASSERT_NE(display, nullptr);
    const Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 1100, 900, 50, 50, 0, 0, 0);
    XSelectInput(display, other, StructureNotifyMask);
    XMapWindow(display, other);
    for (XEvent event{}; event.type != MapNotify;)
        XNextEvent(display, &event);
    // The field's frame shows the focus; it goes once Qt has taken the
    // window as inactive, which is what a person sees before clicking.
    const QImage focused = Picture();
    XSetInputFocus(display, other, RevertToParent, CurrentTime);
    XSync(display, False);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (SameFrame(Picture(), focused) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ASSERT_FALSE(SameFrame(Picture(), focused)) << "the window did not become inactive";
    ClickAt(PlusButton);
    EXPECT_EQ(CloseAndWait(), 0);
    XCloseDisplay(display);
    EXPECT_EQ(folder.Read("reelwise.ini"),
              "[General]\r\nEvents=3201\r\nDiameter=37900\r\nSpeed=19050\r\nStep=16\r\nMode=0\r\n\r\n");
}

// Ctrl+C in a terminal, SIGTERM and SIGHUP close the window as its close
// button does: the settings are written and the program ends with code 0.
TEST_F(EndToEnd, TerminationSignalsSaveAsACloseDoes)
{
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        std::filesystem::remove(folder.Path("reelwise.ini"));
        Start();
        const QImage before = Picture();
        ClickAt(PlusButton);
        ASSERT_TRUE(WaitForRepaint(before));
        Signal(number);
        EXPECT_EQ(Exit(), 0);
        EXPECT_EQ(folder.Read("reelwise.ini"),
                  "[General]\r\nEvents=1\r\nDiameter=37900\r\nSpeed=19050\r\nStep=16\r\nMode=0\r\n\r\n");
    }
}

// Started by `nohup` or a script that ignores the hangup: a SIGHUP leaves
// the window working, and it closes as ever.
TEST_F(EndToEnd, AHangupTheCallerIgnoredLeavesTheWindowOpen)
{
    wrapper_ = {"sh", "-c", "trap '' HUP; exec \"$0\""};
    Start();
    Signal(SIGHUP);
    const QImage before = Picture();
    ClickAt(PlusButton);
    ASSERT_TRUE(WaitForRepaint(before)) << "the hangup ended the program";
    EXPECT_EQ(CloseAndWait(), 0);
    EXPECT_EQ(folder.Read("reelwise.ini"),
              "[General]\r\nEvents=1\r\nDiameter=37900\r\nSpeed=19050\r\nStep=16\r\nMode=0\r\n\r\n");
}

// Started with a roller sensor, as the guide's "A roller sensor and its
// wiring" (docs/sensor.md) starts it: the board's counts move the counter, a line it garbled
// is skipped and said in the caption, and the port is kept for the next
// start beside the count.
TEST_F(EndToEnd, CountsAlongWithARollerSensorAndKeepsItsPort)
{
    PseudoTerminal board;
    ASSERT_FALSE(board.Port().empty());
    // A count from before the program, waiting in the port: old, thrown away.
    ASSERT_TRUE(board.Send("12346\r\n"));
    arguments_ = {"--sensor", board.Port()};
    caption_ = "Reelwise - " + board.Port() + " \\(waiting for counts\\)";
    Start();
    // The board's lines: the reference, 20 events on, and a garbled line,
    // whose mention in the caption comes after the counts before it have
    // moved the counter.
    ASSERT_TRUE(board.Send("# board\r\n500\r\n520\r\n5#0\r\n"));
    ASSERT_FALSE(SearchWindow(("Reelwise - " + board.Port() + ", 1 line skipped").c_str(), 60).empty());
    EXPECT_EQ(CloseAndWait(), 0);
    EXPECT_EQ(folder.Read("reelwise.ini"), "[General]\r\nEvents=20\r\nDiameter=37900\r\nSpeed=19050\r\nStep=16\r\n"
                                           "Mode=0\r\n\r\n[Sensor]\r\nPort=" +
                                               board.Port() + "\r\nBaud=115200\r\n\r\n");
}

TEST_F(EndToEnd, ACountTypedWhileTheSensorCountsIsKept)
{
    PseudoTerminal board;
    arguments_ = {"--sensor", board.Port()};
    TypeWhileTheSensorCounts(board, board.Port());
    EXPECT_NE(folder.Read("reelwise.ini").find("\r\nEvents=12000\r\n"), std::string::npos) << folder.Read("reelwise.ini");
}

// A settings file that never ends brings the error box at start. A signal
// while it waits is a close request that waits for the window; Ctrl+C
// after it ends the program at once, with code 0, writing nothing.
TEST_F(EndToEnd, SignalsWhileTheStartUpErrorBoxWaitsEndTheProgramWithCodeZero)
{
    std::filesystem::create_symlink("/dev/zero", folder.Path("reelwise.ini"));
    Start();  // the box has the program's title, as the window does: it is the one shown
    ASSERT_FALSE(SearchWindow("Reelwise", 60).empty()) << "no start-up box";
    Signal(SIGTERM);
    Signal(SIGINT);
    EXPECT_EQ(ExitWithin(program_, 30000ms), std::optional<int>(0));
    program_ = -1;
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("reelwise.ini")));
}

// A second signal while the close's "Error" box waits for an answer ends
// the program at once.
TEST_F(EndToEnd, ASecondSignalWhileTheErrorBoxWaitsEndsAtOnce)
{
    const bool root = geteuid() == 0;
    if (!root)
        std::filesystem::permissions(folder.Path(""), std::filesystem::perms(0555));
    Start(root);
    Signal(SIGTERM);
    ASSERT_FALSE(SearchWindow("Error", 60).empty()) << "no error box";
    Signal(SIGTERM);
    EXPECT_EQ(ExitWithin(program_, 30000ms), std::optional<int>(0));
    program_ = -1;
    EXPECT_FALSE(folder.Exists("reelwise.ini"));
}

// The user closed the window and the save failed: while its "Error" box
// waits, a signal (a logout, kill) ends the program at once; the close
// cannot run twice.
TEST_F(EndToEnd, ASignalWhileTheErrorBoxOfTheUsersCloseWaitsEndsAtOnce)
{
    const bool root = geteuid() == 0;
    if (!root)
        std::filesystem::permissions(folder.Path(""), std::filesystem::perms(0555));
    Start(root);
    std::string box;
    CloseUntil([&] { return !(box = SearchWindow("Error", 2)).empty(); });
    ASSERT_FALSE(box.empty()) << "no error box";
    Signal(SIGTERM);
    EXPECT_EQ(ExitWithin(program_, 30000ms), std::optional<int>(0));
    program_ = -1;
    EXPECT_FALSE(folder.Exists("reelwise.ini"));
}

// The X server going away ends the program with a word on standard error,
// without a crash or a core dump.
// A stored value the program cannot take, as a user meets it: the real
// program says it on standard error as it starts, and the file keeps it.
TEST_F(EndToEnd, AStoredValueNotTakenIsSaidAndKept)
{
    folder.Write("reelwise.ini", "[General]\r\nEvents=0\r\n\r\n[Tape]\r\nPosition=0\r\nLength=9223372036854775807\r\n\r\n"
                                 "[Deck]\r\nPulseMs=5000\r\n");
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, folder.Path("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Start(false, nullptr, &files);
    posix_spawn_file_actions_destroy(&files);
    EXPECT_EQ(CloseAndWait(), 0);
    EXPECT_NE(folder.Read("stderr.txt").find(
                  "reelwise.ini: [Tape] Length=9223372036854775807: longer than 100 km; read as not given\n"),
              std::string::npos)
        << folder.Read("stderr.txt");
    EXPECT_NE(folder.Read("reelwise.ini").find("\r\nLength=9223372036854775807\r\n"), std::string::npos)
        << folder.Read("reelwise.ini");
    EXPECT_NE(folder.Read("stderr.txt").find("reelwise.ini: [Deck] PulseMs=5000: outside 10 to 1000 ms; read as 100\n"),
              std::string::npos)
        << folder.Read("stderr.txt");
    EXPECT_NE(folder.Read("reelwise.ini").find("[Deck]\r\nPulseMs=5000\r\n"), std::string::npos)
        << folder.Read("reelwise.ini");
}

TEST_F(EndToEnd, TheXServerGoingAwayEndsTheProgram)
{
    XServer own;
    ASSERT_FALSE(own.Display().empty());
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, folder.Path("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Start(false, &own, &files);
    posix_spawn_file_actions_destroy(&files);
    own.Kill();
    const std::optional<int> status = StatusWithin(program_, 30000ms);
    ASSERT_TRUE(status.has_value()) << "the program goes on without its X server";
    program_ = -1;
    EXPECT_FALSE(WIFSIGNALED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_NE(folder.Read("stderr.txt"), "");
}

TEST_F(EndToEnd, AFolderThatCannotBeWrittenShowsTheErrorAndEndsWithCodeZero)
{
    // Permission bits do not stop root: as root the program runs as nobody,
    // for whom the folder (root's, 0755) is read-only.
    const bool root = geteuid() == 0;
    if (!root)
        std::filesystem::permissions(folder.Path(""), std::filesystem::perms(0555));
    Start(root);
    ClickAt(PlusButton);
    CloseThroughTheErrorBox();
    EXPECT_FALSE(folder.Exists("reelwise.ini"));
}

// What the program answers without a window: --help and --version with
// status 0 once written (1 when the answer cannot be written), a usage
// error with status 2, and Qt's own reason with status 1 when the window
// cannot start, with a hint to the display only where none is named.
TEST_F(EndToEnd, AnswersWithoutAWindow)
{
    const struct {
        std::vector<std::string> arguments;
        std::string output;  // where standard output goes: a file beside the test, or this one
        std::vector<std::string> environment;
        int status;
        const char* outputStart;
        std::vector<std::string> errorHolds, errorLacks;
    } cases[] = {
        {{"--version"}, "", {}, 0, "reelwise 0.1.0\n", {}, {"reelwise:"}},
        {{"--help"}, "", {}, 0, "Usage: reelwise [--help] [--version] [--sensor PORT [--baud N]]\n", {}, {"reelwise:"}},
        {{"--version"}, "/dev/full", {}, 1, "", {"reelwise: cannot write the answer: No space left on device\n"}, {}},
        {{"--sensor"}, "", {}, 2, "", {"reelwise: --sensor needs a value\nRun with --help"}, {}},
        {{"--sensor", "COM3", "--baud", "fast"}, "", {}, 2, "", {"reelwise: --baud: 'fast' is none of the rates a port takes here: 1200, "}, {}},
        // A rate the ports here cannot be set to, refused before the window.
        {{"--sensor", "COM3", "--baud", "12345"}, "", {}, 2, "", {"reelwise: --baud: '12345' is none of the rates a port takes here: 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400"}, {}},
        {{"--baud", "9600"}, "", {}, 2, "", {"reelwise: --baud without --sensor PORT\n"}, {}},
        {{}, "", {"DISPLAY=", "WAYLAND_DISPLAY="}, 1, "",
         {"\nreelwise: ", "could not connect to display", "reelwise: cannot open the display; is DISPLAY set?\n"}, {}},
        {{}, "", {"DISPLAY=" + server->Display(), "QT_QPA_PLATFORM=nosuchplatform"}, 1, "",
         {"reelwise: ", "\"nosuchplatform\""}, {"is DISPLAY set?"}},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const std::string& argument : c.arguments)
            trace += argument + " ";
        SCOPED_TRACE(trace + c.output);
        const std::string output = c.output.empty() ? folder.Path("out.txt") : c.output;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, folder.Path("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> command = {folder.Path("reelwise")};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        std::vector<std::string> environment = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=",
                                                "LSAN_OPTIONS=suppressions=" + folder.Path("leaks.supp")};
        for (const std::string& entry : c.environment) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            std::erase_if(environment, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
            environment.push_back(entry);
        }
        const pid_t program = Spawn(command, environment, &files);
        posix_spawn_file_actions_destroy(&files);
        const std::optional<int> status = StatusWithin(program, 30000ms);
        ASSERT_TRUE(status.has_value());
        EXPECT_FALSE(WIFSIGNALED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, c.status);
        if (c.output.empty()) {
            EXPECT_EQ(folder.Read("out.txt").rfind(c.outputStart, 0), 0u) << folder.Read("out.txt");
        }
        const std::string error = folder.Read("err.txt");
        for (const std::string& part : c.errorHolds)
            EXPECT_NE(error.find(part), std::string::npos) << part << " is not in: " << error;
        for (const std::string& part : c.errorLacks)
            EXPECT_EQ(error.find(part), std::string::npos) << part << " is in: " << error;
    }
}

// Windows files under Wine, in the same X server: the file that `variable`
// names (scripts/cross-test.sh windows sets it) and the Wine prefix that
// WINEPREFIX names, prepared by the script.
class UnderWine : public EndToEnd {
protected:
    void SetUpWine(const char* variable)
    {
        const char* file = std::getenv(variable);
        const char* prefix = std::getenv("WINEPREFIX");
        if (file == nullptr || prefix == nullptr)
            GTEST_SKIP() << variable << " and WINEPREFIX name no Windows build (scripts/cross-test.sh windows sets them)";
        EndToEnd::SetUp();
        file_ = file;
        prefix_ = prefix;
        wrapper_ = {"/usr/lib/wine/wine64"};
        environment_ = {"WINEPREFIX=" + prefix_, "WINEDEBUG=-all", "QT_QPA_PLATFORM=windows"};
    }

    // Runs a Windows program to its end; its exit code, and what it wrote
    // (standard output, and standard error where asked).
    int RunWindows(const std::vector<std::string>& arguments, std::string* output = nullptr,
                   std::string* errors = nullptr) const
    {
        std::vector<std::string> command = {"/usr/lib/wine/wine64"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        std::vector<std::string> environment = environment_;
        environment.push_back("DISPLAY=" + server->Display());
        const std::string written = folder.Path("windows-output.txt");
        const std::string complained = errors != nullptr ? folder.Path("windows-errors.txt") : "/dev/null";
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, written.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, complained.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const pid_t program = Spawn(command, environment, &files);
        posix_spawn_file_actions_destroy(&files);
        const int code = WaitForExit(program, 300000ms);
        if (output != nullptr)
            *output = folder.Read("windows-output.txt");
        if (errors != nullptr)
            *errors = folder.Read("windows-errors.txt");
        return code;
    }

    // Makes the serial port `name` (COM5) the Unix terminal at `path`, as a
    // user maps a port in Wine's registry; Wine reads its ports when its
    // server starts, so the server of the prefix is ended first.
    void MapPort(const std::string& name, const std::string& path) const
    {
        ASSERT_EQ(RunWindows({"reg", "add", "HKLM\\Software\\Wine\\Ports", "/v", name, "/t", "REG_SZ", "/d", path, "/f"}),
                  0);
        WaitForExit(Spawn({"/usr/lib/wine/wineserver", "-k"}, environment_), 60000ms);
    }

    std::string file_, prefix_;
};

// The Windows program (the windows preset's reelwise.exe), found by its
// caption, worked at the same places, and closed as the title bar's X does
// (Wine turns the request into WM_CLOSE). A portable copy: its settings lie
// beside it, with CR LF lines.
class WindowsCopy : public UnderWine {
protected:
    void SetUp() override { SetUpWine("REELWISE_WINDOWS_PROGRAM"); }

    // A copy of the program in a folder of that name, to be started.
    void CopyInto(const std::string& name)
    {
        std::filesystem::create_directory(std::filesystem::u8path(folder.Path(name)));
        programPath_ = folder.Path(name) + "/reelwise.exe";
        std::filesystem::copy_file(file_, std::filesystem::u8path(programPath_));
    }

    std::string ReadBeside(const std::string& name) const
    {
        return ReadBytes(std::filesystem::u8path(folder.Path(name) + "/reelwise.ini"));
    }
};

TEST_F(WindowsCopy, KeepsItsCountBesideItselfFromOneStartToTheNext)
{
    // A folder with letters beyond ASCII works the same.
    for (const std::string name : {"Tools", "Z\xC3\xA4hler"}) {
        SCOPED_TRACE(name);
        CopyInto(name);
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            Start();
            QImage before = Picture();
            const auto deadline = std::chrono::steady_clock::now() + 30s;
            while (!ShowsRedTime(before) && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(20ms);
                before = Picture();
            }
            EXPECT_EQ(before.size(), QSize(289, 449));
            if (run == 1 && name == "Tools")
                before.save(QStringLiteral(WINDOWS_SCREENSHOT_PATH));
            ClickAt(PlusButton);
            ASSERT_TRUE(WaitForRepaint(before));
            EXPECT_EQ(CloseAndWait(), 0);
            // The second start found the first one's count and stepped it on.
            EXPECT_EQ(ReadBeside(name), "[General]\r\nEvents=" + std::to_string(run) +
                                            "\r\nDiameter=37900\r\nSpeed=19050\r\nStep=16\r\nMode=0\r\n\r\n");
        }
    }
}

// Ctrl+T opens the Tape window with all of it on the screen, the borders
// that Wine draws beyond the frame Qt reports included, and beside the main
// window where there is room: on the suite's 1280 x 1024 screen there is
// none where the main window opens, and there is on the left with the main
// window moved into the bottom right corner. It once ran 4 pixels off the
// screen's edges there, and over the main window's side.
TEST_F(WindowsCopy, TheTapeWindowOpensWholeOnTheScreen)
{
    const QRect screen(0, 0, 1280, 1024);
    struct Case {
        const char* name;
        std::optional<Point> moveTo;  // the main window's client area, with no window manager
        bool beside;
    };
    const Case cases[] = {{"Opened", std::nullopt, false}, {"Corner", Point{991, 575}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyInto(c.name);
        Start();
        if (c.moveTo) {
            Run("xdotool windowmove " + window_ + " " + std::to_string(c.moveTo->x) + " " +
                std::to_string(c.moveTo->y));
        }
        // Wine reads the move before the key, which comes after it.
        ClickAt({8, 8});  // the window's margin: nothing there to press
        Run("xdotool key ctrl+t");
        const std::string tape = SearchWindow("Tape", 60);
        ASSERT_FALSE(tape.empty()) << "no Tape window";
        QRect main, shown;
        const auto placed = [&] {
            return screen.contains(shown) && !shown.isEmpty() && (!c.beside || !shown.intersects(main));
        };
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        do {
            std::this_thread::sleep_for(20ms);
            main = Geometry(window_);
            shown = Geometry(tape);
        } while (!placed() && std::chrono::steady_clock::now() < deadline);
        EXPECT_TRUE(placed()) << "main " << main.x() << "," << main.y() << " " << main.width() << "x"
                              << main.height() << ", Tape " << shown.x() << "," << shown.y() << " " << shown.width()
                              << "x" << shown.height();
        if (c.moveTo) {
            EXPECT_EQ(main.topLeft(), QPoint(c.moveTo->x, c.moveTo->y));
        }
        EXPECT_EQ(CloseAndWait(), 0);
    }
}

// A folder in the place of the file beside the copy: the file cannot be
// written, and the "Error" box says so at close; the program then ends
// with 0, the folder as it was.
TEST_F(WindowsCopy, ASaveThatFailsShowsTheErrorBoxAndEndsWithCodeZero)
{
    CopyInto("Locked");
    std::filesystem::create_directory(folder.Path("Locked/reelwise.ini"));
    Start();
    ClickAt(PlusButton);
    CloseThroughTheErrorBox();
    EXPECT_EQ(folder.Names("Locked/reelwise.ini"), std::vector<std::string>{});
}

// A board on a COM port (a pseudo-terminal that Wine maps to COM5): the
// Windows program counts along with it, as `reelwise.exe --sensor COM5`,
// and keeps the port beside the count.
TEST_F(WindowsCopy, CountsAlongWithARollerSensorOnAComPort)
{
    PseudoTerminal board;
    ASSERT_FALSE(board.Port().empty());
    ASSERT_TRUE(board.Send("12346\r\n"));  // from before the program: thrown away
    MapPort("COM5", board.Port());
    CopyInto("Sensor");
    arguments_ = {"--sensor", "COM5"};
    caption_ = "Reelwise - COM5 \\(waiting for counts\\)";
    Start();
    ASSERT_TRUE(board.Send("# board\r\n500\r\n520\r\n5#0\r\n"));
    ASSERT_FALSE(SearchWindow("Reelwise - COM5, 1 line skipped", 60).empty());
    EXPECT_EQ(CloseAndWait(), 0);
    EXPECT_EQ(ReadBeside("Sensor"), "[General]\r\nEvents=20\r\nDiameter=37900\r\nSpeed=19050\r\nStep=16\r\n"
                                    "Mode=0\r\n\r\n[Sensor]\r\nPort=COM5\r\nBaud=115200\r\n\r\n");
}

// The board unplugged (the terminal behind COM5 hangs up): the window says
// so, as it does on Linux.
TEST_F(WindowsCopy, AComPortThatGoesAwayIsSeen)
{
    PseudoTerminal board;
    MapPort("COM5", board.Port());
    CopyInto("Unplugged");
    arguments_ = {"--sensor", "COM5"};
    caption_ = "Reelwise - COM5 \\(waiting for counts\\)";
    Start();
    ASSERT_TRUE(board.Send("\r\n500\r\n503\r\n"));
    ASSERT_FALSE(SearchWindow("Reelwise - COM5", 60).empty());
    board.Unplug();
    EXPECT_FALSE(SearchWindow("Reelwise - COM5 \\(unplugged\\)", 60).empty());
    EXPECT_EQ(CloseAndWait(), 0);
    EXPECT_NE(ReadBeside("Unplugged").find("\r\nEvents=3\r\n"), std::string::npos) << ReadBeside("Unplugged");
}

TEST_F(WindowsCopy, ACountTypedWhileTheSensorCountsIsKept)
{
    PseudoTerminal board;
    MapPort("COM5", board.Port());
    CopyInto("Typed");
    arguments_ = {"--sensor", "COM5"};
    TypeWhileTheSensorCounts(board, "COM5");
    EXPECT_NE(ReadBeside("Typed").find("\r\nEvents=12000\r\n"), std::string::npos) << ReadBeside("Typed");
}

// The Windows reelwise-cli listening on a COM port (a pseudo-terminal that
// Wine maps to COM5) to a board that plays this machine's `simulate` tape.
class WindowsListen : public WindowsCopy {
protected:
    struct Heard {
        int status = -1;
        std::string rows, summary;
    };

    // `reelwise-cli.exe --csv listen COM5 --window 60` while the board
    // sends what `simulate --fast` with `options` writes; the board is
    // unplugged once the tape's last count is shown.
    Heard Listen(const std::vector<std::string>& options)
    {
        Heard heard;
        const char* cli = std::getenv("REELWISE_WINDOWS_CLI");
        if (cli == nullptr)
            return heard;
        const std::string tapeFile = folder.Path("tape.txt");
        std::vector<std::string> simulate = {REELWISE_CLI_BINARY, "simulate", "--fast"};
        simulate.insert(simulate.end(), options.begin(), options.end());
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, tapeFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const pid_t simulator = Spawn(simulate, {}, &files);
        posix_spawn_file_actions_destroy(&files);
        EXPECT_EQ(WaitForExit(simulator, 60000ms), 0);
        const std::string tape = folder.Read("tape.txt");
        const size_t firstEnd = tape.find('\n') + 1;
        lastCount = tape.substr(tape.rfind('\n', tape.size() - 2) + 1);
        lastCount = lastCount.substr(0, lastCount.find(','));

        PseudoTerminal board;
        MapPort("COM5", board.Port());
        std::thread listen([&] {
            heard.status = RunWindows({cli, "--csv", "listen", "COM5", "--window", "60"}, &heard.rows, &heard.summary);
        });
        // The tape's first count, again and again as a board does while it
        // stands, until listen shows it: what came before listen had the
        // port open is thrown away. The rest follows.
        const auto shown = [&](const std::string& count) {
            return folder.Read("windows-output.txt").find("," + count + "," + count + ",") != std::string::npos;
        };
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (!shown("0") && std::chrono::steady_clock::now() < deadline) {
            EXPECT_TRUE(board.Send(tape.substr(0, firstEnd)));
            std::this_thread::sleep_for(200ms);
        }
        EXPECT_TRUE(board.Send(tape.substr(firstEnd)));
        while (!shown(lastCount) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        board.Unplug();
        listen.join();
        return heard;
    }

    void SetUp() override
    {
        WindowsCopy::SetUp();
        if (!IsSkipped() && std::getenv("REELWISE_WINDOWS_CLI") == nullptr)
            GTEST_SKIP() << "REELWISE_WINDOWS_CLI names no Windows reelwise-cli (scripts/cross-test.sh windows sets it)";
    }

    std::string lastCount;
};

// The speed meter: a tape running 0.50 % fast at 19.05 cm/s, 10 m, whose
// last row reads the drift within its stated uncertainty.
TEST_F(WindowsListen, TheMeterReadsADriftOnAComPort)
{
    const Heard heard = Listen({"--timestamps", "--drift", "0.5", "--metres", "10"});
    EXPECT_EQ(heard.status, 1);  // the port went away
    // ...,speed,deviation,uncertainty,motion of the last count.
    const std::string last = heard.rows.substr(heard.rows.rfind('\n', heard.rows.size() - 2) + 1);
    std::vector<std::string> cells;
    for (size_t from = 0, comma; from <= last.size(); from = comma + 1) {
        comma = std::min(last.find(',', from), last.size());
        cells.push_back(last.substr(from, comma - from));
    }
    ASSERT_EQ(cells.size(), 10u) << last;
    EXPECT_EQ(cells[1], lastCount);
    EXPECT_NEAR(std::stod(cells[7]), 0.50, std::stod(cells[8])) << last;
    EXPECT_LE(std::stod(cells[8]), 0.1) << last;
    EXPECT_EQ(cells[9].substr(0, 7), "playing") << last;
}

// The supply reel: a 7" reel's pack of 35 um tape (567.7 m on a 60 mm hub)
// wound 300 s at 76.20 cm/s with a slip of the roller 100 m in; the
// summary gives the tape that remains (567.7 - 228.6 = 339.1 m) and the
// slip.
TEST_F(WindowsListen, TheSupplyReelIsMeasuredOnAComPort)
{
    const Heard heard = Listen({"--speed", "76.2", "--thickness", "35", "--seconds", "300", "--slip-at", "100"});
    EXPECT_EQ(heard.status, 1);
    EXPECT_NE(heard.summary.find("the tape that remains: +339 m +-"), std::string::npos) << heard.summary;
    // The pack's pitch within its uncertainty of the tape's 35 um.
    std::smatch pitch;
    ASSERT_TRUE(std::regex_search(heard.summary, pitch,
                                  std::regex("\\(from the supply reel; its pack's pitch ([0-9.]+) um \\+-([0-9.]+) um")))
        << heard.summary;
    EXPECT_LE(std::abs(std::stod(pitch[1]) - 35), std::stod(pitch[2])) << heard.summary;
    EXPECT_NE(heard.summary.find("slips: 1: the reel turned while the roller stood 0, a turn off the pack's trend 1"),
              std::string::npos)
        << heard.summary;
}

// The Windows installer (the windows-installed build's, named by
// REELWISE_WINDOWS_INSTALLER) under Wine, as a user or an administrator's
// script runs it: installed silently into Program Files with a Start-menu
// entry and an uninstall entry; the installed program keeps the user's
// settings in %APPDATA%\reelwise; the silent uninstall takes the program's
// files and leaves the settings.
class WindowsInstaller : public UnderWine {
protected:
    void SetUp() override { SetUpWine("REELWISE_WINDOWS_INSTALLER"); }

    // The Windows name of a file below the Windows drive.
    std::string WindowsName(const std::string& path) const
    {
        std::string name = "C:" + path.substr((prefix_ + "/drive_c").size());
        std::replace(name.begin(), name.end(), '/', '\\');
        return name;
    }

    // The files below the Windows drive whose names end so.
    std::vector<std::string> FilesEndingIn(const std::string& end) const
    {
        std::vector<std::string> found;
        std::error_code ignored;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 prefix_ + "/drive_c", std::filesystem::directory_options::skip_permission_denied, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            const std::string path = it->path().string();
            if (path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0)
                found.push_back(path);
        }
        return found;
    }

    std::string ProgramFolder() const { return prefix_ + "/drive_c/Program Files/Reelwise"; }
};

TEST_F(WindowsInstaller, InstallsRunsWithSettingsPerUserAndUninstallsLeavingThem)
{
    // A settings file of an earlier test run goes first.
    for (const std::string& old : FilesEndingIn("/AppData/Roaming/reelwise/reelwise.ini"))
        std::filesystem::remove(old);
    ASSERT_EQ(RunWindows({file_, "/S"}), 0);
    for (const char* file :
         {"reelwise.exe", "reelwise-cli.exe", "README.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt", "Uninstall.exe"})
        EXPECT_TRUE(std::filesystem::exists(ProgramFolder() + "/" + file)) << file;
    const std::vector<std::string> shortcut = FilesEndingIn("/Programs/Reelwise/Reelwise.lnk");
    ASSERT_EQ(shortcut.size(), 1u) << "no Start-menu entry";
    // What "Apps" reads: numbers as numbers, and the size.
    const std::string uninstallEntry = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Reelwise";
    std::string entry;
    EXPECT_EQ(RunWindows({"reg", "query", uninstallEntry}, &entry), 0) << "no uninstall entry";
    for (const char* value : {"NoModify", "NoRepair", "EstimatedSize"}) {
        const size_t at = entry.find(value);
        const std::string line = at == std::string::npos ? "" : entry.substr(at, entry.find('\n', at) - at);
        EXPECT_NE(line.find("REG_DWORD"), std::string::npos) << value << " is no number in: " << entry;
    }

    // The installed program, started through the Start-menu entry as a user
    // starts it (the shortcut's own target), stepped and closed.
    wrapper_ = {"/usr/lib/wine/wine64", "start", "/wait"};
    programPath_ = WindowsName(shortcut[0]);
    Start();
    const QImage before = Picture();
    ClickAt(PlusButton);
    ASSERT_TRUE(WaitForRepaint(before));
    // `start` may end before the program it started: its close is over when
    // the window has gone.
    EXPECT_EQ(CloseAndWait(), 0);
    const auto windowGone = std::chrono::steady_clock::now() + 60s;
    while (!SearchWindow("Reelwise", 1).empty() && std::chrono::steady_clock::now() < windowGone) {
    }
    const std::vector<std::string> settings = FilesEndingIn("/AppData/Roaming/reelwise/reelwise.ini");
    ASSERT_EQ(settings.size(), 1u) << "no settings in %APPDATA%";
    EXPECT_EQ(ReadBytes(settings[0]),
              "[General]\r\nEvents=1\r\nDiameter=37900\r\nSpeed=19050\r\nStep=16\r\nMode=0\r\n\r\n");
    EXPECT_FALSE(std::filesystem::exists(ProgramFolder() + "/reelwise.ini"));

    // The uninstaller goes on in a copy of itself: wait for the files to go.
    ASSERT_EQ(RunWindows({ProgramFolder() + "/Uninstall.exe", "/S"}), 0);
    const auto installed = [&] {
        return std::filesystem::exists(ProgramFolder() + "/reelwise.exe") ||
               !FilesEndingIn("/Programs/Reelwise/Reelwise.lnk").empty();
    };
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (installed() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(std::filesystem::exists(ProgramFolder() + "/reelwise.exe"));
    EXPECT_NE(RunWindows({"reg", "query", uninstallEntry}), 0) << "the uninstall entry stays";
    EXPECT_FALSE(std::filesystem::exists(ProgramFolder() + "/reelwise-cli.exe"));
    EXPECT_TRUE(FilesEndingIn("/Programs/Reelwise/Reelwise.lnk").empty());
    EXPECT_NE(RunWindows({"reg", "query", "HKLM\\Software\\The Reelwise developers"}), 0) << "the vendor's key stays";
    EXPECT_TRUE(std::filesystem::exists(settings[0])) << "the uninstall took the user's settings";
}

// The program as the Debian package installs it, unpacked into a scratch
// root (scripts/package-test.sh), started by its menu entry's command: each
// user's count is kept in that user's configuration folder and found again
// at their next start, root's too, and nothing is written beside the
// program, although root could write there.
class InstalledCopy : public EndToEnd {
protected:
    void SetUp() override
    {
        const char* root = std::getenv("REELWISE_INSTALLED_ROOT");
        if (root == nullptr)
            GTEST_SKIP() << "REELWISE_INSTALLED_ROOT names no unpacked package (scripts/package-test.sh sets it)";
        EndToEnd::SetUp();
        root_ = root;
        // The command of the menu entry, found on the PATH as a desktop does.
        std::ifstream entry(root_ + "/usr/share/applications/reelwise.desktop");
        for (std::string line; std::getline(entry, line);) {
            if (line.rfind("Exec=", 0) == 0)
                programPath_ = line.substr(5);
        }
        ASSERT_EQ(programPath_, "reelwise");
    }

    // A home of the user's own: "nobody" gets one it may write.
    std::string HomeOf(const std::string& user, bool nobody)
    {
        const std::string home = folder.Path("home-" + user);
        std::filesystem::create_directories(home);
        if (nobody) {
            EXPECT_EQ(::chown(home.c_str(), 65534, 65534), 0);
        }
        return home;
    }

    // Starts the installed program as that user, steps once and closes;
    // returns the settings file of the user's configuration folder.
    std::string StepOnceAs(const std::string& home, bool nobody)
    {
        // Found on the program's own PATH, as a desktop finds it.
        environment_ = {"PATH=" + root_ + "/usr/bin:/usr/bin:/bin", "HOME=" + home};
        wrapper_ = {"env"};
        Start(nobody);
        const QImage before = Picture();
        ClickAt(PlusButton);
        EXPECT_TRUE(WaitForRepaint(before));
        EXPECT_EQ(CloseAndWait(), 0);
        return ReadBytes(home + "/.config/reelwise/reelwise.ini");
    }

    static std::string WithCount(int events)
    {
        return "[General]\r\nEvents=" + std::to_string(events) +
               "\r\nDiameter=37900\r\nSpeed=19050\r\nStep=16\r\nMode=0\r\n\r\n";
    }

    std::string root_;
};

TEST_F(InstalledCopy, KeepsEachUsersCountApartAndNothingBesideItself)
{
    const bool root = geteuid() == 0;
    const std::string mine = HomeOf("mine", false);
    EXPECT_EQ(StepOnceAs(mine, false), WithCount(1));
    if (root) {
        // Another user does not see root's count, and root still has its own.
        const std::string other = HomeOf("other", true);
        EXPECT_EQ(StepOnceAs(other, true), WithCount(1));
        EXPECT_EQ(StepOnceAs(other, true), WithCount(2));
    }
    EXPECT_EQ(StepOnceAs(mine, false), WithCount(2));
    for (const auto& entry : std::filesystem::directory_iterator(root_ + "/usr/bin"))
        EXPECT_TRUE(entry.path().filename() == "reelwise" || entry.path().filename() == "reelwise-cli")
            << entry.path();
    // The configuration folders are private to their users.
    EXPECT_EQ(std::filesystem::status(mine + "/.config").permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0700));
}

}  // namespace
