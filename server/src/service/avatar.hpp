// Profile pictures: decoded from PNG, JPEG or WebP, cut to the caller's
// square (or the largest centred square) and stored as three JPEG sizes.
#pragma once

#include <optional>
#include <string>

#include "store/store.hpp"

namespace halvora::service {

struct Crop {
  long long x = 0, y = 0, width = 0, height = 0;
};

inline constexpr std::size_t kMaxAvatarBytes = 6 * 1024 * 1024;

void init_images(const char* argv0);

// Throws ApiError 422 "invalid_avatar" for anything that is not a picture
// of an accepted type, and "invalid_crop" for a rectangle outside it.
store::AvatarImages make_avatar(const std::string& bytes, const std::optional<Crop>& crop);

}  // namespace halvora::service
