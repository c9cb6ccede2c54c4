#include "WindowSystem.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

void SendWindowSystemRequests() {
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t *connection = x11 ? x11->connection() : nullptr)
        xcb_flush(connection);
}
