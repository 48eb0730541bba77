// The framework's growable array. Elements are moved as raw bytes (see WYNArrayBase), and
// an array of pointers never owns what they point to.
#pragma once

#include "WYNArrayBase.h"

template <class T>
class WYNArray : public WYNArrayBase<T> {
public:
    WYNArray() = default;
    // Copies allocate exactly the source's size once; nested arrays copy deeply.
    WYNArray(const WYNArray& other)
    {
        this->SetSize(other.m_size);
        for (int i = 0; i < other.m_size; ++i)
            this->m_data[i] = other.m_data[i];
    }
    WYNArray(WYNArray&& other) noexcept { this->Swap(other); }
    WYNArray& operator=(const WYNArray& other)
    {
        if (this != &other) {
            WYNArray copy(other);
            this->Swap(copy);
        }
        return *this;
    }
    WYNArray& operator=(WYNArray&& other) noexcept
    {
        this->Swap(other);
        return *this;
    }

    int GetSize() const { return this->m_size; }
    int GetAllocSize() const { return this->m_max; }
    bool IsEmpty() const { return this->m_size == 0; }

    // No index is checked: callers keep it inside 0..size-1.
    T& operator[](int index) { return this->m_data[index]; }
    const T& operator[](int index) const { return this->m_data[index]; }
    T* GetData() { return this->m_data; }
    const T* GetData() const { return this->m_data; }

    // Appends value and returns its index.
    int Add(const T& value)
    {
        int index = this->m_size;
        this->SetAtGrow(index, value);
        return index;
    }
    void RemoveAll() { this->SetSize(0); }

    T* begin() { return this->m_data; }
    T* end() { return this->m_data + this->m_size; }
    const T* begin() const { return this->m_data; }
    const T* end() const { return this->m_data + this->m_size; }
};

// An array holds its elements through one heap pointer, so arrays of arrays may move.
template <class U>
struct WYNRelocatable<WYNArray<U>> : std::true_type {};
