/* SPDX-License-Identifier: Apache-2.0 */
// File names as the tool prints them: a name with control characters (a
// newline, an escape sequence) would split a message or drive the terminal,
// so it is quoted the way the shell reads it back, as `ls` does.
#pragma once

#include <string>

namespace ostrel::cli {

// `name` itself when it holds no control character; else $'...' with each
// control character, backslash and quote escaped (\n, \t, \r, \e, \ooo).
std::string QuotedName(const std::string& name);

}  // namespace ostrel::cli
