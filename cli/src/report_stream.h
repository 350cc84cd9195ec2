/* SPDX-License-Identifier: Apache-2.0 */
// The report written while the batch runs, a file entry at a time, so that
// its size never matters: to a file (under a temporary name, renamed into
// place when complete) or to standard output.
#pragma once

#include <string>

#include "file_output.h"
#include "report_json.h"

namespace ostrel::cli {

class ReportStream {
 public:
  // No report: every call does nothing.
  ReportStream() = default;
  // A report to `path` ("-": standard output), with every line of each page
  // when `withLines`.
  ReportStream(std::string path, bool withLines, ReportFormat format = ReportFormat::kJson)
      : path_(std::move(path)), withLines_(withLines), format_(format) {}

  bool enabled() const { return !path_.empty(); }
  bool withLines() const { return withLines_; }
  const std::string& path() const { return path_; }

  // Each returns the first error met (later calls then do nothing).
  std::string Open();
  std::string Add(const FileRecord& record);
  std::string Close(const std::string& interruption);

 private:
  std::string Put(const std::string& text);

  std::string path_;
  bool withLines_ = false;
  ReportFormat format_ = ReportFormat::kJson;
  PendingFile file_;
  std::size_t entries_ = 0;
  std::string error_;
};

}  // namespace ostrel::cli
