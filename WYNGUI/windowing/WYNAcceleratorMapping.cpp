/*
 * Builds the shortcut table from the user's file, and uses the accelerator resource file when that
 * load fails; Save writes the table back to the user's file. Lookups scan the vector in order, so
 * the first matching entry wins. Copying is member-wise, and assignment goes through a copy
 * followed by Swap.
 */
#include "WYNAcceleratorMapping.h"

#include "AcceleratorResourceFile.h"
#include "ResourceFileMapping.h"
#include "WYNStream.h"

#include <utility>

WYNAcceleratorMapping::WYNAcceleratorMapping(const char* resourceFile, const WYNString& userFile)
    : userFile_(userFile), resourceFile_(resourceFile ? resourceFile : "")
{
    // A failed Load leaves the table as constructed, empty, and LoadFromResources clears it
    // anyway.
    if (!Load())
        LoadFromResources();
}

WYNAcceleratorMapping& WYNAcceleratorMapping::operator=(const WYNAcceleratorMapping& other)
{
    // Copy-and-swap: if copying throws, *this is untouched; otherwise the old contents leave with
    // the copy.
    WYNAcceleratorMapping copy(other);
    Swap(copy);
    return *this;
}

void WYNAcceleratorMapping::Swap(WYNAcceleratorMapping& other)
{
    accelerators_.swap(other.accelerators_);
    std::swap(userFile_, other.userFile_);
    resourceFile_.swap(other.resourceFile_);
}

// The table is replaced only by a whole file: a damaged one must not cost the user the
// shortcuts already in place.
bool WYNAcceleratorMapping::Load()
{
    if (userFile_.IsEmpty())
        return false;
    WYNStream stream(eStreamFileReadHeader, userFile_, 0);
    if (!stream.FileExists())
        return false;
    int32_t count = 0;
    // A negative count is rejected before any record is read.
    if (!stream.ReadInt(count) || count < 0)
        return false;
    std::vector<WYNAccelerator> read;
    for (int32_t i = 0; i < count; ++i) {
        // Each record takes bytes of the file, so a count beyond them is damage, not a size.
        if (stream.EndOfFile())
            return false;
        WYNAccelerator accelerator;
        if (!accelerator.Read(stream))
            return false;
        read.push_back(accelerator);
    }
    // The swap happens only once every record has been read.
    accelerators_.swap(read);
    return true;
}

void WYNAcceleratorMapping::LoadFromResources()
{
    // Cleared first, so a missing resource file leaves an empty table and not stale entries.
    accelerators_.clear();
    ResourceFileMapping file;
    if (!file.Open(resourceFile_))
        return;
    // A file that ends before its count of records still gives the records wholly inside
    // it: the count is lowered to what fits before the file is read.
    std::vector<uint8_t> bytes(file.Data(), file.Data() + file.Size());
    constexpr size_t kCountAt = 0x100, kRecordSize = 20;
    if (bytes.size() >= kCountAt + 4) {
        // Big-endian 32-bit count at offset 0x100. Example: 0x100 + 4 + 50 bytes fits 50 / 20 = 2
        // records, so a count of 5 is rewritten as 2.
        uint32_t count = uint32_t(bytes[kCountAt]) << 24 | uint32_t(bytes[kCountAt + 1]) << 16 |
                         uint32_t(bytes[kCountAt + 2]) << 8 | bytes[kCountAt + 3];
        uint32_t fits = uint32_t((bytes.size() - kCountAt - 4) / kRecordSize);
        // Writes fits back most significant byte first: i = 0 takes bits 24–31.
        if (count > fits)
            for (int i = 0; i < 4; ++i)
                bytes[kCountAt + size_t(i)] = uint8_t(fits >> (24 - 8 * i));
    }
    AcceleratorFile table;
    std::string error;
    // Whatever records ReadAcceleratorFile puts into table are taken, whatever its result.
    ReadAcceleratorFile(bytes.data(), bytes.size(), table, error);
    for (const AcceleratorRecord& record : table.accelerators)
        accelerators_.emplace_back(record.key, record.modifiers, record.command, record.editable, record.menu);
}

bool WYNAcceleratorMapping::Save() const
{
    if (userFile_.IsEmpty())
        return false;
    WYNStream stream(eStreamFileWriteHeader, userFile_, 0);
    if (!stream.FileExists())
        return false;
    // The count comes first, the layout Load reads.
    if (!stream.WriteInt(CountAccelerators()))
        return false;
    for (const WYNAccelerator& accelerator : accelerators_)
        if (!accelerator.Write(stream))
            return false;
    // Close's result is the result, so a failure while finishing the file reports false.
    return stream.Close();
}

int WYNAcceleratorMapping::FindCommand(int key, bool shift, bool control, bool alt) const
{
    // The first entry in table order whose key and modifiers match decides.
    for (const WYNAccelerator& accelerator : accelerators_)
        if (accelerator.Matches(key, shift, control, alt))
            return accelerator.CommandID();
    return -1;
}

int WYNAcceleratorMapping::FindCommand(const WYNAccelerator& accelerator) const
{
    return FindCommand(accelerator.Key(), accelerator.NeedsShift(), accelerator.NeedsControl(), accelerator.NeedsAlt());
}

int WYNAcceleratorMapping::FindAccelerator(int commandID) const
{
    // Returns the first index only; later entries for the same command are not reported.
    for (size_t i = 0; i < accelerators_.size(); ++i)
        if (accelerators_[i].CommandID() == commandID)
            return int(i);
    return -1;
}
