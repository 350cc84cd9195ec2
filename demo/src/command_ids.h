/* SPDX-License-Identifier: Apache-2.0 */
// Resource and command identifiers of the demo program. The numbers are the
// program's command numbers; actions carry them as their data so that menus,
// toolbar and accelerators name the same command.
#pragma once

namespace demo {

// Menus, toolbar, accelerator table and main window title.
inline constexpr int kMainFrameResource = 128;  // menu shown while no document is open
inline constexpr int kDocumentResource = 129;   // menu shown while a document is open
inline constexpr int kAboutDialogResource = 100;

// Hint passed to the views when their document has just received a new image.
inline constexpr int kHintNewImage = 1025;
// Hint passed to the views when their document shows another of its pages.
inline constexpr int kHintNewPage = 1026;
// Hint passed to the views when their document has received what Remove
// Boxes found.
inline constexpr int kHintFindings = 1027;

enum CommandId : int {
  kFileNew = 57600,
  kFileOpen = 57601,
  kFileClose = 57602,
  kFileSave = 57603,
  kFileSaveAs = 57604,
  kFilePrintSetup = 57606,
  kFilePrint = 57607,
  kFilePrintDirect = 57608,
  kFilePrintPreview = 57609,
  kFileMruFirst = 57616,  // recent-file entries 57616 .. 57619
  kEditCopy = 57634,
  kEditCut = 57635,
  kEditPaste = 57637,
  kEditUndo = 57643,
  kWindowNew = 57648,
  kWindowArrange = 57649,
  kWindowCascade = 57650,
  kWindowTile = 57651,
  kAppAbout = 57664,
  kAppExit = 57665,
  kNextPane = 57680,
  kPrevPane = 57681,
  kViewToolbar = 59392,
  kViewStatusBar = 59393,
  kDecreaseColorDepth = 32777,
  kRemoveBoxes = 32778,
  // The view's zoom and the pages of a multi-page document.
  kViewZoomIn = 32779,
  kViewZoomOut = 32780,
  kViewActualSize = 32781,
  kViewFitPage = 32782,
  kViewFitWidth = 32783,
  kViewNextPage = 32784,
  kViewPreviousPage = 32785,
  // Remove Boxes with the library's enhanced rules (a check mark).
  kRemoveBoxesEnhanced = 32786,
  // Draws what Remove Boxes found over its result (a check mark).
  kViewShowFoundRows = 32787,
};

// Number of entries of the recent-file list.
inline constexpr int kRecentFileCount = 4;

}  // namespace demo
