/*
 * Reads and writes the dialog records of a dialog resource file. ReadDialogResource uses
 * ResourceIdTable to find the record's offset, then ReadDialogRecord parses the fixed fields, the
 * caption and each control through one ResourceReader, checking Ok() after groups of reads.
 * Writing follows the same layout: WriteDialogRecord serialises one record, and
 * BuildDialogResourceFile passes each id's bytes to BuildIdTableFile, which lays out the header
 * and table.
 */
#include "DialogResourceFile.h"

bool ReadDialogRecord(ResourceReader& in, DialogRecord& dialog, std::string& error) {
    // The record is reset first, so a second call does not append controls to those of an earlier
    // read.
    dialog = DialogRecord();
    uint32_t size = in.U32();
    dialog.x = in.I32();
    dialog.y = in.I32();
    dialog.width = in.I32();
    dialog.height = in.I32();
    dialog.minWidth = in.I32();
    dialog.minHeight = in.I32();
    dialog.flags = in.U32();
    uint32_t units = in.U32();
    // A failed cursor returns 0, so the limit is checked only on a count that was really read,
    // before Units sizes the caption.
    if (in.Ok() && units > ControlLimits::kMaxTextUnits) {
        error = "caption of " + std::to_string(units) + " units, more than 10,000";
        return false;
    }
    in.Units(units, dialog.caption);
    uint32_t count = in.U32();
    if (!in.Ok()) {
        error = "the dialog record passes the end of the file";
        return false;
    }
    // The control records follow the count; a size that puts them elsewhere is damage.
    if (size != 36 + 2 * units) {
        error = "the record's size " + std::to_string(size) + " does not match its caption";
        return false;
    }
    // This allows at most one control per 8 remaining bytes, so a huge count is rejected before
    // the loop starts.
    if (count > in.Remaining() / 8) {
        error = "its " + std::to_string(count) + " controls pass the end of the file";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        ControlRecord control;
        if (!ReadControlRecord(in, control, error)) {
            error = "control " + std::to_string(i) + ": " + error;
            return false;
        }
        dialog.controls.push_back(std::move(control));
    }
    return true;
}

ResourceFind ReadDialogResource(const uint8_t* data, size_t size, uint32_t id, DialogRecord& dialog,
                                std::string& error) {
    ResourceIdTable table(data, size);
    uint32_t offset = 0;
    ResourceFind found = table.Find(id, offset);
    // Absent leaves error untouched. Only a slot holding a bad offset gets a message.
    if (found == ResourceFind::Damaged) error = "dialog " + std::to_string(id) + ": its offset lies outside the file";
    if (found != ResourceFind::Found) return found;
    ResourceReader in(data, size);
    // Find returns only offsets inside the file, so this Seek succeeds.
    in.Seek(offset);
    if (!ReadDialogRecord(in, dialog, error)) {
        error = "dialog " + std::to_string(id) + ": " + error;
        return ResourceFind::Damaged;
    }
    return ResourceFind::Found;
}

void WriteDialogRecord(ResourceWriter& out, const DialogRecord& dialog) {
    // The size is written exactly as ReadDialogRecord requires it, so a written file reads back.
    out.U32(static_cast<uint32_t>(36 + 2 * dialog.caption.size()));
    out.I32(dialog.x);
    out.I32(dialog.y);
    out.I32(dialog.width);
    out.I32(dialog.height);
    out.I32(dialog.minWidth);
    out.I32(dialog.minHeight);
    out.U32(dialog.flags);
    out.U32(static_cast<uint32_t>(dialog.caption.size()));
    out.Units(dialog.caption);
    out.U32(static_cast<uint32_t>(dialog.controls.size()));
    for (const ControlRecord& control : dialog.controls) WriteControlRecord(out, control);
}

std::vector<uint8_t> BuildDialogResourceFile(int32_t language, const std::map<uint32_t, DialogRecord>& dialogs) {
    std::map<uint32_t, std::vector<uint8_t>> records;
    for (const auto& [id, dialog] : dialogs) {
        ResourceWriter record;
        WriteDialogRecord(record, dialog);
        // Bytes() returns a reference, so the move takes the writer's buffer instead of copying
        // it.
        records[id] = std::move(record.Bytes());
    }
    return BuildIdTableFile(language, records);
}
