// The real program in a real X server: Xvfb, started and stopped here, with
// xdotool as the user's hands. Each test runs a copy of the program in a
// fresh folder, so its settings file lies beside it there, works the window
// at the controls' designed places, asks it to close as a window manager
// would, and reads the settings file it wrote.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/TempFolder.h"

extern char** environ;

namespace {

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

// Starts a program with extra environment entries; returns its process id.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
            posix_spawn_file_actions_t* files = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** entry = environ; *entry != nullptr; ++entry)
        envp.push_back(*entry);
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], files, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// Waits for a process to end; its exit code, or -1 when it had to be killed.
int WaitForExit(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A command's output with the last line break removed. The commands are
// built from fixed words and numbers only.
std::string Output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            text += buffer;
        pclose(pipe);
    }
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// An X server of its own for the test run, on the first free display.
class XServer {
public:
    XServer()
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addclose(&files, pipeEnds[0]);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0", "1280x1024x24", "-dpi",
                      "96", "-nolisten", "tcp"},
                     {}, &files);
        posix_spawn_file_actions_destroy(&files);
        close(pipeEnds[1]);
        // Xvfb writes the display's number and a line break when it is ready
        // for clients.
        std::string number;
        char c = 0;
        while (read(pipeEnds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipeEnds[0]);
        if (!number.empty())
            display_ = ":" + number;
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            WaitForExit(pid_, 5000ms);
        }
    }

    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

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
        // Another user must be able to run the copy (see RunAsAnotherUser).
        std::filesystem::permissions(folder.Path(""), std::filesystem::perms(0755));
        std::filesystem::copy_file(REELWISE_BINARY, folder.Path("reelwise"));
    }

    void TearDown() override
    {
        if (program_ > 0)
            WaitForExit(program_, 0ms);
    }

    // Starts the copy, as another user when asked, and waits for its window.
    void Start(bool asAnotherUser = false)
    {
        std::vector<std::string> command = {folder.Path("reelwise")};
        if (asAnotherUser)
            command.insert(command.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        program_ = Spawn(command, {"DISPLAY=" + server->Display(), "QT_QPA_PLATFORM=xcb"});
        ASSERT_GT(program_, 0);
        window_ = WaitForWindow("Reelwise");
        ASSERT_FALSE(window_.empty()) << "no window";
    }

    std::string WaitForWindow(const char* title) const
    {
        return Output(X() + "timeout 20 xdotool search --sync --onlyvisible --name '^" + title + "$' | head -n 1");
    }

    void ClickAt(Point point) const
    {
        Run("xdotool mousemove --window " + window_ + " " + std::to_string(point.x) + " " + std::to_string(point.y) +
            " click 1");
        // Far enough apart that two clicks at one place are no double click.
        std::this_thread::sleep_for(50ms);
    }

    // Replaces a field's text by typing and ends with the given key.
    void TypeInto(Point field, const std::string& digits, const char* endKey) const
    {
        ClickAt(field);
        Run("xdotool key ctrl+a");
        Run("xdotool type --delay 10 " + digits);
        Run(std::string("xdotool key ") + endKey);
    }

    // What a window manager sends when the user clicks the close button.
    void RequestClose(const std::string& window) const
    {
        ::Display* display = XOpenDisplay(server->Display().c_str());
        ASSERT_NE(display, nullptr);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = std::stoul(window);
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
        XCloseDisplay(display);
    }

    int CloseAndWait()
    {
        RequestClose(window_);
        return Exit();
    }

    int Exit()
    {
        const int code = WaitForExit(program_, 20000ms);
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
        XWindowAttributes attributes{};
        const Window window = std::stoul(window_);
        XGetWindowAttributes(display, window, &attributes);
        if (XImage* shot = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                     static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap)) {
            image = QImage(attributes.width, attributes.height, QImage::Format_RGB32);
            for (int y = 0; y < attributes.height; ++y)
                for (int x = 0; x < attributes.width; ++x)
                    image.setPixel(x, y, static_cast<QRgb>(XGetPixel(shot, x, y)) | 0xFF000000u);
            XDestroyImage(shot);
        }
        XCloseDisplay(display);
        return image;
    }

    std::string X() const { return "DISPLAY=" + server->Display() + " "; }
    void Run(const std::string& command) const { Output(X() + command); }

    static XServer* server;
    TempFolder folder;
    std::string window_;
    pid_t program_ = -1;
};

XServer* EndToEnd::server = nullptr;

TEST_F(EndToEnd, AFirstStartWritesTheSevenLinesAtClose)
{
    Start();
    EXPECT_FALSE(folder.Exists("reelwise.ini"));  // nothing written at start
    // The time display is drawn in red, once the window has painted itself.
    // The picture goes beside the test for the README (scripts/screenshot.sh).
    QImage picture;
    for (int attempt = 0; attempt < 100 && !ShowsRedTime(picture); ++attempt) {
        std::this_thread::sleep_for(20ms);
        picture = Picture();
    }
    EXPECT_EQ(picture.size(), QSize(289, 449));
    EXPECT_TRUE(ShowsRedTime(picture));
    picture.save(QStringLiteral("reelwise-window.png"));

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

TEST_F(EndToEnd, AFolderThatCannotBeWrittenShowsTheErrorAndEndsWithCodeZero)
{
    // Permission bits do not stop root: as root the program runs as nobody,
    // for whom the folder (root's, 0755) is read-only.
    const bool root = geteuid() == 0;
    if (!root)
        std::filesystem::permissions(folder.Path(""), std::filesystem::perms(0555));
    Start(root);
    ClickAt(PlusButton);
    RequestClose(window_);
    const std::string box = WaitForWindow("Error");
    ASSERT_FALSE(box.empty()) << "no error box";
    Run("xdotool mousemove --window " + box + " 10 10 key Return");
    EXPECT_EQ(Exit(), 0);
    EXPECT_FALSE(folder.Exists("reelwise.ini"));
}

}  // namespace
