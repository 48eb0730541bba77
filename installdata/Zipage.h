// The product archive reader (layout in ArchiveFormat.h): opens the main file and its
// numbered parts, checks their trailers, unpacks folder blocks into destination folders,
// and finds, copies or downloads the parts that were not shipped. Used by one thread at a
// time: the main thread before the install worker starts, then the worker; the pause and
// cancel flags are written by the main thread.
//
// Paths are UTF-16 with either separator. Results are 0 for success and -1 for failure
// unless said otherwise.
#pragma once

#include "ArchiveFormat.h"
#include "CopyEngine.h"
#include "Download.h"
#include "InstalledFiles.h"
#include "WYNArray.h"
#include "WYNStream.h"
#include "WYNTypes.h"
#include "Zipinfo.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ExtractPool;
struct ExtractJob;

enum : int { kExtractNoRoom = -2 };

class Zipage {
public:
    Zipage();
    virtual ~Zipage();
    Zipage(const Zipage&) = delete;
    Zipage& operator=(const Zipage&) = delete;

    // Opens and checks "<folder>\<name>.zwyn", else "<folder>\<name>.zop". A damaged file
    // is moved aside (see VerifyChecksumAndSize).
    int OpenR(const WCHAR* folder, const WCHAR* partsFolder, const WCHAR* name, int multiPart);
    void CloseR();
    // Word 0 of the main file: the block of the installer's own files (0 when closed).
    UInt32 GetPreInstallOffset() const { return m_preInstallOffset; }
    void SetZipInfos(WYNArray<Zipinfo*>* parts, const WCHAR* downloadFolder);
    void SetMultiPart(int multiPart) { m_multiPart = multiPart; }

    // Unpacks the folder block at offset of part (0..8; the main file without multi-part)
    // into destination (created; its separators become slashes in place). Files are
    // written by a few worker threads when the block has many or large ones (see
    // ExtractPool; the threads stay for the next folder until this object goes); the
    // callbacks are all called on the calling thread, name as each entry is queued. Each
    // file is written under a temporary name and takes its own name once whole; with
    // fileList, the paths (UTF-8) of the files written whole are recorded in entry order.
    // A damaged block, an unsafe name, a stream that does not end where it should, or a
    // write that fails gives -1 with the files in progress removed (files finished stay).
    // A cancel gives 0 and leaves no partial file. A write the volume had no room for gives
    // kExtractNoRoom instead of -1.
    int ExtractFolder(WCHAR* destination, UInt32 offset, CopyProgressProc progress,
                      CopyNameProc name, const std::atomic<bool>* cancel,
                      const std::atomic<bool>* pause, InstalledFiles* fileList, int part);
    // The same in two steps, so that the workers go on to the next folder without waiting
    // for the last files of one: QueueFolder returns once the folder's entries are queued,
    // 0, or -1 when it or a folder queued before it has failed (the folders after a failed
    // one are not started). FinishFolders waits for the files of the folders queued since
    // its last call, fills their file lists (in the order the folders were queued) and gives
    // the outcome of the first that failed, as ExtractFolder would, with its tag. The
    // progress callback and flags of the latest folder serve all those in progress.
    int QueueFolder(WCHAR* destination, UInt32 offset, CopyProgressProc progress,
                    CopyNameProc name, const std::atomic<bool>* cancel,
                    const std::atomic<bool>* pause, InstalledFiles* fileList, int part,
                    const void* tag = nullptr);
    int FinishFolders(const void** failedTag = nullptr);

    // For each needed part that was not shipped: copied from otherFolder into the parts
    // folder when it lies there; 1 with url (260 bytes) set to the first part still missing.
    int IsThereFileToDL(char* url, const WCHAR* otherFolder);
    // Downloads every needed, not shipped, missing part into the download folder, checks
    // it and copies it into the parts folder. 1 when all are present, 0 on the first
    // failure.
    int GetInternetFiles(DownloadProgressProc init, DownloadProgressProc progress,
                         const std::atomic<bool>* cancel);

    // The trailer test of an open raw read stream. A file that fails is closed and moved
    // aside under a new name beside it (it may be the only copy), so it is fetched again.
    bool VerifyChecksumAndSize(WYNStream* stream);

    // The path of part k (0 the main file) in a folder.
    static std::u16string PartPath(const std::u16string& folder, const std::u16string& base,
                                   int k);
    // The main file OpenR opens: base.zwyn, or base.zop where only that one is there.
    static std::u16string MainFilePath(const std::u16string& folder, const std::u16string& base);
    // Starts the word sum of that file's trailer check now (StartWordSumAhead), for OpenR to
    // take when it checks the same, unchanged file.
    static void StartCheckAhead(const std::u16string& folder, const std::u16string& base);

private:
    class FolderNames;
    class PartReader;
    WYNStream* OpenPart(int index);
    bool OpenChecked(int index, const std::u16string& path);
    bool ReadAt(WYNStream* stream, int64_t offset, void* buffer, size_t n);
    bool SumWords(WYNStream* stream, int64_t size, uint32_t& sum);
    struct QueuedFolder;
    int QueueEntries(WYNStream* stream, int partFd, UInt32 offset, int64_t end,
                     const std::u16string& folder, const std::string& staging,
                     FolderNames& names, CopyProgressProc progress, CopyNameProc name,
                     const std::atomic<bool>* cancel, const std::atomic<bool>* pause,
                     QueuedFolder& queued);
    bool EarlierFolderFailed() const;
    void WaitForFoldersWritingInto(const std::string& staging);
    bool ReadEntry(PartReader& part, int64_t& position, int64_t end, ExtractJob& job, char* name);
    bool NeedsDownload(int k) const;

    UInt32 m_trailer[2] = {0, 0};  // first two trailer words of the last file checked
    std::u16string m_partsFolder;
    std::u16string m_baseName;
    std::u16string m_downloadFolder;
    int m_multiPart = 0;
    WYNStream* m_parts[archive::kMaxParts] = {};
    int m_partFds[archive::kMaxParts] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    int64_t m_dataEnd[archive::kMaxParts] = {};  // where the trailer of each part begins
    WYNArray<Zipinfo*>* m_partList = nullptr;
    std::unique_ptr<ExtractPool> m_pool;  // its workers serve every folder, started once
    std::vector<QueuedFolder> m_queued;   // since the last FinishFolders
    unsigned char* m_in = nullptr;
    UInt32 m_preInstallOffset = 0;
    UInt32 m_entryWord = 0;  // the current entry's second header word
    int64_t m_checkedDataEnd = 0;  // of the last file that passed the trailer test
};
