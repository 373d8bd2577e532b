// Shared pieces of the service layer: the error that becomes an answer,
// time, randomness and hashing.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace halvora::service {

using Json = nlohmann::ordered_json;

// A failure answered to the caller as {"detail": code} with `status`.
class ApiError : public std::runtime_error {
public:
  ApiError(int status, std::string detail)
      : std::runtime_error(detail), status_(status), detail_(std::move(detail)) {}
  int status() const { return status_; }
  const std::string& detail() const { return detail_; }
  // Seconds to wait, sent as Retry-After with 429 answers.
  std::int64_t retry_after = 0;

private:
  int status_;
  std::string detail_;
};

// 404 "<what>_not_found".
[[noreturn]] inline void not_found(const char* what) { throw ApiError(404, std::string(what) + "_not_found"); }

std::int64_t now_seconds();
std::string iso8601(std::int64_t epoch_seconds);
// The UTC time of `epoch_seconds` written with strftime's `format`.
std::string utc_time(std::int64_t epoch_seconds, const char* format);

// URL-safe base64 without padding of `bytes` random bytes from libsodium.
std::string random_token(std::size_t bytes = 32);
// Uniform six-digit code, leading zeros kept.
std::string random_code();
std::string sha256_hex(const std::string& text);
// Keyed BLAKE2b of `text`, hex; `key_hex` is a random salt.
std::string keyed_hash_hex(const std::string& text, const std::string& key_hex);
std::string to_hex(const std::string& bytes);
bool constant_time_equal(const std::string& a, const std::string& b);
std::string base64_encode(const std::string& bytes);
std::string base64_decode(const std::string& text);

// Argon2id through libsodium.
std::string hash_password(const std::string& password);
bool verify_password(const std::string& hash, const std::string& password);
// Spends the time of one verification so unknown accounts answer as slowly
// as known ones.
void burn_password_check(const std::string& password);

std::string trim(const std::string& text);
std::string lower(const std::string& text);
// Number of Unicode code points of UTF-8 text.
std::size_t utf8_length(const std::string& text);
// Well-formed UTF-8 (RFC 3629): no overlong forms, no UTF-16 surrogates,
// nothing above U+10FFFF.
bool valid_utf8(const std::string& text);
// Text that can be stored and sent back: well-formed UTF-8 without NUL
// (which PostgreSQL cannot hold and C strings cut).
bool valid_text(const std::string& text);
// Valid text a person would type as a name: no control characters (C0,
// DEL, C1), no line or paragraph separators and no marks or overrides of
// writing direction, which could break a line of a mail or show it in
// another order.
bool plain_text(const std::string& text);

}  // namespace halvora::service
