#include "WYNAcceleratorMapping.h"

WYNAcceleratorMapping::WYNAcceleratorMapping(const char* resourceFile, const WYNString& userFile)
    : userFile_(userFile), resourceFile_(resourceFile ? resourceFile : "")
{
}

int WYNAcceleratorMapping::FindCommand(int key, int modifiers) const
{
    for (const WYNAccelerator& accelerator : accelerators_)
        if (accelerator.Key() == key && accelerator.Modifiers() == (modifiers & WYNAccelerator::kModifierMask))
            return accelerator.CommandID();
    return 0;
}

const WYNAccelerator* WYNAcceleratorMapping::FindAccelerator(int commandID) const
{
    for (const WYNAccelerator& accelerator : accelerators_)
        if (accelerator.CommandID() == commandID)
            return &accelerator;
    return nullptr;
}
