// SPDX-License-Identifier: Apache-2.0
#include "suites.h"

namespace demo_test {

// A fresh map from suite name to factory on each call. std::map keeps the names sorted, so a run
// of all suites goes in name order, not the order written here.
std::map<std::string, std::function<std::unique_ptr<QObject>()>> AllSuites() {
  return {
      {"Geometry", MakeGeometrySuite}, {"Startup", MakeStartupSuite},
      {"Menus", MakeMenusSuite},       {"Open", MakeOpenSuite},
      {"Commands", MakeCommandsSuite}, {"RecentFiles", MakeRecentFilesSuite},
      {"View", MakeViewSuite},         {"Printing", MakePrintingSuite},
      {"Saving", MakeSavingSuite},     {"Screenshots", MakeScreenshotsSuite},
      {"Windows", MakeWindowsSuite},   {"Pages", MakePagesSuite},
  };
}

}  // namespace demo_test
