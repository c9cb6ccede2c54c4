#pragma once

// Sends the requests queued for the window system now rather than when the event loop
// next waits. Does nothing off X11 (the offscreen platform).
void SendWindowSystemRequests();
