// Number formatting for the engine's fixed English texts.
#pragma once

#include <string>

namespace halvora {

// Shortest decimal form that reads back to the same double: 32, 32.5, 1.4.
std::string formatNumber(double value);

// Fixed number of decimals, exact halves rounded up in magnitude: 1.68, 0.10.
std::string formatFixed(double value, int decimals);

}  // namespace halvora
