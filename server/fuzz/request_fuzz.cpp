// What a caller controls in a request, after the HTTP library: the target
// (path and query), multipart bodies, Range headers, JSON bodies and the
// text checks. The first byte picks the part, the rest is its input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "http/parse.hpp"
#include "service/validate.hpp"

namespace {

using namespace halvora;

void target(std::string_view in) {
  auto t = http::parse_target(in);
  if (t && t->params.size() > http::kMaxQueryParams) std::abort();
}

// First line: the Content-Type header; the rest: the body.
void multipart(std::string_view in) {
  const auto eol = in.find('\n');
  const std::string_view type = in.substr(0, eol);
  const std::string_view body = eol == std::string_view::npos ? std::string_view{} : in.substr(eol + 1);
  auto parts = http::parse_multipart(body, type);
  if (!parts) return;
  if (parts->size() > http::kMaxFormParts) std::abort();
  std::size_t total = 0;
  for (const auto& p : *parts) total += p.content.size();
  if (total > body.size()) std::abort();
}

// First two bytes: the file size; the rest: the header.
void range(std::string_view in) {
  if (in.size() < 2) return;
  const std::uint64_t size = static_cast<unsigned char>(in[0]) * 256u + static_cast<unsigned char>(in[1]);
  const auto r = http::choose_range(in.substr(2), size);
  if (r.kind == http::RangeChoice::partial && (r.first > r.last || r.last >= size)) std::abort();
}

void json_body(std::string_view in) {
  try {
    const service::Json body = service::parse_object(std::string(in));
    for (auto variant : {service::PlanVariant::saved, service::PlanVariant::shared}) {
      try {
        (void)service::clean_stored_plan(body, variant).dump();
      } catch (const service::ApiError&) {
      }
    }
    try {
      (void)service::merge_diver_profile(service::default_diver_profile(), body).dump();
    } catch (const service::ApiError&) {
    }
  } catch (const service::ApiError&) {
  }
}

// The text check agrees with the JSON writer, which refuses what is not
// UTF-8: text the service accepts can always be sent back.
void text(std::string_view in) {
  const std::string s(in);
  bool writable = true;
  try {
    (void)service::Json(s).dump();
  } catch (const nlohmann::json::exception&) {
    writable = false;
  }
  if (service::valid_utf8(s) != writable) std::abort();
  if (service::valid_text(s) && s.find('\0') != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 5) {
    case 0: target(in); break;
    case 1: multipart(in); break;
    case 2: range(in); break;
    case 3: json_body(in); break;
    default: text(in); break;
  }
  return 0;
}
