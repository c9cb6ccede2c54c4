#pragma once

#include <thread>

// Reads the system's font configuration on another thread. Every window with text needs it
// before it can be shown, and reading its files takes about as long as the toolkit takes to
// connect to the display, which is mostly waiting on the display server: started before
// QApplication, the two overlap on two cores instead of following each other.
class TFontPreload {
public:
    TFontPreload();
    ~TFontPreload(); // waits
    TFontPreload(const TFontPreload &) = delete;
    TFontPreload &operator=(const TFontPreload &) = delete;

    // Returns once the configuration is read; at once after the first call.
    void Wait();

private:
    std::thread reader_;
};
