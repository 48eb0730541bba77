// Storage core of WYNArray: the element block, its size and its growth.
//
// Elements are relocated as raw bytes when the block grows or elements shift, which is
// only sound for types that hold no pointer into themselves. Trivially copyable types
// qualify by themselves; a class that is safe to move by bytes (it owns heap data through
// plain pointers, like WYNString or WYNArray) says so with WYN_DECLARE_RELOCATABLE.
#pragma once

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
struct WYNRelocatable : std::is_trivially_copyable<T> {};

// Declares at namespace scope that a class may be moved by a byte copy.
#define WYN_DECLARE_RELOCATABLE(Type) \
    template <>                        \
    struct WYNRelocatable<Type> : std::true_type {}

// Zero-fills n elements and runs the element type's default constructor on each.
template <class T>
void WYNConstructElements(T* elements, int n)
{
    if (n <= 0)
        return;
    std::memset(static_cast<void*>(elements), 0, size_t(n) * sizeof(T));
    for (int i = 0; i < n; ++i)
        ::new (static_cast<void*>(elements + i)) T;
}

// Runs the destructor of n elements in ascending order.
template <class T>
void WYNDestructElements(T* elements, int n)
{
    for (int i = 0; i < n; ++i)
        elements[i].~T();
}

template <class T>
class WYNArrayBase {
public:
    WYNArrayBase() = default;
    ~WYNArrayBase() { SetSize(0); }

    // Resizes to newSize elements (0 frees the block); growBy other than -1 is stored
    // first. The block never shrinks while elements remain.
    void SetSize(int newSize, int growBy = -1)
    {
        if (growBy != -1)
            m_growBy = growBy;
        if (newSize == 0) {
            WYNDestructElements(m_data, m_size);
            Free(m_data);
            m_data = nullptr;
            m_size = m_max = 0;
        } else if (m_data == nullptr) {
            m_data = Allocate(newSize);
            WYNConstructElements(m_data, newSize);
            m_size = m_max = newSize;
        } else if (newSize <= m_max) {
            if (newSize > m_size)
                WYNConstructElements(m_data + m_size, newSize - m_size);
            else
                WYNDestructElements(m_data + newSize, m_size - newSize);
            m_size = newSize;
        } else {
            int newMax = m_max + GrowthStep();
            if (newMax < newSize)
                newMax = newSize;
            T* block = Allocate(newMax);
            Relocate(block, m_data, m_size);
            WYNConstructElements(block + m_size, newSize - m_size);
            Free(m_data);
            m_data = block;
            m_size = newSize;
            m_max = newMax;
        }
    }

    // Assigns value at index, growing the array to index + 1 elements when needed.
    void SetAtGrow(int index, const T& value)
    {
        if (index >= m_size) {
            T copy(value);  // value may live in this array, whose block can move
            SetSize(index + 1);
            m_data[index] = std::move(copy);
        } else {
            m_data[index] = value;
        }
    }

    // Inserts count copies of value before index; past the end, the gap is filled with
    // default elements.
    void InsertAt(int index, const T& value, int count = 1)
    {
        if (count <= 0)
            return;
        if (index < m_size) {
            T copy(value);  // value may live in this array, whose block can move
            int oldSize = m_size;
            SetSize(m_size + count);
            WYNDestructElements(m_data + oldSize, count);
            Relocate(m_data + index + count, m_data + index, oldSize - index);
            WYNConstructElements(m_data + index, count);
            for (int i = 0; i < count; ++i)
                m_data[index + i] = copy;
        } else {
            T copy(value);
            SetSize(index + count);
            for (int i = 0; i < count; ++i)
                m_data[index + i] = copy;
        }
    }

    // Removes count elements from index; the block keeps its size.
    void RemoveAt(int index, int count = 1)
    {
        if (count <= 0)
            return;
        WYNDestructElements(m_data + index, count);
        Relocate(m_data + index, m_data + index + count, m_size - index - count);
        m_size -= count;
    }

    // Index of the first element equal to value (-1 when none); value may be of any type
    // comparable with the elements, such as a pointer to a derived class.
    template <class U>
    int Find(const U& value) const
    {
        for (int i = 0; i < m_size; ++i)
            if (m_data[i] == value)
                return i;
        return -1;
    }

    bool operator==(const WYNArrayBase& other) const
    {
        if (m_size != other.m_size)
            return false;
        for (int i = 0; i < m_size; ++i)
            if (!(m_data[i] == other.m_data[i]))
                return false;
        return true;
    }
    bool operator!=(const WYNArrayBase& other) const { return !(*this == other); }

protected:
    void Swap(WYNArrayBase& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_max, other.m_max);
        std::swap(m_growBy, other.m_growBy);
    }

    T* m_data = nullptr;
    int m_size = 0;
    int m_max = 0;
    int m_growBy = 0;

private:
    int GrowthStep() const
    {
        if (m_growBy != 0)
            return m_growBy;
        int step = m_size / 8;
        return step < 4 ? 4 : (step > 1024 ? 1024 : step);
    }

    static T* Allocate(int n) { return static_cast<T*>(::operator new(size_t(n) * sizeof(T))); }
    static void Free(T* block) { ::operator delete(static_cast<void*>(block)); }

    static void Relocate(T* to, T* from, int n)
    {
        static_assert(WYNRelocatable<T>::value,
                      "WYNArray moves elements as bytes: declare the type WYN_DECLARE_RELOCATABLE "
                      "only if it holds no pointer into itself");
        if (n > 0)
            std::memmove(static_cast<void*>(to), static_cast<const void*>(from), size_t(n) * sizeof(T));
    }
};
