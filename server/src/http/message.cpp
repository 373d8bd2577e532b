#include "http/message.hpp"

#include <algorithm>

namespace halvora::http {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Request::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (same_name(k, name)) return v;
  return {};
}

std::string Request::param(const std::string& key) const {
  auto it = params.find(key);
  return it == params.end() ? std::string{} : it->second;
}

bool Request::is_multipart() const {
  const std::string type = header("Content-Type");
  return same_name(std::string_view(type).substr(0, std::min<std::size_t>(type.size(), 19)), "multipart/form-data");
}

std::string Request::file(const std::string& key) const {
  auto it = files.find(key);
  return it == files.end() ? std::string{} : it->second.content;
}

void Response::set_header(const std::string& name, const std::string& value) {
  for (auto& [k, v] : headers)
    if (same_name(k, name)) {
      v = value;
      return;
    }
  headers.emplace_back(name, value);
}

std::string Response::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (same_name(k, name)) return v;
  return {};
}

}  // namespace halvora::http
