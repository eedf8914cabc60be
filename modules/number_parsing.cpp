#include "modules/number_parsing.h"

#include <locale.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Typed numbers always use a point, whatever locale the program runs in.
locale_t cLocale() {
    static locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

float parseSaturatedFloat(const std::string& text) {
    // strtod reads the same prefix as atof and returns +-HUGE_VAL past the double range.
    double value = strtod_l(text.c_str(), nullptr, cLocale());
    if (std::isnan(value)) return 0.0f;
    const double largest = std::numeric_limits<float>::max();
    if (value > largest) return std::numeric_limits<float>::max();
    if (value < -largest) return -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

int parseSaturatedInt(const std::string& text) {
    // strtoll reads the same prefix as atoi and saturates past the long long range.
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int truncSaturated(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483520.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}
