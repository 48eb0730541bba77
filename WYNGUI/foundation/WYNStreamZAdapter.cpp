/*
 * Compresses or inflates one stream layer through an in-memory content stream. A reading layer
 * inflates everything below it at construction and then serves reads and seeks from memory. A
 * writing layer collects its writes in memory and compresses them below only when it ends. Close,
 * which the destructor also runs, ends the compression first and then closes the chain below;
 * after that the layer is not OK.
 */
#include "WYNStreamZAdapter.h"

#include "WYNCompressedReader.h"
#include "WYNCompressedWriter.h"
#include "WYNStream.h"

#include <algorithm>

namespace {
constexpr BYTE kLayerBigEndian = 0x03;
constexpr BYTE kLayerLittleEndian = 0xFD;
}

WYNStreamZAdapter::WYNStreamZAdapter(WYNStreamBuf* below, bool bigEndian, bool writeHeaders,
                                     int level, int64_t maxContent)
    : WYNStreamLayer(below),
      m_content(new WYNStream(eStreamMemoryWrite, nullptr, 0, 1)),
      m_bigEndian(bigEndian)
{
    if (!below)
        return;
    if (IsLayerWriteType(m_type)) {
        m_mode = eWriting;
        // Levels above 9 are capped; lower values, including -1, reach the writer unchanged.
        m_level = std::min(level, 9);
        if (writeHeaders) {
            const BYTE layerByte = bigEndian ? kLayerBigEndian : kLayerLittleEndian;
            const BYTE plainByte =
                bigEndian ? WYNStream::kHeaderBigEndian : WYNStream::kHeaderLittleEndian;
            // The layer byte goes at the very start of the buffer below, and the plain header byte
            // becomes the first content byte, so inflating yields content that starts with its own
            // header.
            m_below->Seek(0, eSeekBegin);
            if (m_below->Write(&layerByte, 1) != 1 || m_content->Write(&plainByte, 1) != 1)
                m_mode = eEnded;
        }
    } else if (IsLayerReadType(m_type)) {
        Inflate(maxContent);
    }
}

WYNStreamZAdapter::~WYNStreamZAdapter()
{
    Close();
}

void WYNStreamZAdapter::Inflate(int64_t maxContent)
{
    bool inflated;
    {
        WYNStream::View view(m_below, m_bigEndian);
        WYNCompressedReader reader(view);
        inflated = reader.Read(*m_content, maxContent);
    }
    if (inflated) {
        m_content->MakeMemoryRead();
        m_mode = eReading;
    } else {
        // What was inflated before the damage is not content: drop it.
        m_content->DeleteMemoryWriteBlock();
        m_mode = eEnded;
    }
}

bool WYNStreamZAdapter::EndCompression()
{
    // A reading layer answers false; a layer that has already ended answers true.
    if (m_mode != eWriting)
        return m_mode == eEnded;
    m_mode = eEnded;
    // Switching the content to reading rewinds it for the copy loop below and answers its size.
    if (m_content->MakeMemoryRead() == 0)
        return true;  // nothing written: nothing at all goes below
    if (!m_below)
        return false;  // the chain below was taken away before the layer ended
    bool written;
    {
        WYNStream::View view(m_below, m_bigEndian);
        WYNCompressedWriter writer(view, m_level);
        BYTE piece[1024];
        written = true;
        while (written && !m_content->EndOfFile()) {
            size_t got = m_content->Read(piece, sizeof piece);
            // A short read or short write stops the loop; Finish still runs, and its failure also
            // makes the result false.
            written = got > 0 && writer.Write(piece, got) == got;
        }
        written = writer.Finish() && written;
    }
    m_content->DeleteMemoryWriteBlock();
    // Mode stays eEnded, so DoWrite refuses any later write into the fresh content.
    m_content->Init(eStreamMemoryWrite, nullptr, 0, 1);
    return written;
}

bool WYNStreamZAdapter::Close()
{
    bool ok = true;
    if (m_mode == eWriting)
        ok = EndCompression();
    m_mode = eEnded;
    // The chain below is closed even when compression failed; either failure makes Close false.
    if (m_below)
        ok = m_below->Close() && ok;
    return ok;
}

bool WYNStreamZAdapter::IsOK() const
{
    return m_mode != eEnded && m_content;
}

int64_t WYNStreamZAdapter::Tell() const
{
    return m_content ? m_content->Tell() : 0;
}

void WYNStreamZAdapter::Seek(int64_t offset, ESeekOrigin origin)
{
    if (m_content)
        m_content->Seek(offset, origin);
}

bool WYNStreamZAdapter::EndOfStream() const
{
    return !m_content || m_content->EndOfFile();
}

int64_t WYNStreamZAdapter::GetLength() const
{
    WYNStreamBuf* content = m_content ? m_content->GetBuffer() : nullptr;
    return content ? content->GetLength() : 0;
}

size_t WYNStreamZAdapter::DoRead(void* buffer, size_t n)
{
    return m_mode == eReading ? m_content->Read(buffer, n) : 0;
}

size_t WYNStreamZAdapter::DoWrite(const void* data, size_t n)
{
    return m_mode == eWriting ? m_content->Write(data, n) : 0;
}
