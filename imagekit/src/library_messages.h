// Codec libraries print their complaints to stderr. While a MessageCapture
// lives, what Leptonica and libtiff would print on this thread is collected
// instead, so that it can become part of an error text.
#pragma once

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

// Installs the handlers once per process; called by MessageCapture.
void SilenceCodecLibraries();

}  // namespace imagekit::detail
