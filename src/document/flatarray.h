// A growable array of plain values kept in one block. Large blocks are
// mapped pages that grow by remapping instead of copying, so a growing array
// never needs its old and new copies at once: that keeps the peak memory of
// loading a large file close to what the document finally holds, and saves
// the copying time.
#pragma once

#include "document/pageblock.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class FlatArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  FlatArray() = default;
  FlatArray(const FlatArray&) = delete;
  FlatArray& operator=(const FlatArray&) = delete;
  FlatArray(FlatArray&& o) noexcept { swap(o); }
  FlatArray& operator=(FlatArray&& o) noexcept {
    FlatArray(std::move(o)).swap(*this);
    return *this;
  }
  ~FlatArray() { FreeBlock(data_, capacity_ * sizeof(T)); }

  void swap(FlatArray& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
    std::swap(capacity_, o.capacity_);
  }

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& back() { return data_[size_ - 1]; }

  void push_back(const T& value) {
    if (size_ == capacity_) grow(size_ + 1);
    data_[size_++] = value;
  }
  // New elements are left uninitialised. prefault: they will all be written
  // at once, so their memory is best committed in one go.
  void resize_uninitialized(size_t n, bool prefault = false) {
    if (n > capacity_) reallocate(n, prefault);
    size_ = n;
  }
  void reserve(size_t n) {
    if (n > capacity_) reallocate(n);
  }
  // Room for n elements, taken from the system only as they are written;
  // the array is empty before and after.
  void reserve_unbacked(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    clear();
    data_ = static_cast<T*>(ReserveBlock(n * sizeof(T)));
    capacity_ = n;
  }
  void clear() {
    FreeBlock(data_, capacity_ * sizeof(T));
    data_ = nullptr;
    size_ = capacity_ = 0;
  }
  // Gives back unused capacity.
  void shrink_to_fit() {
    if (size_ == 0) {
      clear();
    } else if (capacity_ > size_) {
      reallocate(size_);
    }
  }

 private:
  void grow(size_t need) {
    size_t n = capacity_ < 16 ? 16 : capacity_ + capacity_ / 2;
    reallocate(n < need ? need : n);
  }
  void reallocate(size_t n, bool prefault = false) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    data_ = static_cast<T*>(ResizeBlock(data_, capacity_ * sizeof(T), n * sizeof(T), prefault));
    capacity_ = n;
  }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};
