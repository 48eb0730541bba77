// The application's queue of notifications waiting for delivery on the main thread: the
// records before the head have been delivered and only wait to be dropped, so delivering
// the head does not move the others. The owner guards it with its queue lock.
#pragma once

#include <cstddef>
#include <vector>

class WYNWnd;

struct WYNMSG {
    WYNWnd* window = nullptr;
    int message = 0;
    int id = 0;
    void* param = nullptr;

    bool operator==(const WYNMSG& other) const
    {
        return window == other.window && message == other.message && id == other.id && param == other.param;
    }
};

class WYNMsgArray {
public:
    // Delivered records are compacted away once more than this many are held...
    static constexpr int kCompactSize = 100;
    // ...and at least this many of them have been delivered.
    static constexpr int kCompactHead = 90;

    WYNMsgArray() { entries_.reserve(kCompactSize); }

    int GetSize() const { return static_cast<int>(entries_.size()); }
    int Head() const { return head_; }
    int PendingCount() const { return GetSize() - head_; }
    bool IsEmpty() const { return head_ >= GetSize(); }
    const WYNMSG& operator[](int index) const { return entries_[size_t(index)]; }

    // True when the record is pending already.
    bool HasPending(const WYNMSG& msg) const;
    void Add(const WYNMSG& msg) { entries_.push_back(msg); }
    // Takes the record at index out of the pending ones.
    void Erase(int index);
    void RemoveAll();
    // Drops every pending record the predicate picks; the others keep their order.
    template <class Pick>
    void RemovePending(Pick pick)
    {
        std::vector<WYNMSG> kept;
        for (int i = head_; i < GetSize(); ++i)
            if (!pick(entries_[size_t(i)]))
                kept.push_back(entries_[size_t(i)]);
        entries_.swap(kept);
        head_ = 0;
    }

private:
    std::vector<WYNMSG> entries_;
    int head_ = 0;
};
