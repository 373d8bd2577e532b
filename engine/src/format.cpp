#include "halvora/format.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace halvora {

std::string formatNumber(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";
  char buffer[64];
  // The fewest significant digits that read back to the same double.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    if (std::strtod(buffer, nullptr) == value) break;
  }
  std::string text(buffer);
  if (text.find('e') == std::string::npos) return text;
  // Plain notation for the rare very large or small figure.
  std::snprintf(buffer, sizeof buffer, "%.17f", value);
  text = buffer;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string formatFixed(double value, int decimals) {
  if (!std::isfinite(value)) return formatNumber(value);
  if (decimals < 0) decimals = 0;
  if (decimals > 20) decimals = 20;
  // Write the exact binary value with many more digits, then round the decimal
  // digits half up in magnitude, so an exact half such as 1.125 gives 1.13.
  char exact[512];
  std::snprintf(exact, sizeof exact, "%.*f", decimals + 40, std::fabs(value));
  // Digits without the point; `wholeDigits` of them before it.
  std::vector<char> digits;
  std::size_t wholeDigits = 0;
  bool afterPoint = false;
  int kept = 0;
  char next = '0';
  for (const char* c = exact; *c != '\0'; ++c) {
    if (*c == '.') {
      afterPoint = true;
      continue;
    }
    if (!afterPoint) {
      digits.push_back(*c);
      ++wholeDigits;
    } else if (kept < decimals) {
      digits.push_back(*c);
      ++kept;
    } else {
      next = *c;
      break;
    }
  }
  if (next >= '5') {
    std::size_t i = digits.size();
    bool carry = true;
    while (carry && i > 0) {
      --i;
      if (digits[i] == '9') {
        digits[i] = '0';
      } else {
        ++digits[i];
        carry = false;
      }
    }
    if (carry) {
      digits.insert(digits.begin(), '1');
      ++wholeDigits;
    }
  }
  bool allZero = true;
  for (char d : digits) allZero = allZero && d == '0';
  std::string text;
  text.reserve(digits.size() + 2);
  if (value < 0 && !allZero) text.push_back('-');
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i == wholeDigits) text.push_back('.');
    text.push_back(digits[i]);
  }
  return text;
}

}  // namespace halvora
