// The kinds of stream a WYNStream can be opened as. The values are the framework's own
// numbering; they are never stored in a file.
#pragma once

#include <cstdint>

enum EStreamType : int32_t {
    eStreamMemoryRead = 0,         // reads memory given by the caller, up to its length
    eStreamMemoryWrite = 1,        // writes into an owned, growing block
    eStreamFileReadHeader = 2,     // header byte read: byte order and layers
    eStreamFileWriteHeader = 3,    // created empty, header byte written
    eStreamFileRead = 4,           // raw bytes
    eStreamFileWrite = 5,          // raw bytes, created empty
    eStreamFileReadPlain = 6,      // header byte read, but no layer opens over it
    eStreamFileWriteNoArchive = 7, // raw bytes, created empty
    eStreamFileReadWriteHeader = 8,  // created empty; header byte written, then read back
    eStreamFileReadWrite = 9,        // created empty, raw
    eStreamFileAppendHeader = 10,    // opened or created, positioned at its end
    eStreamFileAppend = 11,          // as 10 without header byte
};

inline bool IsMemoryStreamType(EStreamType t)
{
    return t == eStreamMemoryRead || t == eStreamMemoryWrite;
}

inline bool IsFileReadStreamType(EStreamType t)
{
    return t == eStreamFileReadHeader || t == eStreamFileRead || t == eStreamFileReadPlain;
}

inline bool IsFileWriteStreamType(EStreamType t)
{
    return t == eStreamFileWriteHeader || t == eStreamFileWrite ||
           t == eStreamFileWriteNoArchive;
}

inline bool IsFileReadWriteStreamType(EStreamType t)
{
    return t >= eStreamFileReadWriteHeader && t <= eStreamFileAppend;
}

// The types whose first byte is decoded by the read adapter when they open.
inline bool NeedsReadAdapter(EStreamType t)
{
    return t == eStreamFileReadHeader || t == eStreamFileReadPlain ||
           t == eStreamFileReadWriteHeader;
}

// The types a compression or encryption layer serves: memory and the header file types
// 2 and 3. Reading for 0 and 2, writing for 1 and 3.
inline bool IsLayerReadType(EStreamType t)
{
    return t == eStreamMemoryRead || t == eStreamFileReadHeader;
}
inline bool IsLayerWriteType(EStreamType t)
{
    return t == eStreamMemoryWrite || t == eStreamFileWriteHeader;
}
