// The application's table of keyboard shortcuts, searched in order.
#pragma once

#include "WYNAccelerator.h"
#include "WYNString.h"

#include <string>
#include <vector>

class WYNAcceleratorMapping {
public:
    // The table of the accelerator resource file, or of the user's file when one is named.
    WYNAcceleratorMapping(const char* resourceFile, const WYNString& userFile);

    // The command of the first shortcut with this key and these modifiers (the
    // WYNAccelerator bits); 0 when none has them.
    int FindCommand(int key, int modifiers) const;
    // The first shortcut that runs the command; null when none does.
    const WYNAccelerator* FindAccelerator(int commandID) const;

    int GetSize() const { return static_cast<int>(accelerators_.size()); }
    void Add(const WYNAccelerator& accelerator) { accelerators_.push_back(accelerator); }

private:
    std::vector<WYNAccelerator> accelerators_;
    WYNString userFile_;
    std::string resourceFile_;
};
