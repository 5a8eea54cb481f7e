// A growable stack of plain records with an inline push: the return-position stack, and the
// compiled calls' frame records and values.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>

namespace ferry {

// A stack of plain records that grows by doubling: pushing is a compare and a store, small
// enough for the compiled statement loop to carry out inline (a vector's push is not always
// inlined there). For trivially copyable records only.
template <typename T>
class RecordStack {
    static_assert(std::is_trivially_copyable_v<T>);
public:
    RecordStack() = default;
    RecordStack(const RecordStack&) = delete;
    RecordStack& operator=(const RecordStack&) = delete;
    ~RecordStack() { std::free(data_); }

    [[gnu::always_inline]] void push_back(const T& v) {
        if (size_ == capacity_) [[unlikely]]
            grow();
        data_[size_++] = v;
    }
    void pop_back() { --size_; }
    const T& back() const { return data_[size_ - 1]; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Drops the records above the first n (n no more than the size).
    [[gnu::always_inline]] void shrinkTo(size_t n) { size_ = n; }

private:
    [[gnu::noinline]] void grow() {
        const size_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
        void* p = std::realloc(data_, capacity * sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        data_ = static_cast<T*>(p);
        capacity_ = capacity;
    }
    T* data_ = nullptr;
    size_t size_ = 0, capacity_ = 0;
};

}  // namespace ferry
