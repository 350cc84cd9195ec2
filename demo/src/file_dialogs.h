/* SPDX-License-Identifier: Apache-2.0 */
// The open and save dialogs, set up but not yet shown.
#pragma once

#include <QFileDialog>
#include <memory>

namespace demo {

// "Open image file": an existing file, with the open filter list.
std::unique_ptr<QFileDialog> MakeOpenImageDialog(QWidget* parent);

// The save dialog with the writable formats; `suggestion` preselects a name
// and the filter of its extension. It does not ask about replacing a file:
// the caller does, after adding the filter's extension.
std::unique_ptr<QFileDialog> MakeSaveImageDialog(QWidget* parent, const QString& suggestion);

}  // namespace demo
