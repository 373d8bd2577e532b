#include "service/avatar.hpp"

#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "service/common.hpp"

namespace halvora::service {
namespace {

// Pictures larger than this are refused before any pixel is decoded.
constexpr long long kMaxPixels = 40'000'000;

struct Unref {
  void operator()(VipsImage* im) const {
    if (im) g_object_unref(im);
  }
};
using Image = std::unique_ptr<VipsImage, Unref>;

[[noreturn]] void bad(const char* detail) {
  vips_error_clear();
  throw ApiError(422, detail);
}

// Runs one image operation, `operation(&out)`, and owns its output. The output
// is read only after the operation has returned: as two arguments of one call,
// `out` and the operation writing it would be evaluated in either order.
template <class Operation>
Image made(Operation&& operation) {
  VipsImage* out = nullptr;
  if (operation(&out) != 0) {
    if (out) g_object_unref(out);
    bad("invalid_avatar");
  }
  return Image(out);
}

std::string jpeg(VipsImage* square, int size) {
  Image thumb = made([&](VipsImage** out) {
    return vips_thumbnail_image(square, out, size, "height", size, "size", VIPS_SIZE_BOTH, nullptr);
  });
  void* buf = nullptr;
  size_t len = 0;
  if (vips_jpegsave_buffer(thumb.get(), &buf, &len, "Q", 90, "strip", TRUE, nullptr) != 0) bad("invalid_avatar");
  std::string bytes(static_cast<const char*>(buf), len);
  g_free(buf);
  return base64_encode(bytes);
}

}  // namespace

namespace {
std::once_flag images_started;
std::string program_name = "halvora-server";

// The image library starts on the first picture, which keeps the service's
// start-up fast.
void start_images() {
  std::call_once(images_started, [] {
    if (VIPS_INIT(program_name.c_str()) != 0) throw std::runtime_error("cannot start the image library");
    vips_concurrency_set(1);
    vips_cache_set_max(0);
  });
}
}  // namespace

void init_images(const char* argv0) { program_name = argv0; }

namespace {
// Decoding works on a copy shrunk while loading (JPEG and WebP decode at a
// fraction of their size; PNG streams line by line), so the memory of a
// picture follows these bounds rather than its pixel count: a 6000 x 6000
// WebP of 64 KB would otherwise decode to 144 MB before any cropping.
// The crop square needs at most twice the largest stored size (256 px)...
constexpr double kWorkingSide = 512;
// ...and the whole decoded picture at most this many pixels (16 MB RGBA).
constexpr double kMaxDecodedPixels = 4'000'000;

struct Square {
  long long x, y, side;
};

// The caller's rectangle (or the largest centred square) on the upright
// picture of `w` x `h` pixels.
Square square_of(long long w, long long h, const std::optional<Crop>& crop) {
  if (!crop) {
    const long long side = std::min(w, h);
    return {(w - side) / 2, (h - side) / 2, side};
  }
  if (crop->x < 0 || crop->y < 0 || crop->width <= 0 || crop->height <= 0 || crop->x + crop->width > w ||
      crop->y + crop->height > h)
    bad("invalid_crop");
  // A rectangle that is not square keeps its centre and its shorter side.
  const long long side = std::min(crop->width, crop->height);
  return {crop->x + (crop->width - side) / 2, crop->y + (crop->height - side) / 2, side};
}
}  // namespace

store::AvatarImages make_avatar(const std::string& bytes, const std::optional<Crop>& crop) {
  start_images();
  if (bytes.empty()) bad("invalid_avatar");
  const char* loader = vips_foreign_find_load_buffer(bytes.data(), bytes.size());
  if (!loader) bad("invalid_avatar");
  std::string name = lower(loader);
  if (name.find("png") == std::string::npos && name.find("jpeg") == std::string::npos &&
      name.find("webp") == std::string::npos)
    bad("invalid_avatar");

  // The header alone: size and orientation, no pixels yet.
  Image header(vips_image_new_from_buffer(bytes.data(), bytes.size(), "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
  if (!header) bad("invalid_avatar");
  if (static_cast<long long>(header->Xsize) * header->Ysize > kMaxPixels) bad("invalid_avatar");
  // Browsers show pictures upright by their EXIF orientation; the crop
  // rectangle was chosen on that view.
  const bool swap = vips_image_get_orientation_swap(header.get());
  const long long w = swap ? header->Ysize : header->Xsize;
  const long long h = swap ? header->Xsize : header->Ysize;
  header.reset();
  const Square want = square_of(w, h, crop);

  const double scale = std::min({1.0, kWorkingSide / static_cast<double>(want.side),
                                 std::sqrt(kMaxDecodedPixels / (static_cast<double>(w) * static_cast<double>(h)))});
  const int box_w = std::max(1, static_cast<int>(std::ceil(static_cast<double>(w) * scale)));
  const int box_h = std::max(1, static_cast<int>(std::ceil(static_cast<double>(h) * scale)));
  Image small = made([&](VipsImage** out) {
    return vips_thumbnail_buffer(const_cast<char*>(bytes.data()), bytes.size(), out, box_w, "height", box_h, "size",
                                 VIPS_SIZE_DOWN, "option_string", "fail=true", nullptr);
  });
  Image rgb = made([&](VipsImage** out) { return vips_colourspace(small.get(), out, VIPS_INTERPRETATION_sRGB, nullptr); });
  Image flat;
  if (vips_image_hasalpha(rgb.get())) {
    const std::unique_ptr<VipsArea, void (*)(VipsArea*)> white(
        VIPS_AREA(vips_array_double_newv(3, 255.0, 255.0, 255.0)), vips_area_unref);
    flat = made([&](VipsImage** out) { return vips_flatten(rgb.get(), out, "background", white.get(), nullptr); });
  } else {
    flat = std::move(rgb);
  }

  // The square in the shrunk picture's pixels.
  const double fx = static_cast<double>(flat->Xsize) / static_cast<double>(w);
  const double fy = static_cast<double>(flat->Ysize) / static_cast<double>(h);
  const long long limit_side = std::min<long long>(flat->Xsize, flat->Ysize);
  long long side = std::clamp<long long>(std::llround(static_cast<double>(want.side) * std::min(fx, fy)), 1, limit_side);
  long long x = std::clamp<long long>(std::llround(static_cast<double>(want.x) * fx), 0, flat->Xsize - side);
  long long y = std::clamp<long long>(std::llround(static_cast<double>(want.y) * fy), 0, flat->Ysize - side);
  Image cut = made([&](VipsImage** out) {
    return vips_extract_area(flat.get(), out, static_cast<int>(x), static_cast<int>(y), static_cast<int>(side),
                             static_cast<int>(side), nullptr);
  });
  // The picture was read once, in order; the three sizes are made from a
  // copy of the square (at most 512 x 512) in memory.
  Image square(vips_image_copy_memory(cut.get()));
  if (!square) bad("invalid_avatar");
  store::AvatarImages images;
  images.small = jpeg(square.get(), 64);
  images.medium = jpeg(square.get(), 128);
  images.large = jpeg(square.get(), 256);
  return images;
}

}  // namespace halvora::service
