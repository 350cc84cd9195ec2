// Routes the stderr output of Leptonica and libtiff into the MessageCapture of
// the calling thread (and drops it when there is none).
#include "library_messages.h"

#include <leptonica/allheaders.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace imagekit::detail {
namespace {

// Points at the text of this thread's innermost live MessageCapture; while it is null, both
// handlers drop what the libraries send.
thread_local std::string* tCaptureSink = nullptr;

void Append(const char* text) {
  if (tCaptureSink && text) tCaptureSink->append(text);
}

extern "C" void LeptonicaHandler(const char* text) {
  Append(text);
}

extern "C" void TiffHandler(const char* module, const char* format, va_list args) {
  // Returning before formatting skips the vsnprintf work when nothing on this thread collects.
  if (!tCaptureSink) return;
  char buffer[512];
  // Messages longer than 511 characters are cut to fit the buffer.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  if (module) {
    Append(module);
    Append(": ");
  }
  Append(buffer);
  Append("\n");
}

}  // namespace

void SilenceCodecLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    leptSetStderrHandler(LeptonicaHandler);
    TIFFSetErrorHandler(TiffHandler);
    // With no warning handler installed, libtiff warnings are neither printed nor captured; only
    // errors reach the sink.
    TIFFSetWarningHandler(nullptr);
  });
}

// Keeps the outer sink so that nested captures, destroyed in reverse order on one thread, hand
// collection back to it.
MessageCapture::MessageCapture() : previous_(tCaptureSink) {
  SilenceCodecLibraries();
  tCaptureSink = &text_;
}

MessageCapture::~MessageCapture() {
  tCaptureSink = previous_;
}

std::string MessageCapture::Text() const {
  std::string text = text_;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) {
    text.replace(at, 1, "; ");
  }
  return text;
}

std::string WithDetails(const std::string& reason, const MessageCapture& capture) {
  const std::string details = capture.Text();
  return details.empty() ? reason : reason + " (" + details + ")";
}

}  // namespace imagekit::detail
