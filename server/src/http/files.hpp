// The built interface served as files: only regular files below the
// folder, typed by extension, with single byte ranges.
#pragma once

#include <filesystem>
#include <optional>

#include "http/message.hpp"

namespace halvora::http {

class StaticFiles {
public:
  explicit StaticFiles(const std::filesystem::path& root);
  bool found() const { return !root_.empty(); }
  // The file at the decoded `req.path`; nullopt when there is none (or the
  // path leaves the folder, names a folder or holds a control character).
  std::optional<Response> file(const Request& req) const;
  // The entry document, for every path the interface routes itself.
  Response entry() const;

private:
  std::filesystem::path root_;
};

// Media type of a file name by its extension.
std::string media_type(const std::filesystem::path& name);

}  // namespace halvora::http
