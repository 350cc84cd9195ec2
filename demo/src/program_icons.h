/* SPDX-License-Identifier: Apache-2.0 */
// Icons drawn by the program itself, so that it needs no icon theme: the
// program icon and the 16x16 toolbar buttons.
#pragma once

#include <QIcon>

namespace demo {

QIcon ProgramIcon();
// The toolbar icon of a command (kFileOpen, kFileSave, kEditCut, kEditCopy,
// kEditPaste, kFilePrint, kAppAbout); a null icon for any other command.
QIcon ToolbarIcon(int commandId);

}  // namespace demo
