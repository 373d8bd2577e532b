// halvora-record-types: writes the interface's ui/src/engine/types.ts from the
// engine's record lists (records.hpp): one interface per record, a field per
// listed field with its doc comment, its TypeScript type and whether it may be
// absent. Usage: halvora-record-types <output file>
#include <array>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "halvora/records.hpp"

namespace {

using namespace halvora;

template <class T>
struct TsType;
template <>
struct TsType<double> {
  static std::string name() { return "number"; }
};
template <>
struct TsType<int> {
  static std::string name() { return "number"; }
};
template <>
struct TsType<bool> {
  static std::string name() { return "boolean"; }
};
template <>
struct TsType<std::string> {
  static std::string name() { return "string"; }
};
template <>
struct TsType<MessageValue> {
  static std::string name() { return "MessageValue"; }
};
template <class T, std::size_t N>
struct TsType<std::array<T, N>> {
  static std::string name() { return TsType<T>::name() + "[]"; }
};
template <class T>
struct TsType<std::vector<T>> {
  static std::string name() { return TsType<T>::name() + "[]"; }
};
template <class T>
struct TsType<std::optional<T>> {
  static std::string name() { return TsType<T>::name(); }
};
template <class T>
  requires records::IsRecord<T>
struct TsType<T> {
  static std::string name() { return std::string(records::Record<T>::name); }
};

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};

// A doc comment at `indent`: one line, or a block for a text of several lines.
void docComment(std::ostream& out, std::string_view text, const std::string& indent) {
  if (text.empty()) return;
  if (text.find('\n') == std::string_view::npos) {
    out << indent << "/** " << text << " */\n";
    return;
  }
  out << indent << "/**\n";
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    out << indent << " * " << text.substr(start, end - start) << "\n";
    start = end + 1;
  }
  out << indent << " */\n";
}

template <class R, class M>
void writeField(std::ostream& out, const records::Field<R, M>& f) {
  docComment(out, f.doc, "  ");
  std::string type = f.ts.empty() ? TsType<M>::name() : std::string(f.ts);
  if constexpr (IsList<M>::value) {
    if (f.presence == records::Presence::ZeroOrOne && f.ts.empty()) type = TsType<typename M::value_type>::name();
  }
  if (f.presence == records::Presence::Nullable) type += " | null";
  const bool mayBeAbsent = f.leftOut || f.presence != records::Presence::Always;
  out << "  " << f.name << (mayBeAbsent ? "?: " : ": ") << type << ";\n";
}

template <class T>
void writeRecord(std::ostream& out) {
  using Record = records::Record<T>;
  docComment(out, Record::doc, "");
  out << "export interface " << Record::name << " {\n";
  std::apply([&](const auto&... f) { (writeField(out, f), ...); }, Record::fields);
  out << "}\n\n";
}

template <class... T>
void writeRecords(std::ostream& out, records::RecordList<T...>) {
  (writeRecord<T>(out), ...);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: halvora-record-types <output file>\n";
    return 2;
  }
  std::ostringstream out;
  out << "// The engine's records in their JSON form (camelCase, as the engine writes\n"
         "// them). Every quantity is metric: metres, minutes, bar, surface litres,\n"
         "// percent.\n"
         "//\n"
         "// Written by halvora-record-types from engine/json/include/halvora/records.hpp\n"
         "// at every native build, which fails when this copy differs; change the\n"
         "// records there, then `cmake --build build --target halvora-update-record-types`.\n"
         "// The calculators' own inputs and results are in tool-types.ts.\n\n";
  for (const records::TsAlias& alias : records::kTsAliases) {
    docComment(out, alias.doc, "");
    out << "export type " << alias.name << " = " << alias.type << ";\n\n";
  }
  writeRecords(out, records::AllRecords{});
  out << "export * from './tool-types';\n";
  std::ofstream file(argv[1], std::ios::binary);
  file << out.str();
  return file ? 0 : 1;
}
