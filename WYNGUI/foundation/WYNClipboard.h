// A clipboard bound to one format: moves the bytes of a memory stream to and from the
// system scrap (public formats) or the program's one private clipboard (private formats,
// shared by every private format).
//
// A clipboard is open from construction until CloseClipboard, its destruction, or a
// successful public SetData. The clipboard is used from one thread at a time.
#pragma once

#include "WYNClipboardFormat.h"
#include "WYNStream.h"

#include <cstdint>
#include <memory>

class WYNClipboard {
public:
    // Opens the clipboard. A public format asks the system for the current scrap; the
    // clipboard stays closed when that fails or when the format is not valid.
    explicit WYNClipboard(WYNClipboardFormat* format);
    virtual ~WYNClipboard();

    WYNClipboard(const WYNClipboard&) = delete;
    WYNClipboard& operator=(const WYNClipboard&) = delete;

    virtual bool IsClipboardAvailable() const { return !m_closed; }
    virtual bool IsDataAvailable();
    // Public: the stream is turned into a read stream from its start (MakeMemoryRead) and
    // its bytes replace the scrap's content; the clipboard then closes. Private: the
    // private clipboard becomes a copy of the stream; true when that holds bytes.
    virtual bool SetData(WYNStream& stream);
    // A big-endian memory read stream holding a copy of the clipboard's bytes (empty when
    // the flavour is missing). A public clipboard asks the scrap even when closed.
    virtual std::unique_ptr<WYNStream> GetData();

    // 1 when the clipboard was open, 0 when it already was closed.
    int CloseClipboard();

    bool IsPrivate() const { return m_private; }

protected:
    WYNClipboardFormat* m_format;
    int32_t m_closed = 0;

private:
    // Each clipboard keeps the mode of its own format: a later clipboard on another
    // format never sends a private clipboard's data to the system scrap.
    bool m_private = false;
};
