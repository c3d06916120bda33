// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

// Running the real program in an X server of its own: starting processes,
// waiting for them, an Xvfb on the first free display, and the close request
// a window manager sends. Shared by the end-to-end tests and the start-up
// benchmark.

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace reelwise::xsession {

using namespace std::chrono_literals;

// Starts a program with extra environment entries ("NAME=value"), which take
// the place of the inherited ones of the same name; returns its process id.
inline pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
            posix_spawn_file_actions_t* files = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    const auto replaced = [&](const char* inherited) {
        for (const std::string& entry : environment) {
            const size_t nameEnd = entry.find('=') + 1;
            if (entry.compare(0, nameEnd, inherited, nameEnd) == 0)
                return true;
        }
        return false;
    };
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!replaced(*entry))
            envp.push_back(*entry);
    }
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], files, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// Waits up to `timeout` for a process to end: its wait status, or nothing
// while it still runs.
inline std::optional<int> StatusWithin(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(20ms);
    }
    return status;
}

// The same as an exit code: -1 for a signal.
inline std::optional<int> ExitWithin(pid_t pid, std::chrono::milliseconds timeout)
{
    const std::optional<int> status = StatusWithin(pid, timeout);
    if (!status)
        return std::nullopt;
    return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

// Waits for a process to end; its exit code, or -1 when it had to be killed.
inline int WaitForExit(pid_t pid, std::chrono::milliseconds timeout)
{
    if (const std::optional<int> code = ExitWithin(pid, timeout))
        return *code;
    int status = 0;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// A command's output with the last line break removed. The commands are
// built from fixed words and numbers only.
inline std::string Output(const std::string& command)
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

    // Ends the server at once, as a crash or a power button would.
    void Kill()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            WaitForExit(pid_, 5000ms);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// What a window manager sends when the user clicks a window's close button.
inline bool SendCloseRequest(const std::string& displayName, Window window)
{
    ::Display* display = XOpenDisplay(displayName.c_str());
    if (display == nullptr)
        return false;
    // A window that went meanwhile (its program ended at the last request)
    // is no reason to end the caller: Xlib's own handler would exit it.
    const XErrorHandler previous = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    XSetErrorHandler(previous);
    return true;
}

}  // namespace reelwise::xsession
