/* SPDX-License-Identifier: Apache-2.0 */
// The program's message boxes: the application title as caption, wide
// enough that the caption is never cut short.
#pragma once

#include <QMessageBox>
#include <memory>

namespace demo {

std::unique_ptr<QMessageBox> MakeMessageBox(QMessageBox::Icon icon, const QString& text,
                                            QMessageBox::StandardButtons buttons, QWidget* parent);

// A message about the file at `path`: its full path, a blank line, `text`.
QString AboutFile(const QString& path, const QString& text);

// The question asked before an existing file is replaced.
QString ReplaceQuestion(const QString& path);

// The warning for a file whose page did not decode whole: the image
// layer's reason (which names the format and the rows read), then what the
// window shows.
QString PartialPageWarning(const QString& reason);

// The question asked before a document of `pageCount` pages is saved to
// `path`, whose format holds one page: only page `page` (1-based) is written.
QString DropPagesQuestion(const QString& path, int page, int pageCount);

// The question asked before a modified document `title` is closed.
QString SaveChangesQuestion(const QString& title);

}  // namespace demo
