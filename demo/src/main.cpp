// SPDX-License-Identifier: Apache-2.0
// OstrelDemo: opens images, makes 1-bit copies and removes the frames of
// character boxes with the Ostrel library, one document window per image.
#include <QApplication>
#include <memory>

#include "ctarnel_app.h"
#include "program_icons.h"
#include "user_prompts.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setWindowIcon(demo::ProgramIcon());
  CTarnelApp app(std::make_unique<demo::DialogPrompts>());
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();  // the program's name
  if (!app.InitInstance(arguments)) return 1;
  return QApplication::exec();
}
