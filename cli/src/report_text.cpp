// SPDX-License-Identifier: Apache-2.0
#include "report_text.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "cells_json.h"

namespace ostrel::cli {
namespace {

// Appends compact JSON (no spaces, no line breaks): members of objects in
// key order, as nlohmann::json::dump() writes them.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }

  // The key of the next member of the current object.
  void Key(const char* key) {
    Separate();
    out_.push_back('"');
    out_.append(key);
    out_.append("\":");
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

 private:
  // An array element needs its comma; an object member had it with its key.
  void Item() {
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    Separate();
  }
  void Separate() {
    if (first_.empty()) return;
    if (!first_.back()) out_.push_back(',');
    first_.back() = false;
  }
  void Open(char bracket) {
    Item();
    out_.push_back(bracket);
    first_.push_back(true);
  }
  void Close(char bracket) {
    first_.pop_back();
    out_.push_back(bracket);
  }

  std::string& out_;
  std::vector<bool> first_;  // per open container: no item yet
  bool afterKey_ = false;
};

void WriteTicks(JsonWriter& w, const std::vector<TickRunInfo>& ticks) {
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

void WriteLine(JsonWriter& w, const LineInfo& line) {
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

// A line by its end points.
void WriteLineGeometry(JsonWriter& w, const LineInfo& line) {
  w.BeginObject();
  w.Key("leftX");
  w.Int(line.leftX);
  w.Key("leftY");
  w.Int(line.leftY);
  w.Key("rightX");
  w.Int(line.rightX);
  w.Key("rightY");
  w.Int(line.rightY);
  w.EndObject();
}

void WriteRow(JsonWriter& w, const PageRow& row, bool withLines) {
  const auto line = withLines ? WriteLine : WriteLineGeometry;
  w.BeginObject();
  w.Key("angle");
  w.Json(row.angle);
  w.Key("bottomLine");
  line(w, row.bottomLine);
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
  if (withLines) {
    w.Key("ticksDown");
    WriteTicks(w, row.ticksDown);
    w.Key("ticksUp");
    WriteTicks(w, row.ticksUp);
  }
  w.Key("topLine");
  line(w, row.topLine);
  w.EndObject();
}

void WritePage(JsonWriter& w, const PageRecord& page, std::size_t number, bool withLines) {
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
  for (const PageRow& row : page.rows) WriteRow(w, row, withLines);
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
void WriteName(JsonWriter& w, const char* key, const std::string& name) {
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

// Room for the text of a file's entry: a line takes about 200 bytes.
std::size_t EntrySizeGuess(const FileRecord& file) {
  std::size_t items = 0;
  for (const PageRecord& page : file.pages) items += page.lines.size() + 10 * page.rows.size() + 1;
  return 512 + 200 * items;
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

std::string ReportHead(ReportFormat format) {
  std::string text = "{\"coordinates\":" + nlohmann::json(kReportCoordinates).dump();
  text += ",\"schemaVersion\":" + std::to_string(kReportSchemaVersion);
  text += ",\"tool\":\"ostrel\",\"version\":" + nlohmann::json(OSTREL_VERSION).dump();
  return text + (format == ReportFormat::kJsonLines ? "}\n" : ",\"files\":[");
}

std::string FileEntryText(const FileRecord& file, bool withLines, bool first, ReportFormat format) {
  std::string text;
  text.reserve(EntrySizeGuess(file));
  if (format == ReportFormat::kJson && !first) text.push_back(',');
  JsonWriter w(text);
  w.BeginObject();
  w.Key("error");
  w.Json(file.error.empty() ? nlohmann::json(nullptr) : nlohmann::json(file.error));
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
  if (format == ReportFormat::kJsonLines) text.push_back('\n');
  return text;
}

std::string ReportTail(const std::string& interruption, ReportFormat format) {
  const std::string value = interruption.empty() ? "null" : nlohmann::json(interruption).dump();
  if (format == ReportFormat::kJsonLines) return "{\"interrupted\":" + value + "}\n";
  return "],\"interrupted\":" + value + "}\n";
}

std::string ReportText(const std::vector<FileRecord>& files, bool withLines,
                       const std::string& interruption, ReportFormat format) {
  std::string text = ReportHead(format);
  for (std::size_t i = 0; i < files.size(); ++i) {
    text += FileEntryText(files[i], withLines, i == 0, format);
  }
  return text + ReportTail(interruption, format);
}

}  // namespace ostrel::cli
