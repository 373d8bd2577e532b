#pragma once
// Where a download of the interface (the plan's PDF) is stored: the file name
// the page suggested, made safe, in the user's download folder, numbered when
// a file of that name is already there.

#include <functional>
#include <string>
#include <string_view>

namespace halvora::host {

// The suggested name as a plain file name: no folders, no control
// characters, no leading dots; "download" when nothing is left.
std::string safeDownloadName(std::string_view suggested);

// `folder`/`name`, or `folder`/"stem (n).ext" with the smallest n from 1 for
// which `exists` is false.
std::string uniqueDownloadPath(const std::string& folder, const std::string& name,
                               const std::function<bool(const std::string&)>& exists);

}  // namespace halvora::host
