#pragma once

#include <chrono>
#include <string>

// The display an Xvfb started with "-displayfd <fd>" took, as ":N", read from the pipe's reading
// end; empty when nothing came within the limit.
std::string readDisplayName(int fd, std::chrono::seconds limit);
