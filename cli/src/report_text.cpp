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
  // out_ is a reference to the caller's string, which must outlive the writer.
  explicit JsonWriter(std::string& out) : out_(out) {}

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }

  // The key of the next member of the current object.
  void Key(const char* key) {
    // Key writes the comma before the member and sets afterKey_, so the value's Item then adds no
    // second comma.
    Separate();
    out_.push_back('"');
    out_.append(key);
    out_.append("\":");
    afterKey_ = true;
  }

  void Int(std::int64_t value) {
    Item();
    char buffer[24];
    // 24 bytes hold any int64, which is at most 20 characters with its sign, so to_chars cannot
    // run out of room.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out_.append(buffer, end);
  }
  // Doubles, strings and null as nlohmann writes them; bytes of strings
  // that are not UTF-8 become U+FFFD.
  void Json(const nlohmann::json& value) {
    Item();
    // An indent of -1 gives compact output, and error_handler_t::replace writes U+FFFD for invalid
    // UTF-8 instead of throwing.
    out_.append(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }

  // A member of the current object: its key and value.
  void IntMember(const char* key, std::int64_t value) {
    Key(key);
    Int(value);
  }
  void JsonMember(const char* key, const nlohmann::json& value) {
    Key(key);
    Json(value);
  }

 private:
  // An array element needs its comma; an object member had it with its key.
  void Item() {
    // Trace for {"a":1,"b":[2,3]}: Key "a" is first, so it gets no comma, and it sets afterKey_.
    // Int then skips separation. Key "b" gets a comma. BeginArray skips separation through
    // afterKey_ and pushes a new first flag. Element 2 gets no comma and 3 gets one.
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    Separate();
  }
  void Separate() {
    // With no container open nothing is separated, so a top-level value never gets a comma;
    // FileEntryText adds its own.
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
    // The parent's flag was already cleared when this container opened, so closing only drops this
    // container's own flag.
    first_.pop_back();
    out_.push_back(bracket);
  }

  std::string& out_;
  std::vector<bool> first_;  // per open container: no item yet
  bool afterKey_ = false;
};

// Members go in alphabetical key order to match the sorted keys that ReportToJson's nlohmann
// objects dump.
void WriteTicks(JsonWriter& w, const std::vector<TickRunInfo>& ticks) {
  w.BeginArray();
  for (const TickRunInfo& t : ticks) {
    w.BeginObject();
    w.IntMember("columnCount", t.columnCount);
    w.IntMember("firstX", t.firstX);
    w.IntMember("lastX", t.lastX);
    w.IntMember("meanLength", t.meanLength);
    w.EndObject();
  }
  w.EndArray();
}

void WriteLine(JsonWriter& w, const LineInfo& line) {
  w.BeginObject();
  w.IntMember("coveredLength", line.coveredLength);
  w.IntMember("density", line.density);
  w.IntMember("kind", line.kind);
  w.IntMember("leftX", line.leftX);
  w.IntMember("leftY", line.leftY);
  w.Key("members");
  w.BeginArray();
  for (const LineInfo& member : line.members) WriteLine(w, member);
  w.EndArray();
  w.IntMember("rightX", line.rightX);
  w.IntMember("rightY", line.rightY);
  w.IntMember("span", line.span);
  w.IntMember("thickness", line.thickness);
  w.EndObject();
}

// A line by its end points.
void WriteLineGeometry(JsonWriter& w, const LineInfo& line) {
  w.BeginObject();
  w.IntMember("leftX", line.leftX);
  w.IntMember("leftY", line.leftY);
  w.IntMember("rightX", line.rightX);
  w.IntMember("rightY", line.rightY);
  w.EndObject();
}

void WriteRow(JsonWriter& w, const PageRow& row, bool withLines) {
  // Both writers share one signature, so this single pointer picks full or end-point-only lines
  // for both the top and bottom line.
  const auto line = withLines ? WriteLine : WriteLineGeometry;
  w.BeginObject();
  w.JsonMember("angle", row.angle);
  w.Key("bottomLine");
  line(w, row.bottomLine);
  w.JsonMember("cells", CellsToJson(row.cells));
  w.IntMember("height", row.height);
  w.IntMember("leftX", row.leftX);
  w.IntMember("leftY", row.leftY);
  w.IntMember("rightX", row.rightX);
  w.IntMember("rightY", row.rightY);
  // ticksDown and ticksUp sort between rightY and topLine, so they are written here to keep key
  // order.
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
  w.IntMember("erasedPixels", page.erasedPixels);
  w.IntMember("height", page.height);
  // lineCount is a size_t, so it is cast because Int takes int64.
  w.IntMember("lineCount", static_cast<std::int64_t>(page.lineCount));
  if (withLines) {
    w.Key("lines");
    w.BeginArray();
    for (const LineInfo& line : page.lines) WriteLine(w, line);
    w.EndArray();
  }
  w.JsonMember("mode", ModeName(page.mode));
  w.IntMember("page", static_cast<std::int64_t>(number));
  if (!page.source.empty()) {
    w.JsonMember("pdfPage", page.source);
  }
  // Doubles go through nlohmann so that their text matches ReportToJson's.
  w.JsonMember("removalSeconds", page.removalSeconds);
  w.Key("rows");
  w.BeginArray();
  for (const PageRow& row : page.rows) WriteRow(w, row, withLines);
  w.EndArray();
  w.IntMember("width", page.width);
  w.EndObject();
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * bytes.size());
  for (const unsigned char byte : bytes) {
    // Each byte becomes two lowercase hex digits, high nibble first, so the bytes 0x0a and 0xff
    // give "0aff".
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 15]);
  }
  return hex;
}

// A name; when it is not UTF-8, its bytes follow under `key` + "Bytes".
void WriteName(JsonWriter& w, const char* key, const std::string& name) {
  w.Key(key);
  // An empty name is written as null, as ReportToJson does for output, and gets no Bytes member.
  if (name.empty()) {
    w.Json(nullptr);
    return;
  }
  w.Json(name);

  // A non-UTF-8 name has already been written with U+FFFD replacements, so its exact bytes follow
  // as hex, such as "inputBytes" right after "input". This keeps keys sorted and lets a reader
  // recover the real name.
  if (!IsUtf8(name)) {
    w.Key((std::string(key) + "Bytes").c_str());
    w.Json(Hex(name));
  }
}

// Room for the text of a file's entry: a line takes about 200 bytes.
std::size_t EntrySizeGuess(const FileRecord& file) {
  std::size_t items = 0;
  // Each page counts its lines, ten items per row and one item for itself. A page with 3 rows and
  // 50 lines guesses 512 + 200 × 81 = 16712 bytes. The guess only sizes a reserve, so a wrong
  // guess costs reallocation, not correctness.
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
  // The head is built by hand so that "files" can be left open at the end and file entries can be
  // streamed into it.
  std::string text = "{\"coordinates\":" + nlohmann::json(kReportCoordinates).dump();
  text += ",\"schemaVersion\":" + std::to_string(kReportSchemaVersion);
  text += ",\"tool\":\"ostrel\",\"version\":" + nlohmann::json(OSTREL_VERSION).dump();
  // In JSON Lines the head is a complete object on its own line; in JSON the files array stays
  // open for FileEntryText and ReportTail.
  return text + (format == ReportFormat::kJsonLines ? "}\n" : ",\"files\":[");
}

std::string FileEntryText(const FileRecord& file, bool withLines, bool first, ReportFormat format) {
  std::string text;
  text.reserve(EntrySizeGuess(file));
  // Only plain JSON separates entries with commas; JSON Lines ends each entry with a newline
  // instead.
  if (format == ReportFormat::kJson && !first) text.push_back(',');
  JsonWriter w(text);
  w.BeginObject();
  w.JsonMember("error", file.error.empty() ? nlohmann::json(nullptr) : nlohmann::json(file.error));
  WriteName(w, "input", file.input);
  WriteName(w, "output", file.output);
  w.Key("pages");
  w.BeginArray();
  for (std::size_t i = 0; i < file.pages.size(); ++i) {
    const PageRecord& page = file.pages[i];
    // Same page-number rule as ReportToJson: 0 means the page's 1-based place in the list.
    WritePage(w, page, page.number != 0 ? page.number : i + 1, withLines);
  }
  w.EndArray();
  w.JsonMember("seconds", file.seconds);
  w.JsonMember("status", StatusText(file.status));
  w.EndObject();
  if (format == ReportFormat::kJsonLines) text.push_back('\n');
  return text;
}

std::string ReportTail(const std::string& interruption, ReportFormat format) {
  const std::string value = interruption.empty() ? "null" : nlohmann::json(interruption).dump();
  if (format == ReportFormat::kJsonLines) return "{\"interrupted\":" + value + "}\n";
  // Closes the files array that ReportHead opened, then the document.
  return "],\"interrupted\":" + value + "}\n";
}

std::string ReportText(const std::vector<FileRecord>& files, bool withLines,
                       const std::string& interruption, ReportFormat format) {
  // Builds the whole report in memory from the same pieces that ReportStream writes one entry at a
  // time, so both produce the same text.
  std::string text = ReportHead(format);
  for (std::size_t i = 0; i < files.size(); ++i) {
    text += FileEntryText(files[i], withLines, i == 0, format);
  }
  return text + ReportTail(interruption, format);
}

}  // namespace ostrel::cli
