// Starts a program and measures, on a real X server with a window manager, the time
// until a window with the given title becomes the active window (_NET_ACTIVE_WINDOW),
// and the program's peak resident memory (VmHWM) at that moment. Then ends the program.
//
//   startup_probe TITLE PROGRAM [ARGS...]   prints: ms=<float> peak_kib=<int>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string WindowTitle(Display *display, Window window) {
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char *>(data), count);
        XFree(data);
    }
    return title;
}

// The process that owns the window, as the toolkit sets it (_NET_WM_PID); 0 if unknown.
long WindowPid(Display *display, Window window) {
    Atom netPid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, netPid, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
        if (count == 1)
            pid = *reinterpret_cast<long *>(data);
        XFree(data);
    }
    return pid;
}

Window ActiveWindow(Display *display) {
    Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    Window window = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), active, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        data) {
        if (count == 1)
            window = *reinterpret_cast<Window *>(data);
        XFree(data);
    }
    return window;
}

// The active window can go away between reading its id and its title (the previous run's
// window closing): such errors only mean "not the window we wait for".
int IgnoreXError(Display *, XErrorEvent *) {
    return 0;
}

long PeakKib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_probe TITLE PROGRAM [ARGS...]\n");
        return 2;
    }
    const std::string wanted = argv[1];
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup_probe: no X display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreXError);
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    XSync(display, False);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[2], argv + 2);
        std::perror("execv");
        _exit(127);
    }

    double ms = -1;
    long peak = -1;
    const auto deadline = start + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        Window active = ActiveWindow(display);
        // The previous run's window can still be there, and active, under the same title:
        // only a window of the program just started counts.
        if (active && WindowTitle(display, active) == wanted && WindowPid(display, active) == pid) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
            peak = PeakKib(pid);
            break;
        }
        // Wait for the next property change on the root window (or poll every 1 ms).
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        usleep(500);
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    XCloseDisplay(display);
    if (ms < 0) {
        std::fprintf(stderr, "startup_probe: '%s' never became active\n", wanted.c_str());
        return 1;
    }
    std::printf("ms=%.1f peak_kib=%ld\n", ms, peak);
    return 0;
}
