// halvora-record-answers: writes the engine's answers to a fixed set of calls,
// one line per call ("name<TAB>answer"), so that two builds can be compared
// byte for byte (scripts/compare-answers.sh). The calls: every case of the
// reference tables, every seed of the fuzz corpora, a plan-result round trip
// through the reader and writer, and for every argument document a set of
// damaged copies (one field of the wrong type or null at a time), which shows
// the reader's checks and the field names of its errors.
//
// Usage: halvora-record-answers <reference dir> <fuzz corpus dir>  > answers.txt
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "halvora/api.hpp"
#include "halvora/json.hpp"

namespace {

using halvora::Json;
namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> filesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  if (!fs::is_directory(dir)) return files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Answers hold no newline (compact JSON); numbers of the packed form are
// written with every digit.
void emit(const std::string& name, const std::string& answer) { std::cout << name << '\t' << answer << '\n'; }

void emitPacked(const std::string& name, const halvora::PackedText& packed) {
  std::string line = packed.text + " |";
  char buffer[40];
  for (double number : packed.numbers) {
    std::snprintf(buffer, sizeof buffer, " %.17g", number);
    line += buffer;
  }
  emit(name, line);
}

// Every object member and list item of `doc`, by its path (a JSON pointer).
void collectPointers(const Json& doc, const Json::json_pointer& at, std::vector<Json::json_pointer>& out) {
  if (doc.is_object()) {
    for (const auto& [key, value] : doc.items()) {
      out.push_back(at / key);
      collectPointers(value, at / key, out);
    }
  } else if (doc.is_array()) {
    for (std::size_t i = 0; i < doc.size(); ++i) {
      out.push_back(at / i);
      collectPointers(doc[i], at / i, out);
    }
  }
}

// One field at a time: of the wrong type, null, a fraction, or left out.
void damaged(const std::string& name, const std::string& function, const Json& args) {
  std::vector<Json::json_pointer> pointers;
  collectPointers(args, Json::json_pointer(), pointers);
  const std::vector<std::pair<const char*, Json>> damages = {
      {"text", "x"}, {"number", 1.5}, {"null", nullptr}, {"list", Json::array()}, {"object", Json::object()},
      {"true", true}};
  for (const auto& pointer : pointers) {
    for (const auto& [kind, value] : damages) {
      Json copy = args;
      copy[pointer] = value;
      emit(name + " ~" + pointer.to_string() + "=" + kind, halvora::callJson(function, halvora::dumpJson(copy)));
    }
    Json copy = args;
    copy.at(pointer.parent_pointer()).is_object() ? (void)copy.at(pointer.parent_pointer()).erase(pointer.back())
                                                  : (void)0;
    emit(name + " ~" + pointer.to_string() + " left out", halvora::callJson(function, halvora::dumpJson(copy)));
  }
}

void call(const std::string& name, const std::string& function, const std::string& arguments) {
  const std::string answer = halvora::callJson(function, arguments);
  emit(name, answer);
  emitPacked(name + " packed", halvora::callJsonPacked(function, arguments));
  Json document;
  if (halvora::parseJson(arguments, document)) return;
  if (function == "calculateDivePlan" || function == "calculateTissueDetail" || function == "calculateCCRDivePlan") {
    halvora::DivePlanInput input;
    if (auto error = halvora::fromJson(document, "", input)) {
      emit(name + " input", error->field + ": " + error->message);
    } else {
      emit(name + " input", halvora::dumpJson(halvora::toJson(input)));
    }
  }
  if (function == "calculateDivePlan" || function == "calculateCCRDivePlan") {
    // The result read back and written again.
    Json result;
    halvora::DivePlanResult plan;
    if (!halvora::parseJson(answer, result) && !halvora::fromJson(result, "", plan)) {
      emit(name + " reread", halvora::writeJson(plan));
    }
  }
  if (function == "calculateContingencies") {
    Json result;
    halvora::ContingencyResult plans;
    if (!halvora::parseJson(answer, result) && !halvora::fromJson(result, "", plans)) {
      emit(name + " reread", halvora::writeJson(plans));
    }
  }
  // The reader's checks once per operation and kind of document (the first
  // few calls of each), which keeps the run to seconds.
  static std::map<std::string, int> damagedCalls;
  if (damagedCalls[function]++ < 3) damaged(name, function, document);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: halvora-record-answers <reference dir> <fuzz corpus dir>\n";
    return 2;
  }
  for (const fs::path& file : filesIn(argv[1])) {
    Json table;
    if (halvora::parseJson(readFile(file), table)) return 2;
    for (const Json& row : table["cases"]) {
      const std::string function = row.value("function", "");
      if (function.empty()) continue;
      call(file.filename().string() + ": " + row.value("name", ""), function,
           halvora::dumpJson(row.value("args", Json::object())));
    }
  }
  const fs::path corpus = argv[2];
  for (const fs::path& file : filesIn(corpus / "api")) {
    const std::string text = readFile(file);
    const auto newline = text.find('\n');
    const std::string function = text.substr(0, newline);
    const std::string arguments = newline == std::string::npos ? "" : text.substr(newline + 1);
    call("api/" + file.filename().string(), function, arguments);
  }
  for (const fs::path& file : filesIn(corpus / "plan")) {
    const std::string arguments = readFile(file);
    const std::string name = "plan/" + file.filename().string();
    for (const char* function : {"calculateDivePlan", "calculateTissueDetail", "calculateCCRDivePlan"})
      call(name + " " + function, function, arguments);
    Json input;
    if (!halvora::parseJson(arguments, input)) {
      call(name + " calculateContingencies", "calculateContingencies",
           halvora::dumpJson(Json{{"input", input}, {"deeper", 6}, {"longer", 5}}));
    }
  }
  for (const fs::path& file : filesIn(corpus / "successive"))
    call("successive/" + file.filename().string(), "analyzeSuccessiveDives", readFile(file));
  return 0;
}
