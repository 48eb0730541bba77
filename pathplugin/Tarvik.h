// Tarvik, the install-path plug-in: a bundle "Tarvik.wyn" whose program the installer loads
// by name and whose exports it looks up by their plain names. It asks the user for the
// Kalmo 3D plug-ins folder; the product then installs into "Nimbo 2.0 Demo" inside it.
//
// The bundle calls the system only (the choose-folder dialog, the File Manager, Apple event
// descriptors, the C library's string functions) and shares no code with the installer.
#pragma once

extern "C" {

// Asks for the plug-ins folder: 1 with the UTF-8 POSIX path of "Nimbo 2.0 Demo" inside the
// chosen folder in out (NUL-terminated, never more than size bytes: a suffix that does not
// fit is cut), or 0 when no folder was chosen (out then means nothing). text is not used.
// The installer passes a buffer of 520 bytes.
int SearchInstallPath(const char* text, char* out, int size);

// The chooser alone: 1 with the chosen folder's POSIX path in out (at most size bytes),
// or 0.
int SelectKalmoFolder(char* out, int size);

// Kept for the bundle's callers of old; does nothing.
void GetPathFromRegistry(char* out, int size);
}
