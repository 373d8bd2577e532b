#include "service/avatar.hpp"

#include <vips/vips.h>

#include <algorithm>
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

Image step(VipsImage* out, int rc) {
  if (rc != 0) bad("invalid_avatar");
  return Image(out);
}

std::string jpeg(VipsImage* square, int size) {
  VipsImage* out = nullptr;
  Image thumb = step(out, vips_thumbnail_image(square, &out, size, "height", size, "size", VIPS_SIZE_BOTH, nullptr));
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

store::AvatarImages make_avatar(const std::string& bytes, const std::optional<Crop>& crop) {
  start_images();
  if (bytes.empty()) bad("invalid_avatar");
  const char* loader = vips_foreign_find_load_buffer(bytes.data(), bytes.size());
  if (!loader) bad("invalid_avatar");
  std::string name = lower(loader);
  if (name.find("png") == std::string::npos && name.find("jpeg") == std::string::npos &&
      name.find("webp") == std::string::npos)
    bad("invalid_avatar");

  VipsImage* out = vips_image_new_from_buffer(bytes.data(), bytes.size(), "", "fail", TRUE, nullptr);
  if (!out) bad("invalid_avatar");
  Image src(out);
  if (static_cast<long long>(src->Xsize) * src->Ysize > kMaxPixels) bad("invalid_avatar");

  // Browsers show pictures upright by their EXIF orientation; the crop
  // rectangle was chosen on that view.
  Image upright = step(out, vips_autorot(src.get(), &out, nullptr));
  Image rgb = step(out, vips_colourspace(upright.get(), &out, VIPS_INTERPRETATION_sRGB, nullptr));
  Image flat;
  if (vips_image_hasalpha(rgb.get())) {
    VipsArrayDouble* white = vips_array_double_newv(3, 255.0, 255.0, 255.0);
    int rc = vips_flatten(rgb.get(), &out, "background", white, nullptr);
    vips_area_unref(VIPS_AREA(white));
    flat = step(out, rc);
  } else {
    flat = std::move(rgb);
  }

  const long long w = flat->Xsize, h = flat->Ysize;
  long long x = 0, y = 0, side = std::min(w, h);
  if (crop) {
    if (crop->x < 0 || crop->y < 0 || crop->width <= 0 || crop->height <= 0 || crop->x + crop->width > w ||
        crop->y + crop->height > h)
      bad("invalid_crop");
    // A rectangle that is not square keeps its centre and its shorter side.
    side = std::min(crop->width, crop->height);
    x = crop->x + (crop->width - side) / 2;
    y = crop->y + (crop->height - side) / 2;
  } else {
    x = (w - side) / 2;
    y = (h - side) / 2;
  }
  Image square = step(out, vips_extract_area(flat.get(), &out, static_cast<int>(x), static_cast<int>(y),
                                             static_cast<int>(side), static_cast<int>(side), nullptr));
  store::AvatarImages images;
  images.small = jpeg(square.get(), 64);
  images.medium = jpeg(square.get(), 128);
  images.large = jpeg(square.get(), 256);
  return images;
}

}  // namespace halvora::service
