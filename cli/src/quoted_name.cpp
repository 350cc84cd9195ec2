// SPDX-License-Identifier: Apache-2.0
#include "quoted_name.h"

#include <algorithm>
#include <cstdio>

namespace ostrel::cli {
namespace {

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7f;
}

}  // namespace

std::string QuotedName(const std::string& name) {
  // Names without any control byte come back unchanged, even when they hold quotes or backslashes.
  if (std::none_of(name.begin(), name.end(), [](char c) { return IsControl(c); })) return name;
  std::string quoted = "$'";
  for (const char raw : name) {
    const auto c = static_cast<unsigned char>(raw);
    switch (c) {
      case '\n':
        quoted += "\\n";
        break;
      case '\t':
        quoted += "\\t";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case 0x1b:
        quoted += "\\e";
        break;
      case '\\':
      case '\'':
        quoted += '\\';
        quoted += raw;
        break;
      default:
        // Any other control byte becomes a backslash and three octal digits, so 0x01 becomes \001.
        // Bytes from 0x80 up are not control bytes and pass through raw.
        if (IsControl(c)) {
          char octal[5];
          std::snprintf(octal, sizeof octal, "\\%03o", c);
          quoted += octal;
        } else {
          quoted += raw;
        }
    }
  }
  return quoted + "'";
}

}  // namespace ostrel::cli
