#pragma once

#include <QObject>
#include <Qt>
#include <functional>

class QWidget;

using Word = quint16; // a virtual-key code
using TShiftState = Qt::KeyboardModifiers;

constexpr Word VK_BACK = 8;
constexpr Word VK_TAB = 9;
constexpr Word VK_RETURN = 13;
constexpr Word VK_ESCAPE = 27;
constexpr Word VK_SPACE = 32;
constexpr Word VK_PRIOR = 33;
constexpr Word VK_NEXT = 34;
constexpr Word VK_END = 35;
constexpr Word VK_HOME = 36;
constexpr Word VK_LEFT = 37;
constexpr Word VK_UP = 38;
constexpr Word VK_RIGHT = 39;
constexpr Word VK_DOWN = 40;
constexpr Word VK_INSERT = 45;
constexpr Word VK_DELETE = 46;
constexpr Word VK_F1 = 112; // F2 is VK_F1 + 1, up to F12
constexpr Word VK_F2 = 113;

// The virtual-key code of a Qt key (Enter on either keyboard block is VK_RETURN); letters
// and digits are their upper-case ASCII codes. 0 for a key without a code here.
Word VirtualKeyOf(int qtKey);

using TKeyEvent = std::function<void(QObject *sender, Word &key, TShiftState shift)>;

// Binds a key-down handler to a control: it runs, under the application's guard, for
// every key going down in the control (also with Alt or Ctrl held), before the control
// handles the key. The control does not get a key whose code the handler sets to 0, nor a
// key whose handler failed. Binding again replaces the handler; an empty one unbinds.
void SetOnKeyDown(QWidget *control, TKeyEvent handler);
