// What the destination pages check before the install may go on, and the sizes they show.
#pragma once

#include "WYNString.h"

class WYNInstallApp;
class WYNWnd;

// Whether text can be the install destination: a full path ("/" or "\" first) on the
// startup volume or a mounted one, shorter than a folder buffer, without control
// characters and without "." or ".." components. Anything else would be made relative to
// wherever the installer runs, or lead out of the folder the user sees.
bool IsDestinationPath(const WYNString& path);

// A folder in the slash form every file call takes: backslashes (the folder chooser's form)
// as slashes, runs of them single, no trailing one ("/" stays).
WYNString SlashFolder(const WYNString& folder);

// A byte count in the size units of the installer's language (a single byte in the
// singular when the language has one).
WYNString FormatSizeText(const WYNInstallApp& app, double bytes);

// Next on a destination page, once the page has stored its choices: the machine's install
// lock is taken for this run (else the run ends: another install is under way), then the
// destination must be
// writable (else message 125) and is then kept in its SlashFolder form, then the chosen
// setup type is prepared and, when its volume is short of room or its room cannot be
// found, the user is asked. The page's result: kPageNext to go on, kPageFailed to end the
// run (its box shown), 0 to stay on the page, the lock let go.
int ConfirmDestination(WYNWnd& page, WYNInstallApp& app);
