// What the installer asks of the desktop: opening installed items in the Finder and making
// the installed application a login item.
#pragma once

#include "Files.h"
#include "LoginItems.h"

// Asks the Finder to open the items: one open-documents Apple event to the Finder's
// signature, sent without waiting for a reply. paramErr for a count of 0 or no items;
// otherwise the error of the first step that failed.
OSErr FinderLaunch(int count, const FSRef* items);
OSErr FinderLaunch(int count, const FSSpec* items);

// Makes the application at path (UTF-8) a login item of the user, hidden or not, in place
// of any item whose path is the same without regard to letter case. 1 when the list was
// stored; 0 for a user other than the current one or any user, or when storing failed.
int AddLoginItemWithPropertiesToUser(PreferencesUser user, const char* path, int hide);
