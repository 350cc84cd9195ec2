// SPDX-License-Identifier: Apache-2.0
// Runs the demo's QTest suites: all of them, or the one named by the first
// argument (further arguments go to QTest). A first argument that is no
// option and names no suite is an error, so that a renamed suite cannot pass
// by running the others. Settings go to a folder of their own, so that a run
// never touches the user's recent-file list.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "suites.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QTemporaryDir settingsDir;
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());

  const std::map<std::string, std::function<std::unique_ptr<QObject>()>> suites =
      demo_test::AllSuites();
  std::vector<char*> arguments(argv, argv + argc);
  std::vector<std::string> chosen;
  if (argc > 1 && suites.count(argv[1]) != 0) {
    chosen.push_back(argv[1]);
    arguments.erase(arguments.begin() + 1);
  } else if (argc > 1 && argv[1][0] != '-') {
    std::fprintf(stderr, "%s: no suite named %s; the suites are:", argv[0], argv[1]);
    for (const auto& [name, make] : suites) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  } else {
    for (const auto& [name, make] : suites) chosen.push_back(name);
  }
  int failures = 0;
  for (const std::string& name : chosen) {
    std::unique_ptr<QObject> suite = suites.at(name)();
    failures += QTest::qExec(suite.get(), static_cast<int>(arguments.size()), arguments.data());
  }
  return failures == 0 ? 0 : 1;
}
