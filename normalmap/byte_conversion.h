#pragma once

namespace NMapTools {

// The integer part of v as a byte, saturated the way the vector loops pack it: NaN and values
// outside the int range give 0.
inline unsigned char truncateToByte(float v) {
    if (!(v > -1.0f) || v >= 2147483648.0f) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<unsigned char>(static_cast<int>(v));
}

}  // namespace NMapTools
