#pragma once

#include <QObject>
#include <Qt>
#include <functional>

class QWidget;

using Word = quint16;                 // a virtual-key code
using TShiftState = Qt::KeyboardModifiers;

constexpr Word VK_RETURN = 13;
constexpr Word VK_ESCAPE = 27;

// The virtual-key code of a Qt key (Enter on either keyboard block is VK_RETURN).
Word VirtualKeyOf(int qtKey);

using TKeyEvent = std::function<void(QObject *sender, Word &key, TShiftState shift)>;

// Binds a key-down handler to a control: it runs, under the application's guard, for
// every key going down in the control, before the control handles the key.
void SetOnKeyDown(QWidget *control, TKeyEvent handler);
