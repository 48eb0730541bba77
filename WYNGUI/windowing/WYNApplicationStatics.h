// Objects of the windowing layer that live for the whole process, made before main runs.
#pragma once

#include "CSingleLock.h"
#include "WYNString.h"

#include <map>

// Bound to the blit lock, not held; drag-and-drop handlers release and retake it.
extern CSingleLock gGraphicLock;
// The dialog state files, relative to the module folder.
extern WYNString SizeStatesFileName;
extern WYNString PosStatesFileName;
extern WYNString TabStatesFileName;
extern WYNString ListStatesFileName;
extern WYNString CheckStatesFileName;
// How many dialogs of each name are open.
extern std::map<WYNString, int> openDialogsCounters;
