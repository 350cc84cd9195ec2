// The JSON report written straight as text, a file at a time, without
// building the document tree: it stands for ReportToJson(files), at a small
// part of the time and memory, and can be streamed while the batch runs.
//
// File names are bytes. A name that is not valid UTF-8 is written with each
// bad byte as U+FFFD, and the exact bytes follow in "inputBytes" (or
// "outputBytes") as lower-case hex digits.
#pragma once

#include <string>
#include <vector>

#include "report_json.h"

namespace ostrel::cli {

// Whether `text` is valid UTF-8.
bool IsUtf8(const std::string& text);

// The report's text before the first file entry.
std::string ReportHead();
// The entry of one file in the report's "files" list; `first` when it is the
// list's first entry.
std::string FileEntryText(const FileRecord& file, bool withLines, bool first);
// The text after the last entry; `entries` is how many were written.
std::string ReportTail(std::size_t entries, const std::string& interruption);

// The whole report.
std::string ReportText(const std::vector<FileRecord>& files, bool withLines,
                       const std::string& interruption = {});

}  // namespace ostrel::cli
