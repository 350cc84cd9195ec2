// The JSON report written straight as text, without building the document
// tree first: the same bytes as ReportToJson(files).dump(2), at a small part
// of the time and memory (a page's report can hold thousands of lines).
#pragma once

#include <string>
#include <vector>

#include "report_json.h"

namespace ostrel::cli {

// The entry of one file in the report's "files" list, as it stands there
// (nested four spaces deep; no indentation before its first line).
std::string FileEntryText(const FileRecord& file);

// The whole report; a record's `entryText`, when it has one, stands for its
// entry.
std::string ReportText(const std::vector<FileRecord>& files);

}  // namespace ostrel::cli
