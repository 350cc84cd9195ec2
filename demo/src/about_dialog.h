/* SPDX-License-Identifier: Apache-2.0 */
// The About box: the program icon, the version line, the maker, OK.
#pragma once

#include <QDialog>

namespace demo {

class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace demo
