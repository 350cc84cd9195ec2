// SPDX-License-Identifier: Apache-2.0
#include "report_stream.h"

#include "imagekit/imagekit.h"
#include "report_text.h"

namespace ostrel::cli {
namespace {

// Views the string's bytes without copying, so the span is valid only while `text` lives.
std::span<const std::uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string ReportStream::Put(const std::string& text) {
  // Once an error is stored, every later Put returns it without writing, so the report stops at
  // the first failure.
  if (!error_.empty() || !enabled()) return error_;
  if (path_ == "-") {
    // A decoder that captures the console (libwmf's) must not take these bytes.
    const auto streams = imagekit::LockStandardStreams();
    error_ = WriteFileSafely("-", BytesOf(text));
  } else {
    error_ = file_.Append(BytesOf(text));
  }
  return error_;
}

std::string ReportStream::Open() {
  if (!enabled()) return {};
  if (path_ != "-") {
    error_ = file_.Open(path_);
    if (!error_.empty()) return error_;
  }
  return Put(ReportHead(format_));
}

std::string ReportStream::Add(const FileRecord& record) {
  if (!enabled()) return {};
  // entries_ counts calls, not successful writes, so only the very first entry goes out without a
  // leading comma.
  const std::string error = Put(FileEntryText(record, withLines_, entries_ == 0, format_));
  ++entries_;
  return error;
}

std::string ReportStream::Close(const std::string& interruption) {
  if (!enabled()) return {};
  // The pending file is committed only when the tail was written without error; standard output
  // has nothing to commit.
  if (Put(ReportTail(interruption, format_)).empty() && path_ != "-") error_ = file_.Commit();
  return error_;
}

}  // namespace ostrel::cli
