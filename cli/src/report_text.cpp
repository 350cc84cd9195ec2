#include "report_text.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "cells_json.h"

namespace ostrel::cli {
namespace {

// Appends JSON in the layout of nlohmann::json::dump(2): members of objects
// in key order, one per line, nested two spaces deeper than their container.
class PrettyWriter {
 public:
  // `depth`: the nesting of the first item, whose indentation is left to
  // the caller when `indentFirst` is false.
  explicit PrettyWriter(std::string& out, int depth = 0, bool indentFirst = true)
      : out_(out), depth_(depth), indentNext_(indentFirst) {}

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }

  // The key of the next member of the current object.
  void Key(const char* key) {
    NextItem();
    out_.push_back('"');
    out_.append(key);
    out_.append("\": ");
    afterKey_ = true;
  }

  void Int(std::int64_t value) {
    Item();
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out_.append(buffer, end);
  }
  // Doubles, strings and null as nlohmann writes them; bytes of strings
  // that are not UTF-8 become U+FFFD.
  void Json(const nlohmann::json& value) {
    Item();
    out_.append(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  // Text that is already laid out for the current depth.
  void Raw(const std::string& text) {
    Item();
    out_.append(text);
  }

 private:
  // An array element needs its line; an object member had it with its key.
  void Item() {
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    NextItem();
  }
  void NextItem() {
    if (!first_.empty()) {
      out_.append(first_.back() ? "\n" : ",\n");
      first_.back() = false;
    }
    if (indentNext_) out_.append(static_cast<std::size_t>(2 * depth_), ' ');
    indentNext_ = true;
  }
  void Open(char bracket) {
    Item();
    out_.push_back(bracket);
    first_.push_back(true);
    ++depth_;
  }
  // An empty container closes on its own line: "{}" or "[]".
  void Close(char bracket) {
    --depth_;
    const bool empty = first_.back();
    first_.pop_back();
    if (!empty) {
      out_.push_back('\n');
      out_.append(static_cast<std::size_t>(2 * depth_), ' ');
    }
    out_.push_back(bracket);
  }

  std::string& out_;
  int depth_;
  std::vector<bool> first_;  // per open container: no item yet
  bool afterKey_ = false;
  bool indentNext_;
};

void WriteTicks(PrettyWriter& w, const std::vector<TickRunInfo>& ticks) {
  w.BeginArray();
  for (const TickRunInfo& t : ticks) {
    w.BeginObject();
    w.Key("columnCount");
    w.Int(t.columnCount);
    w.Key("firstX");
    w.Int(t.firstX);
    w.Key("lastX");
    w.Int(t.lastX);
    w.Key("meanLength");
    w.Int(t.meanLength);
    w.EndObject();
  }
  w.EndArray();
}

void WriteLine(PrettyWriter& w, const LineInfo& line) {
  w.BeginObject();
  w.Key("coveredLength");
  w.Int(line.coveredLength);
  w.Key("density");
  w.Int(line.density);
  w.Key("kind");
  w.Int(line.kind);
  w.Key("leftX");
  w.Int(line.leftX);
  w.Key("leftY");
  w.Int(line.leftY);
  w.Key("members");
  w.BeginArray();
  for (const LineInfo& member : line.members) WriteLine(w, member);
  w.EndArray();
  w.Key("rightX");
  w.Int(line.rightX);
  w.Key("rightY");
  w.Int(line.rightY);
  w.Key("span");
  w.Int(line.span);
  w.Key("thickness");
  w.Int(line.thickness);
  w.EndObject();
}

void WriteRow(PrettyWriter& w, const PageRow& row) {
  w.BeginObject();
  w.Key("angle");
  w.Json(row.angle);
  w.Key("bottomLine");
  WriteLine(w, row.bottomLine);
  w.Key("cells");
  w.Json(CellsToJson(row.cells));
  w.Key("height");
  w.Int(row.height);
  w.Key("leftX");
  w.Int(row.leftX);
  w.Key("leftY");
  w.Int(row.leftY);
  w.Key("rightX");
  w.Int(row.rightX);
  w.Key("rightY");
  w.Int(row.rightY);
  w.Key("ticksDown");
  WriteTicks(w, row.ticksDown);
  w.Key("ticksUp");
  WriteTicks(w, row.ticksUp);
  w.Key("topLine");
  WriteLine(w, row.topLine);
  w.EndObject();
}

void WritePage(PrettyWriter& w, const PageRecord& page, std::size_t number, bool withLines) {
  w.BeginObject();
  w.Key("erasedPixels");
  w.Int(page.erasedPixels);
  w.Key("height");
  w.Int(page.height);
  w.Key("lineCount");
  w.Int(static_cast<std::int64_t>(page.lineCount));
  if (withLines) {
    w.Key("lines");
    w.BeginArray();
    for (const LineInfo& line : page.lines) WriteLine(w, line);
    w.EndArray();
  }
  w.Key("mode");
  w.Json(ModeName(page.mode));
  w.Key("page");
  w.Int(static_cast<std::int64_t>(number));
  if (!page.source.empty()) {
    w.Key("pdfPage");
    w.Json(page.source);
  }
  w.Key("removalSeconds");
  w.Json(page.removalSeconds);
  w.Key("rows");
  w.BeginArray();
  for (const PageRow& row : page.rows) WriteRow(w, row);
  w.EndArray();
  w.Key("width");
  w.Int(page.width);
  w.EndObject();
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * bytes.size());
  for (const unsigned char byte : bytes) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 15]);
  }
  return hex;
}

// A name; when it is not UTF-8, its bytes follow under `key` + "Bytes".
void WriteName(PrettyWriter& w, const char* key, const std::string& name) {
  w.Key(key);
  if (name.empty()) {
    w.Json(nullptr);
    return;
  }
  w.Json(name);
  if (!IsUtf8(name)) {
    w.Key((std::string(key) + "Bytes").c_str());
    w.Json(Hex(name));
  }
}

// Room for the text of a file's entry: a line takes about 300 bytes.
std::size_t EntrySizeGuess(const FileRecord& file) {
  std::size_t items = 0;
  for (const PageRecord& page : file.pages) items += page.lines.size() + 10 * page.rows.size() + 1;
  return 512 + 320 * items;
}

}  // namespace

bool IsUtf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

std::string ReportHead() {
  std::string text = "{\n  \"tool\": \"ostrel\",\n  \"version\": ";
  text += nlohmann::json(OSTREL_VERSION).dump();
  text += ",\n  \"schemaVersion\": " + std::to_string(kReportSchemaVersion);
  text += ",\n  \"coordinates\": " + nlohmann::json(kReportCoordinates).dump();
  text += ",\n  \"files\": [";
  return text;
}

std::string FileEntryText(const FileRecord& file, bool withLines, bool first) {
  std::string text;
  text.reserve(EntrySizeGuess(file));
  text.append(first ? "\n    " : ",\n    ");
  // An element of "files", itself a member of the root; the line above
  // indents the entry's first line.
  PrettyWriter w(text, 2, false);
  w.BeginObject();
  if (!file.error.empty()) {
    w.Key("error");
    w.Json(file.error);
  }
  WriteName(w, "input", file.input);
  WriteName(w, "output", file.output);
  w.Key("pages");
  w.BeginArray();
  for (std::size_t i = 0; i < file.pages.size(); ++i) {
    const PageRecord& page = file.pages[i];
    WritePage(w, page, page.number != 0 ? page.number : i + 1, withLines);
  }
  w.EndArray();
  w.Key("seconds");
  w.Json(file.seconds);
  w.Key("status");
  w.Json(StatusText(file.status));
  w.EndObject();
  return text;
}

std::string ReportTail(std::size_t entries, const std::string& interruption) {
  std::string text = entries > 0 ? "\n  ]" : "]";
  text += ",\n  \"interrupted\": ";
  text += interruption.empty() ? "null" : nlohmann::json(interruption).dump();
  text += "\n}\n";
  return text;
}

std::string ReportText(const std::vector<FileRecord>& files, bool withLines,
                       const std::string& interruption) {
  std::string text = ReportHead();
  for (std::size_t i = 0; i < files.size(); ++i) text += FileEntryText(files[i], withLines, i == 0);
  return text + ReportTail(files.size(), interruption);
}

}  // namespace ostrel::cli
