// A value carried across when the diver flips a field's unit button.
#pragma once

#include <optional>
#include <string_view>

namespace halvora {

// `value` in unit `from` expressed in unit `to`, rounded half up to `decimals`
// (0-6). Units of one kind: "meters"/"feet", "bar"/"psi", "liters"/"cuft",
// "mpm"/"fpm". Empty when the units are unknown or of different kinds, or the
// value is not finite.
std::optional<double> convertFieldValue(double value, std::string_view from, std::string_view to, int decimals);

}  // namespace halvora
