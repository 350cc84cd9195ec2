// SPDX-License-Identifier: Apache-2.0
#include "about_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

#include "program_icons.h"
#include "strings.h"

namespace demo {

// The grid puts the icon across both rows on the left, the version above the maker in the middle
// column, and OK across both rows on the right.
AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("aboutDialog");
  setWindowTitle(QString::fromUtf8(kAboutCaption));
  auto* icon = new QLabel(this);  // owned by the dialog, like every child below
  icon->setPixmap(ProgramIcon().pixmap(32, 32));
  auto* version = new QLabel(QString::fromUtf8(kAboutVersion), this);
  version->setObjectName("versionLabel");
  auto* maker = new QLabel(QString::fromUtf8(kAboutMaker), this);
  maker->setObjectName("makerLabel");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  // Passing this installs the grid as the dialog's layout.
  auto* layout = new QGridLayout(this);
  layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  layout->addWidget(version, 0, 1);
  layout->addWidget(maker, 1, 1);
  layout->addWidget(buttons, 0, 2, 2, 1, Qt::AlignTop);
  // SetFixedSize holds the dialog at its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace demo
