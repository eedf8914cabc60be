/*
 * Owns one byte buffer, taken from an anonymous private mapping from 4 MiB up and from the heap
 * below that; mapped_ records which, so release frees it the matching way. Moves hand the memory
 * over and leave the source empty, so only one object ever frees it.
 */
#include "normalmap/text_buffer.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace NMapTools {

namespace {

const size_t kMappedFrom = size_t(4) << 20;

}  // namespace

textBuffer::textBuffer(size_t size) : size_(size) {
    if (size >= kMappedFrom) {
        void* memory =
            mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // A failed mapping falls back to the heap instead of failing.
        if (memory != MAP_FAILED) {
#ifdef MADV_HUGEPAGE
            // The advice's result is ignored; the mapping works either way.
            madvise(memory, size, MADV_HUGEPAGE);
#endif
            data_ = static_cast<char*>(memory);
            mapped_ = true;
            return;
        }
    }
    // A size of 0 still allocates one byte so the buffer tests true; a failed allocation sets
    // size_ to 0.
    data_ = new (std::nothrow) char[size > 0 ? size : 1];
    if (!data_) size_ = 0;
}

textBuffer::~textBuffer() {
    release();
}

textBuffer::textBuffer(textBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

textBuffer& textBuffer::operator=(textBuffer&& other) noexcept {
    if (this != &other) {
        // The old memory is freed before the other's is taken.
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, false);
    }
    return *this;
}

void textBuffer::release() {
    if (!data_) return;
    // munmap needs the mapped length, so size_ is cleared only afterwards.
    if (mapped_)
        munmap(data_, size_);
    else
        delete[] data_;
    data_ = nullptr;
    size_ = 0;
}

}  // namespace NMapTools
