#pragma once

#include <string>

// The whole text of an embedded shader resource (type 10000); empty for an unknown id.
std::string loadTextResource(int id);
