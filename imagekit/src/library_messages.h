// Codec libraries print their complaints to stderr. While a MessageCapture
// lives, what Leptonica and libtiff would print on this thread is collected
// instead, so that it can become part of an error text.
#pragma once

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

// `reason`, followed by the captured messages when there are any.
std::string WithDetails(const std::string& reason, const MessageCapture& capture);

// Installs the handlers once per process; called by MessageCapture.
void SilenceCodecLibraries();

}  // namespace imagekit::detail
