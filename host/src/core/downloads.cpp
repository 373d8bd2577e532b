/*
 * Turns a suggested file name into a plain one and finds a free path for it in a folder, asking
 * the caller's exists function instead of the disk.
 */
#include "downloads.hpp"

namespace halvora::host {

std::string safeDownloadName(std::string_view suggested) {
  // Only the last path part counts; either separator may appear.
  const std::size_t slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::string name;
  for (const char c : suggested) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) continue;
    name += c;
  }
  // Leading dots and spaces go together, so " ..plan.pdf" becomes "plan.pdf" and ".." becomes
  // empty.
  const std::size_t first = name.find_first_not_of(". ");
  name = first == std::string::npos ? std::string() : name.substr(first);
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  return name.empty() ? "download" : name;
}

std::string uniqueDownloadPath(const std::string& folder, const std::string& name,
                               const std::function<bool(const std::string&)>& exists) {
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  std::string path = base + name;
  if (!exists(path)) return path;
  const std::size_t dot = name.rfind('.');
  // A dot in first place starts a name, not an extension. Only the last dot splits: "plan.tar.gz"
  // becomes "plan.tar (1).gz".
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : "";
  for (int n = 1;; ++n) {
    path = base + stem + " (" + std::to_string(n) + ")" + extension;
    if (!exists(path)) return path;
  }
}

}  // namespace halvora::host
