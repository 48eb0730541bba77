// The framework's message boxes. Keys still held or repeating from before the box are
// thrown away first, so a key meant for the window below does not answer the box.
#pragma once

#include "WYNTypes.h"

class WYNWnd;

// Runs a WYNMessageBoxDlg modally and answers its result: the button's id - 101 (1 OK,
// 2 Cancel, 6 Yes, 7 No...). Flags whose low 16 bits are 0 become 1: one OK button.
int WYNMessageBox(WYNWnd* parent, const WCHAR* text, const WCHAR* caption, UINT flags, int helpId);

// Discards raw key events until none comes within a quarter second, window timers held
// meanwhile; an auto-repeating key cannot keep it going longer than kMaxKeyDrainSeconds.
constexpr double kKeyDrainWaitSeconds = 0.25;
constexpr double kMaxKeyDrainSeconds = 2.0;
void WYNDrainKeyboard();

// Lets the window layer's Message calls reach the boxes of this library.
void InstallMessageBoxes();
