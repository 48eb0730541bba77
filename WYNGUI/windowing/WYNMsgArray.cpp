/*
 * Delivery moves the head; records are only removed from the vector when erasing a pending one or
 * when compacting.
 */
#include "WYNMsgArray.h"

bool WYNMsgArray::HasPending(const WYNMSG& msg) const
{
    for (int i = head_; i < GetSize(); ++i)
        if (entries_[size_t(i)] == msg)
            return true;
    return false;
}

void WYNMsgArray::Erase(int index)
{
    if (index < head_ || index >= GetSize())
        return;
    // Erasing the head advances it, unless it is the last pending record. In that case it is
    // removed, and RemoveAll then empties the queue.
    if (index == head_ && index != GetSize() - 1)
        ++head_;
    else
        entries_.erase(entries_.begin() + index);
    // Compacts only when there are more than 100 records and at least 90 of them are delivered.
    if (GetSize() > kCompactSize && head_ >= kCompactHead) {
        entries_.erase(entries_.begin(), entries_.begin() + head_);
        head_ = 0;
    }
    if (head_ >= GetSize())
        RemoveAll();
}

void WYNMsgArray::RemoveAll()
{
    entries_.clear();
    head_ = 0;
}
