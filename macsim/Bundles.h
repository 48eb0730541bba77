// Plug-in bundles: "Name.wyn/Contents/MacOS/Name" (any "Name.ext" bundle folder) is a
// shared object loaded with dlopen; its plain C exports are found by name. A bundle is
// made once per folder and stays for the life of the process, its code loaded once.
#pragma once

#include "CFObjects.h"

typedef struct __CFBundle* CFBundleRef;

// The bundle of a folder URL (a new reference; CFRelease it); null when the folder does
// not exist on the simulated volume.
CFBundleRef CFBundleCreate(CFAllocatorRef alloc, CFURLRef bundleURL);
// Loads the bundle's program; false when it is missing or not a loadable shared object.
Boolean CFBundleLoadExecutable(CFBundleRef bundle);
Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
// The address of an exported function of a loaded bundle; null when it has none of that
// name or the bundle is not loaded.
void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);
