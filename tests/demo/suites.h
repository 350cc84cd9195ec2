/* SPDX-License-Identifier: Apache-2.0 */
// The demo test suites, by name.
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace demo_test {

std::map<std::string, std::function<std::unique_ptr<QObject>()>> AllSuites();

// Each factory returns a new suite object owned by the caller. A suite declared here runs from the
// test runner only if AllSuites also lists it under a name.
std::unique_ptr<QObject> MakeGeometrySuite();
std::unique_ptr<QObject> MakeStartupSuite();
std::unique_ptr<QObject> MakeMenusSuite();
std::unique_ptr<QObject> MakeOpenSuite();
std::unique_ptr<QObject> MakeCommandsSuite();
std::unique_ptr<QObject> MakeRecentFilesSuite();
std::unique_ptr<QObject> MakeViewSuite();
std::unique_ptr<QObject> MakePrintingSuite();
std::unique_ptr<QObject> MakeSavingSuite();
std::unique_ptr<QObject> MakeScreenshotsSuite();
std::unique_ptr<QObject> MakeWindowsSuite();
std::unique_ptr<QObject> MakePagesSuite();

}  // namespace demo_test
