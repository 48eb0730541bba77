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
    // Erases every pending record the predicate picks, one by one, so delivered records
    // wait for the compaction as they do after a delivery; the others keep their order.
    template <class Pick>
    void ErasePending(Pick pick)
    {
        for (int i = head_; i < GetSize();) {
            if (!pick(entries_[size_t(i)])) {
                ++i;
                continue;
            }
            // Whether Erase moves the head, removes the record or compacts, the records
            // after it stay last in their order: carry on at the same distance from the end.
            const int after = GetSize() - i - 1;
            Erase(i);
            i = GetSize() - after;
        }
    }

private:
    std::vector<WYNMSG> entries_;
    int head_ = 0;
};
