/* SPDX-License-Identifier: Apache-2.0 */
// Reading the main frame's menus and toolbar the way a user sees them.
#pragma once

#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QToolBar>

#include "cmain_frame.h"

namespace demo_test {

inline QStringList MenuTitles(CMainFrame& frame) {
  QStringList titles;
  for (QAction* entry : frame.menuBar()->actions()) titles << entry->text();
  return titles;
}

inline QMenu* MenuNamed(CMainFrame& frame, const QString& title) {
  for (QAction* entry : frame.menuBar()->actions()) {
    if (entry->text() == title) return entry->menu();
  }
  return nullptr;
}

// The texts of a menu's items, separators left out.
inline QStringList ItemTexts(const QMenu* menu) {
  QStringList texts;
  if (menu == nullptr) return texts;
  for (QAction* entry : menu->actions()) {
    if (!entry->isSeparator() && entry->isVisible()) texts << entry->text();
  }
  return texts;
}

// The command numbers of a toolbar's buttons, 0 for a separator.
inline QList<int> ToolbarCommands(const QToolBar* bar) {
  QList<int> ids;
  for (QAction* entry : bar->actions()) ids << (entry->isSeparator() ? 0 : entry->data().toInt());
  return ids;
}

}  // namespace demo_test
