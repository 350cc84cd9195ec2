/* SPDX-License-Identifier: Apache-2.0 */
// Codec libraries print their complaints to stderr. While a MessageCapture
// lives, what Leptonica and libtiff would print on this thread is collected
// instead, so that it can become part of an error text.
#pragma once

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace imagekit::detail {

class MessageCapture {
 public:
  MessageCapture();
  ~MessageCapture();
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

  // The collected messages, separated by "; ", without trailing blank lines.
  std::string Text() const;

 private:
  std::string text_;
  std::string* previous_;
};

// What libtiff reports while a DecodeDamage lives on this thread: any error
// (a strip it cannot read, a compression it does not know), and its
// decoders' warnings (a bad code, a strip cut short). libtiff goes on after
// most of them, filling the rest of the row or strip, so the page would seem
// whole.
class DecodeDamage {
 public:
  DecodeDamage();
  ~DecodeDamage();
  DecodeDamage(const DecodeDamage&) = delete;
  DecodeDamage& operator=(const DecodeDamage&) = delete;

  bool Found() const { return !text_.empty(); }
  // The first report, "module: message".
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  std::string* previous_;
};

// Some libraries print straight to the standard streams (libwmf writes to
// both). While a ConsoleCapture lives, the process's stdout and stderr go to a
// temporary file and the text is kept; captures are taken one at a time, so
// keep them short.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  // Ends the capture (once) and returns what was printed, lines joined by "; ".
  std::string Finish();

 private:
  bool active_ = false;
  bool finished_ = false;
  int savedStdout_ = -1;
  int savedStderr_ = -1;
  std::FILE* sink_ = nullptr;
  std::string text_;
};

// `reason`, followed by the captured messages when there are any.
std::string WithDetails(const std::string& reason, const MessageCapture& capture);

// libtiff's messages for the handles the layer opens itself (tiff_memory.h),
// routed as above. Leptonica replaces libtiff's process-wide handlers, so
// these are given to each handle.
int TiffHandleError(TIFF* tif, void* data, const char* module, const char* format, va_list args);
int TiffHandleWarning(TIFF* tif, void* data, const char* module, const char* format, va_list args);

// Installs the handlers once per process; called by MessageCapture.
void SilenceCodecLibraries();

}  // namespace imagekit::detail
