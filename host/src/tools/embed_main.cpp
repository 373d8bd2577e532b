// halvora-embed: builds the embedded resource table of a folder.
//
//   halvora-embed --input <folder> [--fallback <folder>] --symbol <name> --out-dir <folder>
//
// Writes <name>.bin (the Brotli streams) and <name>.cpp (the index). When
// <folder>/index.html is missing the fallback folder is embedded instead. The
// work is skipped when the inputs have not changed since the last run, and
// outputs are only rewritten when their content changes.

#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "core/table_builder.hpp"

namespace fs = std::filesystem;
using namespace halvora::host;

namespace {

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes only when different, so that the build does not recompile an
// unchanged table.
void writeIfChanged(const fs::path& path, const std::string& content) {
  if (fs::exists(path) && readText(path) == content) return;
  const fs::path tmp = path.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  fs::rename(tmp, path);
}

std::string fingerprint(const fs::path& root, const std::vector<SourceFile>& files) {
  std::ostringstream s;
  s << "v1 " << fs::absolute(root).string() << '\n';
  for (const SourceFile& f : files) {
    s << f.key << ' ' << fs::file_size(f.file) << ' '
      << fs::last_write_time(f.file).time_since_epoch().count() << '\n';
  }
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> args;
  for (int i = 1; i + 1 < argc; i += 2) args[argv[i]] = argv[i + 1];
  if (!args.count("--input") || !args.count("--symbol") || !args.count("--out-dir")) {
    std::cerr << "usage: halvora-embed --input <folder> [--fallback <folder>] --symbol <name> --out-dir <folder>\n";
    return 2;
  }
  try {
    fs::path root = args["--input"];
    if (!fs::exists(root / "index.html") && args.count("--fallback")) {
      std::cerr << "halvora-embed: " << root.string() << " has no index.html; embedding "
                << args["--fallback"] << " instead\n";
      root = args["--fallback"];
    }
    const std::string symbol = args["--symbol"];
    const fs::path outDir = args["--out-dir"];
    fs::create_directories(outDir);
    const fs::path blobPath = fs::absolute(outDir / (symbol + ".bin"));
    const fs::path sourcePath = outDir / (symbol + ".cpp");
    const fs::path stampPath = outDir / (symbol + ".stamp");

    const std::vector<SourceFile> files = collectFiles(root);
    const std::string stamp = fingerprint(root, files);
    if (fs::exists(blobPath) && fs::exists(sourcePath) && fs::exists(stampPath) && readText(stampPath) == stamp)
      return 0;

    const auto start = std::chrono::steady_clock::now();
    const BuiltTable table = buildTable(files);
    writeIfChanged(blobPath, std::string(table.blob.begin(), table.blob.end()));
    writeIfChanged(sourcePath, generateSource(table, symbol, blobPath));
    writeIfChanged(stampPath, stamp);

    std::size_t expanded = 0;
    for (const BuiltEntry& e : table.entries) expanded += e.expandedSize;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::cerr << "halvora-embed: " << symbol << ": " << table.entries.size() << " entries, " << expanded
              << " bytes -> " << table.blob.size() << " bytes compressed (" << ms.count() << " ms)\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "halvora-embed: " << e.what() << '\n';
    return 1;
  }
}
