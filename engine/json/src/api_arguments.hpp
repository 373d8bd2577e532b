// Reading the arguments of the JSON entry points (api.cpp and the *_api.cpp
// files): one set of helpers, so every entry point names a missing or wrongly
// typed argument the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "halvora/api.hpp"
#include "halvora/json.hpp"

namespace halvora::api {

using ArgumentError = std::optional<JsonError>;

inline ApiOutcome fail(JsonError error) { return {Json(), std::move(error)}; }
inline ApiOutcome ok(Json value) { return {std::move(value), std::nullopt}; }
// A plan result, written straight from the record by the caller (large plans
// skip the document): as text, or with its profile points packed.
template <class Result>
ApiOutcome written(Result result) {
  return {Json(), std::nullopt, std::move(result)};
}

// Returns the failure of a reading step from the handler.
#define HALVORA_TRY(expr) \
  if (auto error_ = (expr)) return ::halvora::api::fail(*error_)

// Whether `key` is present and not null.
inline bool given(const Json& a, std::string_view key) {
  const auto it = a.find(std::string(key));
  return it != a.end() && !it->is_null();
}

inline JsonError missing(const char* key) { return JsonError{std::string("Argument ") + key + " is required", key}; }

// A number the operation cannot do without.
inline ArgumentError required(const Json& a, const char* key, double& out) {
  if (!given(a, key)) return missing(key);
  return readField(a, "", key, out);
}

// A record (GasMix, TissueState, ...) the operation cannot do without.
template <class T>
ArgumentError requiredRecord(const Json& a, const char* key, T& out) {
  if (!given(a, key)) return missing(key);
  return fromJson(a[key], key, out);
}

// A record with defaults: missing or null keeps `out` as it is.
template <class T>
ArgumentError optionalRecord(const Json& a, const char* key, T& out) {
  return given(a, key) ? fromJson(a[key], key, out) : std::nullopt;
}

// A number that may be left open: missing or null gives none. `path` names
// the enclosing record in an error ("" for the arguments themselves).
inline ArgumentError readOpenNumber(const Json& j, std::string_view path, std::string_view key,
                                    std::optional<double>& out) {
  if (!given(j, key)) {
    out.reset();
    return std::nullopt;
  }
  double value = 0;
  if (auto error = readField(j, path, key, value)) return error;
  out = value;
  return std::nullopt;
}

}  // namespace halvora::api
