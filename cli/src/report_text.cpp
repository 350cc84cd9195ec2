#include "report_text.h"

#include <charconv>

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
  // Doubles, strings and null as nlohmann writes them.
  void Json(const nlohmann::json& value) {
    Item();
    out_.append(value.dump());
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

void WriteRow(PrettyWriter& w, const BoxRowInfo& row) {
  w.BeginObject();
  w.Key("angle");
  w.Json(row.angle);
  w.Key("bottomLine");
  WriteLine(w, row.bottomLine);
  w.Key("downTicks");
  WriteTicks(w, row.downTicks);
  w.Key("height");
  w.Int(row.height);
  w.Key("leftX");
  w.Int(row.leftX);
  w.Key("rightX");
  w.Int(row.rightX);
  w.Key("rightY");
  w.Int(row.rightY);
  w.Key("topLine");
  WriteLine(w, row.topLine);
  w.Key("topY");
  w.Int(row.topY);
  w.Key("upTicks");
  WriteTicks(w, row.upTicks);
  w.EndObject();
}

void WritePage(PrettyWriter& w, const PageRecord& page, std::size_t number) {
  w.BeginObject();
  w.Key("erasedPixels");
  w.Int(page.report.erasedPixels);
  w.Key("height");
  w.Int(page.height);
  w.Key("lines");
  w.BeginArray();
  for (const LineInfo& line : page.report.lines) WriteLine(w, line);
  w.EndArray();
  w.Key("page");
  w.Int(static_cast<std::int64_t>(number));
  w.Key("removalSeconds");
  w.Json(page.removalSeconds);
  w.Key("rows");
  w.BeginArray();
  for (const BoxRowInfo& row : page.report.rows) WriteRow(w, row);
  w.EndArray();
  w.Key("width");
  w.Int(page.width);
  w.EndObject();
}

// Room for the text of a file's entry: a line takes about 300 bytes.
std::size_t EntrySizeGuess(const FileRecord& file) {
  std::size_t items = 0;
  for (const PageRecord& page : file.pages) {
    items += page.report.lines.size() + 10 * page.report.rows.size() + 1;
  }
  return 512 + 320 * items;
}

}  // namespace

std::string FileEntryText(const FileRecord& file) {
  std::string text;
  text.reserve(EntrySizeGuess(file));
  // An element of "files", itself a member of the root; the list indents
  // the entry's first line.
  PrettyWriter w(text, 2, false);
  w.BeginObject();
  if (!file.error.empty()) {
    w.Key("error");
    w.Json(file.error);
  }
  w.Key("input");
  w.Json(file.input);
  w.Key("output");
  w.Json(file.output.empty() ? nlohmann::json(nullptr) : nlohmann::json(file.output));
  w.Key("pages");
  w.BeginArray();
  for (std::size_t i = 0; i < file.pages.size(); ++i) WritePage(w, file.pages[i], i + 1);
  w.EndArray();
  w.Key("seconds");
  w.Json(file.seconds);
  w.Key("status");
  w.Json(file.error.empty() ? "ok" : "error");
  w.EndObject();
  return text;
}

std::string ReportText(const std::vector<FileRecord>& files) {
  // The fixed members come from the document tree with an empty list.
  nlohmann::json head = ReportToJson({});
  std::vector<std::string> entries;  // of the records without one
  std::size_t size = 4096;
  for (const FileRecord& file : files) {
    if (file.entryText.empty()) entries.push_back(FileEntryText(file));
    size += (file.entryText.empty() ? entries.back() : file.entryText).size() + 8;
  }
  std::string text;
  text.reserve(size);
  PrettyWriter w(text);
  w.BeginObject();
  w.Key("coordinates");
  w.Json(head["coordinates"]);
  w.Key("files");
  w.BeginArray();
  std::size_t next = 0;
  for (const FileRecord& file : files) {
    w.Raw(file.entryText.empty() ? entries[next++] : file.entryText);
  }
  w.EndArray();
  w.Key("tool");
  w.Json(head["tool"]);
  w.Key("version");
  w.Json(head["version"]);
  w.EndObject();
  return text;
}

}  // namespace ostrel::cli
