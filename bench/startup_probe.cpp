// Starts a program and measures, on a real X server with a window manager, the time
// until a window with the given title becomes the active window (_NET_ACTIVE_WINDOW),
// and the program's peak resident memory (VmHWM) at that moment. Then ends the program.
//
// The window manager can leave the property naming the previous run's window after it
// closed, and the X server hands the next program the same window ids: a new program's
// window can match the stale value the moment it is created, long before it is shown.
// So only a window that the window manager names after the start, and that is mapped,
// counts.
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
#include <vector>

namespace {

// A window property's items: 8-bit items as bytes, 32-bit ones (window ids, numbers) as
// longs, as Xlib hands them out. Empty when the window or property is not there.
template <typename Item>
std::vector<Item> Property(Display *display, Window window, const char *name, Atom type,
                           long maxItems) {
    Atom atom = XInternAtom(display, name, False);
    Atom actualType;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    std::vector<Item> items;
    if (XGetWindowProperty(display, window, atom, 0, maxItems, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        data) {
        const Item *first = reinterpret_cast<const Item *>(data);
        items.assign(first, first + count);
        XFree(data);
    }
    return items;
}

std::string WindowTitle(Display *display, Window window) {
    const auto bytes = Property<char>(display, window, "_NET_WM_NAME",
                                      XInternAtom(display, "UTF8_STRING", False), 1024);
    return std::string(bytes.begin(), bytes.end());
}

// The process that owns the window, as the toolkit sets it; 0 if unknown.
long WindowPid(Display *display, Window window) {
    const auto pid = Property<long>(display, window, "_NET_WM_PID", XA_CARDINAL, 1);
    return pid.size() == 1 ? pid.front() : 0;
}

bool Viewable(Display *display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

Window ActiveWindow(Display *display) {
    const auto active =
        Property<Window>(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW, 1);
    return active.size() == 1 ? active.front() : 0;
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

    const Atom activeAtom = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    double ms = -1;
    long peak = -1;
    bool named = false; // the window manager has set the active window since the start
    const auto deadline = start + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == PropertyNotify && event.xproperty.atom == activeAtom)
                named = true;
        }
        Window active = named ? ActiveWindow(display) : 0;
        // The previous run's window can still be there, and active, under the same title:
        // only a shown window of the program just started counts.
        if (active && WindowTitle(display, active) == wanted && WindowPid(display, active) == pid &&
            Viewable(display, active)) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
            peak = PeakKib(pid);
            break;
        }
        usleep(500); // poll every half millisecond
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
