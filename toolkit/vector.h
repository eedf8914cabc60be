#pragma once

#include <Eigen/Core>

namespace panelkit {

// Integer pixel points and sizes, y down; float pairs for wheel amounts.
using Vector2i = Eigen::Vector2i;
using Vector2f = Eigen::Vector2f;

}  // namespace panelkit
