/* SPDX-License-Identifier: Apache-2.0 */
// What every command shows: its menu text, its status-bar prompt and
// tooltip, and its accelerator keys.
#pragma once

#include <QKeySequence>
#include <QList>

namespace demo {

struct CommandSpec {
  int id;
  const char* text;    // menu text with its '&' mnemonic
  const char* prompt;  // status-bar prompt, '\n', tooltip
  QList<QKeySequence> keys;
  bool checkable = false;
};

// Every command that has a menu entry, a toolbar button or an accelerator.
const QList<CommandSpec>& CommandSpecs();

// The prompt of the recent-file entries.
inline constexpr char kRecentFilePrompt[] = "Open this document";

}  // namespace demo
