// SPDX-License-Identifier: Apache-2.0
// Routes the stderr output of Leptonica and libtiff into the MessageCapture of
// the calling thread (and drops it when there is none).
#include "limits/library_messages.h"

#include <leptonica/allheaders.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace imagekit::detail {
namespace {

// The sinks are per thread, so a handler fills only the capture opened on the thread that calls
// it, and a null sink drops the message. Each constructor saves the current pointer and each
// destructor restores it, so captures nest like a stack.
thread_local std::string* tCaptureSink = nullptr;
thread_local std::string* tDamageSink = nullptr;
// Held from a ConsoleCapture's constructor until its Finish, because redirecting descriptors 1 and
// 2 affects the whole process; LockStandardStreams hands out the same mutex.
std::mutex gConsoleMutex;

// Trailing newlines and spaces go first, so a final newline does not become a dangling "; ". For
// example, "a\nb\n\n" becomes "a; b".
std::string JoinLines(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) {
    text.replace(at, 1, "; ");
  }
  return text;
}

void Append(const char* text) {
  if (tCaptureSink && text) tCaptureSink->append(text);
}

extern "C" void LeptonicaHandler(const char* text) {
  Append(text);
}

// Every error counts; of the warnings, those of libtiff's codecs, which name
// their decoding functions as the module ("Fax4Decode", "LZWDecode", ...).
void NoteDamage(const char* module, const char* text, bool error) {
  // Only the first report is kept: once the sink holds text, later reports are ignored.
  if (!tDamageSink || !tDamageSink->empty()) return;
  // A warning counts only when its module name contains "Decode"; a warning with no module never
  // counts.
  if (!error && (!module || !std::strstr(module, "Decode"))) return;
  *tDamageSink = module ? std::string(module) + ": " + text : std::string(text);
}

extern "C" void TiffWarningHandler(const char* module, const char* format, va_list args) {
  if (!tDamageSink) return;
  char buffer[512];
  // Messages longer than 511 characters are cut short by the fixed buffer.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  NoteDamage(module, buffer, false);
}

extern "C" void TiffHandler(const char* module, const char* format, va_list args) {
  // The work of formatting is skipped when neither sink is open. Errors are noted as damage first;
  // then, given the "module: " prefix and a newline, they are appended to the capture so that
  // JoinLines can later join them.
  if (!tCaptureSink && !tDamageSink) return;
  char buffer[512];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  NoteDamage(module, buffer, true);
  if (!tCaptureSink) return;
  if (module) {
    Append(module);
    Append(": ");
  }
  Append(buffer);
  Append("\n");
}

}  // namespace

// These ignore the handle and its user data and share the formatting of the process-wide handlers.
int TiffHandleError(TIFF*, void*, const char* module, const char* format, va_list args) {
  TiffHandler(module, format, args);
  return 1;
}

int TiffHandleWarning(TIFF*, void*, const char* module, const char* format, va_list args) {
  TiffWarningHandler(module, format, args);
  return 1;
}

// call_once installs the handlers exactly once, even when several threads construct captures at
// the same time.
void SilenceCodecLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    leptSetStderrHandler(LeptonicaHandler);
    TIFFSetErrorHandler(TiffHandler);
    TIFFSetWarningHandler(TiffWarningHandler);
  });
}

// The handlers are installed before the sink is set, so even the first capture receives messages.
MessageCapture::MessageCapture() : previous_(tCaptureSink) {
  SilenceCodecLibraries();
  tCaptureSink = &text_;
}

MessageCapture::~MessageCapture() {
  tCaptureSink = previous_;
}

DecodeDamage::DecodeDamage() : previous_(tDamageSink) {
  SilenceCodecLibraries();
  tDamageSink = &text_;
}

DecodeDamage::~DecodeDamage() {
  tDamageSink = previous_;
}

std::string MessageCapture::Text() const {
  return JoinLines(text_);
}

ConsoleCapture::ConsoleCapture() {
  // The mutex is locked before anything can fail and stays locked even when tmpfile fails, because
  // Finish always unlocks it. The flush keeps text that stdio already buffered out of the capture.
  gConsoleMutex.lock();
  std::fflush(stdout);
  std::fflush(stderr);
  sink_ = std::tmpfile();
  if (!sink_) return;
  savedStdout_ = ::dup(1);
  savedStderr_ = ::dup(2);
  // The capture is active only when both saves and both redirections succeed.
  active_ = savedStdout_ >= 0 && savedStderr_ >= 0 && ::dup2(::fileno(sink_), 1) >= 0 &&
            ::dup2(::fileno(sink_), 2) >= 0;
}

ConsoleCapture::~ConsoleCapture() {
  Finish();
}

std::string ConsoleCapture::Finish() {
  // The finished_ flag makes the unlock happen once; the destructor calls Finish, so an abandoned
  // capture still releases the mutex.
  if (finished_) return text_;
  finished_ = true;
  // Flushing before the descriptors are restored sends what was buffered during the capture into
  // the temporary file.
  std::fflush(stdout);
  std::fflush(stderr);
  if (savedStdout_ >= 0) {
    ::dup2(savedStdout_, 1);
    ::close(savedStdout_);
  }
  if (savedStderr_ >= 0) {
    ::dup2(savedStderr_, 2);
    ::close(savedStderr_);
  }
  if (sink_) {
    std::rewind(sink_);
    char buffer[512];
    std::size_t n = 0;
    // The size is checked before each 512-byte chunk, so the kept text can pass 4096 bytes by up
    // to 511.
    while ((n = std::fread(buffer, 1, sizeof buffer, sink_)) > 0 && text_.size() < 4096) {
      text_.append(buffer, n);
    }
    std::fclose(sink_);
  }
  active_ = false;
  sink_ = nullptr;
  gConsoleMutex.unlock();
  text_ = JoinLines(text_);
  return text_;
}

// For example, the reason "cannot read the PNG header" with the captured "bad CRC" becomes "cannot
// read the PNG header (bad CRC)".
std::string WithDetails(const std::string& reason, const MessageCapture& capture) {
  const std::string details = capture.Text();
  return details.empty() ? reason : reason + " (" + details + ")";
}

}  // namespace imagekit::detail

namespace imagekit {

// A caller that prints to the standard streams can hold this lock to keep its output out of a
// running capture.
std::unique_lock<std::mutex> LockStandardStreams() {
  return std::unique_lock<std::mutex>(detail::gConsoleMutex);
}

}  // namespace imagekit
