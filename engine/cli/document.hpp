// Reading halvora-plan's input documents.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <halvora/json.hpp>

namespace halvora::cli {

struct Document {
  std::optional<Json> json;
  std::string error;  // without a document: one line naming the file and the reason
};

// Reads and parses FILE ("-" or none: stdin). A file that cannot be read is
// reported with the system's reason ("plan.json: No such file or directory"),
// malformed JSON with its line and column ("plan.json:3:14: not valid JSON:
// ...").
Document readDocument(const std::optional<std::string>& file);

// The same check on text already read; `name` labels the messages.
Document parseDocument(std::string_view text, const std::string& name);

// A schedule phase as a diver reads it: "deco_stop" -> "Deco stop".
std::string phaseName(std::string_view type);

}  // namespace halvora::cli
