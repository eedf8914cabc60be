#pragma once

#include <string>

// atof and atoi of a typed number, saturating where the value does not fit (NaN gives 0).
float parseSaturatedFloat(const std::string& text);
int parseSaturatedInt(const std::string& text);
// The integer part of a float, saturated to the int range (NaN gives 0).
int truncSaturated(float value);
