#pragma once

#include <cstddef>

namespace NMapTools {

// A writable byte buffer for whole document texts. Large ones are mapped with transparent huge
// pages where the system offers them, since first touching many small pages costs more than
// formatting or parsing the text.
class textBuffer {
public:
    textBuffer() = default;
    explicit textBuffer(size_t size);
    ~textBuffer();
    textBuffer(textBuffer&& other) noexcept;
    textBuffer& operator=(textBuffer&& other) noexcept;
    textBuffer(const textBuffer&) = delete;
    textBuffer& operator=(const textBuffer&) = delete;

    char* data() const { return data_; }
    size_t size() const { return size_; }
    // False when the memory could not be had.
    explicit operator bool() const { return data_ != nullptr; }

private:
    void release();

    char* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
};

}  // namespace NMapTools
