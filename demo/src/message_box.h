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

}  // namespace demo
