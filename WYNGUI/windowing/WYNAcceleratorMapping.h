// The application's table of keyboard shortcuts, searched in order: the user's file when
// one is named and readable, else the accelerator resource file of the resource set.
#pragma once

#include "WYNAccelerator.h"
#include "WYNString.h"

#include <string>
#include <vector>

class WYNAcceleratorMapping {
public:
    WYNAcceleratorMapping(const char* resourceFile, const WYNString& userFile);
    WYNAcceleratorMapping(const WYNAcceleratorMapping& other) = default;
    WYNAcceleratorMapping& operator=(const WYNAcceleratorMapping& other);
    void Swap(WYNAcceleratorMapping& other);

    // The user file; false, with the table unchanged, when it is missing, empty or damaged.
    bool Load();
    // The resource file; a missing one leaves the table empty, a damaged one the records
    // that lie wholly inside it.
    void LoadFromResources();
    // Writes the table to the user file; false when it cannot be written.
    bool Save() const;
    void SaveFile(const WYNString& path) { userFile_ = path; }
    const WYNString& SaveFile() const { return userFile_; }

    // The command of the first shortcut with this key and exactly these modifiers; -1 when
    // none has them.
    int FindCommand(int key, bool shift, bool control, bool alt) const;
    int FindCommand(const WYNAccelerator& accelerator) const;
    // The index of the first shortcut that runs the command; -1 when none does.
    int FindAccelerator(int commandID) const;

    int CountAccelerators() const { return static_cast<int>(accelerators_.size()); }
    const WYNAccelerator& AcceleratorAt(int index) const { return accelerators_[size_t(index)]; }
    void Add(const WYNAccelerator& accelerator) { accelerators_.push_back(accelerator); }
    void RemoveAt(int index) { accelerators_.erase(accelerators_.begin() + index); }

private:
    std::vector<WYNAccelerator> accelerators_;
    WYNString userFile_;
    std::string resourceFile_;
};
