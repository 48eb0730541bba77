/*
 * Implements WYNClipboard over two stores: the system scrap, reached through the Scrap calls, and
 * one process-wide private stream guarded by a mutex. Each clipboard picks its store from its
 * format's private flag at construction. Every GetData hands back a fresh read stream over its own
 * copy of the bytes, so later writes leave an already returned stream unchanged.
 */
#include "WYNClipboard.h"

#include <mutex>
#include <vector>

namespace {

// The private clipboard: one big-endian memory stream for the whole process.
struct PrivateClipboard {
    std::mutex lock;
    WYNStream stream{eStreamMemoryWrite, nullptr, 0, 1};
};

PrivateClipboard& Private()
{
    // A function-local static, so the stream and its mutex are built on first use.
    static PrivateClipboard clipboard;
    return clipboard;
}

int64_t StreamLength(const WYNStream& stream)
{
    WYNStreamBuf* buffer = stream.GetBuffer();
    return buffer ? buffer->GetLength() : 0;
}

// A read stream over its own copy of the bytes.
std::unique_ptr<WYNStream> ReadStreamOf(const void* bytes, size_t n)
{
    auto stream = std::make_unique<WYNStream>(eStreamMemoryWrite, nullptr, 0, 1);
    if (n > 0)
        stream->Write(bytes, n);
    stream->MakeMemoryRead();
    return stream;
}

}  // namespace

WYNClipboard::WYNClipboard(WYNClipboardFormat* format) : m_format(format)
{
    // Private formats need not be valid; a null format or an invalid public one leaves the
    // clipboard closed from the start.
    if (!format || (!format->IsPrivate() && !format->IsValid())) {
        m_closed = 1;
        return;
    }
    m_private = format->IsPrivate();
    if (m_private)
        return;
    ScrapRef scrap = nullptr;
    if (GetCurrentScrap(&scrap) != noErr)
        m_closed = 1;
    else
        format->SetScrap(scrap);
}

WYNClipboard::~WYNClipboard()
{
    CloseClipboard();
}

int WYNClipboard::CloseClipboard()
{
    if (m_closed)
        return 0;
    m_closed = 1;
    return 1;
}

bool WYNClipboard::IsDataAvailable()
{
    // The private store answers whatever m_closed holds.
    if (m_private) {
        PrivateClipboard& p = Private();
        std::lock_guard<std::mutex> hold(p.lock);
        return StreamLength(p.stream) > 0;
    }
    if (m_closed)
        return false;
    return GetScrapFlavorFlags(m_format->GetScrap(), m_format->GetFlavor(), nullptr) == noErr;
}

bool WYNClipboard::SetData(WYNStream& stream)
{
    if (m_closed)
        return false;
    if (m_private) {
        PrivateClipboard& p = Private();
        std::lock_guard<std::mutex> hold(p.lock);
        p.stream = stream;
        return StreamLength(p.stream) > 0;
    }
    // MakeMemoryRead returns the length, and PutScrapFlavor takes a Size, hence the INT32_MAX
    // limit.
    int64_t length = stream.MakeMemoryRead();
    if (length > INT32_MAX)
        return false;
    // The scrap is cleared and fetched again so the new flavour replaces all former content; the
    // format records the new scrap.
    ClearCurrentScrap();
    ScrapRef scrap = nullptr;
    if (GetCurrentScrap(&scrap) != noErr)
        return false;
    m_format->SetScrap(scrap);
    if (PutScrapFlavor(scrap, m_format->GetFlavor(), kScrapFlavorMaskNone, Size(length),
                       stream.GetReadMemoryPtr()) != noErr)
        return false;
    m_closed = 1;
    return true;
}

std::unique_ptr<WYNStream> WYNClipboard::GetData()
{
    if (m_private) {
        PrivateClipboard& p = Private();
        std::lock_guard<std::mutex> hold(p.lock);
        return ReadStreamOf(p.stream.GetReadMemoryPtr(), size_t(StreamLength(p.stream)));
    }
    std::vector<uint8_t> bytes;
    Size size = 0;
    if (m_format &&
        GetScrapFlavorSize(m_format->GetScrap(), m_format->GetFlavor(), &size) == noErr &&
        size > 0) {
        bytes.resize(size_t(size));
        // A failed read sets size to 0, and the resize below then leaves an empty stream.
        if (GetScrapFlavorData(m_format->GetScrap(), m_format->GetFlavor(), &size,
                               bytes.data()) != noErr)
            size = 0;
        bytes.resize(size_t(size));
    }
    return ReadStreamOf(bytes.data(), bytes.size());
}
