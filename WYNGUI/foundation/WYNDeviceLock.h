// The framework's one lock around its QuickDraw work on ports: the drawing context's blit
// to window ports (WYNTrueColorDC::csSetToDevice is this section), the GDI emulation,
// window showing and the drag code. It lives here, below the drawing layer, so that every
// layer takes the same lock; take it through a CSingleLock.
#pragma once

#include "CCriticalSection.h"

CCriticalSection& WYNDeviceLock();
