#include "halvora/unit_switch.hpp"

#include <cmath>

#include "halvora/gas_reserve.hpp"
#include "halvora/physics.hpp"
#include "halvora/rounding.hpp"

namespace halvora {
namespace {

// A field unit: its kind and how it relates to the metric unit of that kind.
struct FieldUnit {
  int kind = -1;          // 0 depth, 1 pressure, 2 volume, 3 speed
  double scale = 1;
  bool scaleToMetric = true;  // metric = value * scale; otherwise value / scale
};

FieldUnit fieldUnit(std::string_view unit) {
  using namespace constants;
  if (unit == "meters") return {0, 1, true};
  if (unit == "feet") return {0, kFeetPerMetre, false};
  if (unit == "bar") return {1, 1, true};
  if (unit == "psi") return {1, kPsiPerBar, false};
  if (unit == "liters") return {2, 1, true};
  if (unit == "cuft") return {2, kLitresPerCubicFoot, true};
  if (unit == "mpm") return {3, 1, true};
  if (unit == "fpm") return {3, kFeetPerMetre, false};
  return {};
}

}  // namespace

std::optional<double> convertFieldValue(double value, std::string_view from, std::string_view to, int decimals) {
  const FieldUnit source = fieldUnit(from);
  const FieldUnit target = fieldUnit(to);
  if (source.kind < 0 || source.kind != target.kind || !std::isfinite(value)) return std::nullopt;
  if (decimals < 0) decimals = 0;
  if (decimals > 6) decimals = 6;
  const double metric = source.scaleToMetric ? value * source.scale : value / source.scale;
  const double converted = target.scaleToMetric ? metric / target.scale : metric * target.scale;
  const double factor = std::pow(10.0, decimals);
  return roundHalfUp(converted * factor) / factor;
}

}  // namespace halvora
