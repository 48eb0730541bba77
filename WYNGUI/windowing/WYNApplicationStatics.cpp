#include "WYNApplicationStatics.h"

#include "WYNDeviceLock.h"

// The blit lock itself: its reference in WYNTrueColorDC may not be bound yet at this point.
CSingleLock gGraphicLock(&WYNDeviceLock());
WYNString SizeStatesFileName("Environment\\DlgSizeStates.prv");
WYNString PosStatesFileName("Environment\\DlgPosStates.prv");
WYNString TabStatesFileName("Environment\\TabStates.prv");
WYNString ListStatesFileName("Environment\\ListStates.prv");
WYNString CheckStatesFileName("Environment\\MBCheckStates.prv");
std::map<WYNString, int> openDialogsCounters;
