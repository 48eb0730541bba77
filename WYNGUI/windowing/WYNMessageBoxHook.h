// The way the window layer reaches the framework's message boxes. The boxes are dialogs
// made of buttons and labels, which live in the controls library above this one; that
// library registers the two functions below when it is installed. Until then a message
// box answers 0, which is no button's answer.
#pragma once

#include "WYNString.h"
#include "WYNTypes.h"

class WYNWnd;

struct WYNMessageBoxFunctions {
    int (*box)(WYNWnd* parent, const WCHAR* text, const WCHAR* caption, UINT flags, int helpId) = nullptr;
    int (*check)(const char* key, WYNWnd* parent, const WCHAR* text, const WCHAR* caption, const WCHAR* checkText,
                 UINT flags, int helpId, int answer) = nullptr;
};

void WYNSetMessageBoxFunctions(const WYNMessageBoxFunctions& functions);
int WYNShowMessageBox(WYNWnd* parent, const WCHAR* text, const WCHAR* caption, UINT flags, int helpId);
int WYNShowMessageBoxCheck(const char* key, WYNWnd* parent, const WCHAR* text, const WCHAR* caption,
                           const WCHAR* checkText, UINT flags, int helpId, int answer);

// Units a formatted message holds, terminator included.
constexpr int kMessageUnits = 5000;
// A message made from a format and its text arguments (null for none), cut to
// kMessageUnits - 1 units and never inside a surrogate pair.
WYNString WYNFormatMessageText(const WCHAR* format, const WCHAR* first, const WCHAR* second);
