/*
 * Turns RGBA frames into GIF image blocks. gifWriteFrame first zeroes fully transparent pixels. It
 * then quantises the frame into a palette placed behind the transparent index 0 and maps each
 * pixel to its index. gifWriteLzwImage writes the graphic control extension, image descriptor and
 * local table, then LZW-codes the indices through gifWriteBits into length-prefixed sub-blocks.
 * gifWriteHeader goes once before any frame, and the writer's quantiser is made on the first frame
 * and reused.
 */
#include "recording/gif_writer.h"

#include <cstring>

namespace {

void putByte(std::FILE* file, int value) {
    std::fputc(value & 0xFF, file);
}

// Two bytes, low byte first, as GIF stores every size and delay field; 300 becomes 0x2C, 0x01.
void putShort(std::FILE* file, int value) {
    putByte(file, value);
    putByte(file, value >> 8);
}

// Writes the remaining bits and the last sub-block.
void flushBits(std::FILE* file, gifBitState& state) {
    // A partly filled byte is kept with zero high bits, so the last code is not cut off.
    if (state.bitCount > 0) {
        state.chunk[state.chunkSize++] = state.byte;
        state.byte = 0;
        state.bitCount = 0;
    }
    // The caller still writes the zero-length terminator sub-block after this.
    if (state.chunkSize > 0) {
        putByte(file, state.chunkSize);
        std::fwrite(state.chunk, 1, static_cast<size_t>(state.chunkSize), file);
        state.chunkSize = 0;
    }
}

// LZW string table: 4096 codes of 256 child codes each. Only the entries set since the last
// reset are cleared at a reset.
class LzwTable {
public:
    // About a million two-byte entries, made once per image; the reset then clears only the slots
    // used.
    LzwTable() : children(4096 * 256, 0) { used.reserve(4096); }
    // A child of 0 means no entry: new codes start above the end code (258 for 8-bit indices), so
    // 0 never names a string.
    std::uint16_t child(int code, int value) const { return children[code * 256 + value]; }
    void setChild(int code, int value, int child) {
        const int slot = code * 256 + value;
        children[slot] = static_cast<std::uint16_t>(child);
        used.push_back(slot);
    }
    void reset() {
        for (int slot : used) children[slot] = 0;
        used.clear();
    }

private:
    std::vector<std::uint16_t> children;
    std::vector<int> used;
};

}  // namespace

void gifWriteBits(std::FILE* file, gifBitState& state, std::uint32_t code, int bitCount) {
    for (int i = 0; i < bitCount; ++i) {
        // Bits fill each byte from its low end: clear 256 then end 257 at 9 bits give bytes 0x00,
        // 0x03 and a partial 0x02.
        state.byte |= static_cast<unsigned char>((code & 1u) << state.bitCount);
        code >>= 1;
        if (++state.bitCount == 8) {
            state.chunk[state.chunkSize++] = state.byte;
            state.byte = 0;
            state.bitCount = 0;
            // A full block goes out at once; 255 is the most one length byte can declare.
            if (state.chunkSize == 255) {
                putByte(file, 255);
                std::fwrite(state.chunk, 1, 255, file);
                state.chunkSize = 0;
            }
        }
    }
}

void gifWriteHeader(std::FILE* file, int width, int height) {
    std::fputs("GIF89a", file);
    putShort(file, width);
    putShort(file, height);
    // 0xF0 sets the global table flag, eight-bit colour resolution and a size field of 0, meaning
    // 2 entries; the six zero bytes after background index and aspect are those two black entries.
    putByte(file, 0xF0);
    putByte(file, 0);
    putByte(file, 0);
    for (int i = 0; i < 6; ++i) putByte(file, 0);
    putByte(file, 0x21);
    putByte(file, 0xFF);
    putByte(file, 11);
    std::fputs("NETSCAPE2.0", file);
    // Sub-block of 3 bytes: id 1 and a loop count of 0, which viewers read as endless; the final 0
    // ends the extension.
    putByte(file, 3);
    putByte(file, 1);
    putShort(file, 0);
    putByte(file, 0);
}

void gifWriteLzwImage(std::FILE* file, const unsigned char* frame, int width, int height,
                      const gifPalette& palette) {
    putByte(file, 0x21);
    putByte(file, 0xF9);
    putByte(file, 4);
    // 0x0D is disposal method 3 (restore to previous) plus the transparency flag; the delay of 2
    // is in hundredths of a second, and index 0 is transparent.
    putByte(file, 0x0D);
    putShort(file, 2);
    putByte(file, 0);
    putByte(file, 0);

    putByte(file, 0x2C);
    putShort(file, 0);
    putShort(file, 0);
    putShort(file, width);
    putShort(file, height);
    // 0x87 marks a non-interlaced local table of 2^(7+1) = 256 entries; index 0 is written black
    // here and 1..255 come from the palette.
    putByte(file, 0x87);
    putByte(file, 0);
    putByte(file, 0);
    putByte(file, 0);
    for (int i = 1; i < 256; ++i) {
        putByte(file, palette.red[i]);
        putByte(file, palette.green[i]);
        putByte(file, palette.blue[i]);
    }
    // At the default depth of 8 the clear code is 256, the end code 257, new strings start at 258
    // and codes start 9 bits wide.
    const int minimumCodeSize = palette.bitDepth;
    putByte(file, minimumCodeSize);

    const int clearCode = 1 << minimumCodeSize;
    const int endCode = clearCode + 1;
    LzwTable table;
    gifBitState state;
    int codeSize = minimumCodeSize + 1;
    int highestCode = endCode;
    int current = -1;
    gifWriteBits(file, state, clearCode, codeSize);

    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
        const int value = frame[i * 4 + 3];
        if (current < 0) {
            current = value;
            continue;
        }
        // current grows to the longest known string; when value cannot extend it, current's code
        // is emitted and the string plus value gets the next code.
        const int child = table.child(current, value);
        if (child != 0) {
            current = child;
            continue;
        }
        gifWriteBits(file, state, static_cast<std::uint32_t>(current), codeSize);
        ++highestCode;
        table.setChild(current, value, highestCode);
        // The width grows once the newest code no longer fits: code 512 moves codes from 9 to 10
        // bits, 2048 to 12.
        if (highestCode >= (1 << codeSize)) ++codeSize;
        // At 4095 the 12-bit table is full; a clear code at the current width restarts both sides
        // at 9 bits with codes from 258.
        if (highestCode == 4095) {
            gifWriteBits(file, state, clearCode, codeSize);
            table.reset();
            codeSize = minimumCodeSize + 1;
            highestCode = endCode;
        }
        current = value;
    }
    if (current >= 0) {
        gifWriteBits(file, state, static_cast<std::uint32_t>(current), codeSize);
        // Reading that code adds a string on the decoder's side, which may widen its codes
        // before the clear code arrives.
        if (highestCode + 1 >= (1 << codeSize) && codeSize < 12) ++codeSize;
    }
    // Clearing first lets the end code go at the reset width of minimumCodeSize + 1 bits.
    gifWriteBits(file, state, clearCode, codeSize);
    gifWriteBits(file, state, endCode, minimumCodeSize + 1);
    flushBits(file, state);
    putByte(file, 0);
}

bool gifWriteFrame(gifWriter& writer, const unsigned char* pixels, int width, int height) {
    if (!writer.file) return false;
    const size_t count = static_cast<size_t>(width) * height;
    // The caller's pixels stay untouched; only the copy is changed and quantised.
    std::vector<unsigned char> copy(pixels, pixels + count * 4);
    for (size_t i = 0; i < count; ++i)
        if (copy[i * 4 + 3] == 0) std::memset(&copy[i * 4], 0, 4);

    if (!writer.quantiser) writer.quantiser = std::make_unique<ColorQuant::WuColorQuant>();
    const ColorQuant::QuantResult* quant = writer.quantiser->quantize(copy.data(), copy.size());
    const int colours = quant->colorCount();

    gifPalette palette;
    for (int index = 1; index < 256; ++index) {
        // Index n holds quantised colour n - 1; indices past the colour count repeat colour 0,
        // e.g. 10 colours fill 1..10 and 11..255 copy colour 0.
        const int entry = index - 1 < colours ? index - 1 : 0;
        const unsigned char* colour = &quant->palette[static_cast<size_t>(entry) * 4];
        // Quantised entries are four bytes each, read as blue, green, red.
        palette.red[index] = colour[2];
        palette.green[index] = colour[1];
        palette.blue[index] = colour[0];
    }

    const unsigned char* cells = writer.quantiser->cellTable();
    writer.frame.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* pixel = &copy[i * 4];
        // Transparent pixels take index 0; the others take their colour cell's entry shifted one
        // past it.
        const int index =
            pixel[3] == 0
                ? 0
                : 1 + cells[ColorQuant::WuColorQuant::cellIndex(pixel[0], pixel[1], pixel[2])];
        // Each pixel keeps the colour its index shows, but gifWriteLzwImage reads only the index.
        unsigned char* out = &writer.frame[i * 4];
        out[0] = palette.red[index];
        out[1] = palette.green[index];
        out[2] = palette.blue[index];
        out[3] = static_cast<unsigned char>(index);
    }
    gifWriteLzwImage(writer.file.get(), writer.frame.data(), width, height, palette);
    return true;
}
