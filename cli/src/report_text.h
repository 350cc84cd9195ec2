/* SPDX-License-Identifier: Apache-2.0 */
// The JSON report written straight as compact text, a file at a time,
// without building the document tree: it stands for ReportToJson(files), at
// a small part of the time and memory, and can be streamed while the batch
// runs.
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

// The report's text before the first file entry (JSON Lines: the head
// line, with the fields of the document's root but "files" and
// "interrupted").
std::string ReportHead(ReportFormat format = ReportFormat::kJson);
// The entry of one file in the report's "files" list (JSON Lines: its line);
// `first` when it is the list's first entry.
std::string FileEntryText(const FileRecord& file, bool withLines, bool first,
                          ReportFormat format = ReportFormat::kJson);
// The text after the last entry (JSON Lines: the tail line, with
// "interrupted").
std::string ReportTail(const std::string& interruption, ReportFormat format = ReportFormat::kJson);

// The whole report.
std::string ReportText(const std::vector<FileRecord>& files, bool withLines,
                       const std::string& interruption = {},
                       ReportFormat format = ReportFormat::kJson);

}  // namespace ostrel::cli
