// Builds controls from the records of a dialog resource. A kind whose class is not part
// of the framework yet, and a kind that builds nothing, give no control; the records were
// read and checked whole before, so nothing is left to skip.
#pragma once

struct ControlRecord;
class WYNControl;
class WYNDialog;

// The control of the record, already added to the dialog; null for a kind without a class.
WYNControl* CreateControlFromResource(WYNDialog* dialog, const ControlRecord& record);

// Lets dialogs build their controls through CreateControlFromResource, and the window
// layer's Message calls show this library's message boxes; a program calls it once before
// its first dialog loads.
void InstallControlFactory();
