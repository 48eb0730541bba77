// The shared cache of decoded picture resources: at most kMaxPictures picture ids, each
// with the parts asked for so far. Controls build their pictures by id on every paint, so
// a hit must cost no file access. Every call runs under WYNPicture::ccResource.
#pragma once

#include "WYNArray.h"
#include "WYNPictureFile.h"

#include <cstdint>
#include <string>

class WYNPicture;

class WYNPictureCache {
public:
    static constexpr int kMaxPictures = 300;

    // Fills `into` with a private copy of part `part` of picture `id`, reading the file on
    // a miss. False (and `into` untouched) when the resource cannot be read.
    static bool Fetch(const std::string& macPath, uint32_t id, uint32_t part, WYNPicture& into);
    // Forgets every cached picture; used when the resource file set is bound again.
    static void Clear();

    // For tests: pictures held, and parts read from the file since start.
    static int PictureCount();
    static long FileReads();
    static bool Holds(uint32_t id);

private:
    struct Part {
        int32_t number;
        BYTE* block;
    };
    struct Picture {
        int32_t id;
        WYNPictureHeader header;
        int32_t lastUse;
        WYNArray<Part*> parts;
    };

    static void Free(Picture* record);
    static void CopyInto(const Picture& record, const Part& part, WYNPicture& into);

    static WYNArray<Picture*> arr;
    static int32_t nTotalCount;
    static long reads;
};
