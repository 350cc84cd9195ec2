// SPDX-License-Identifier: Apache-2.0
#include "command_table.h"

#include "command_ids.h"
#include "strings.h"

namespace demo {

namespace {

// Wraps one chord, a key with its modifiers OR'd in, as a QKeySequence. A command with several
// accelerators lists one Keys call per alternative: Undo answers both Ctrl+Z and Alt+Backspace,
// and Zoom In answers Ctrl+Plus and Ctrl+Equal, so the unshifted '=' key works too.
QKeySequence Keys(QKeyCombination combination) {
  return QKeySequence(combination);
}

}  // namespace

// The table is a function-local static, built once on the first call; C++ makes that first
// initialization thread-safe. Each entry gives the command number, the menu text, the prompt
// (status-bar text before '\n', tooltip after it), the accelerators and whether the command is
// checkable, which defaults to false. The entries marked true are Toolbar, Status Bar, Enhanced
// Rules, Fit Page, Fit Width and Show Found Rows. The recent-file numbers 57616 to 57619 have no
// entry here; their entries use kRecentFilePrompt instead.
const QList<CommandSpec>& CommandSpecs() {
  // Accelerators are given as keys, not as the toolkit's standard sequences,
  // so that they are the same on every platform.
  static const QList<CommandSpec> specs = {
      {kFileNew, "&New", "Create a new document\nNew", {Keys(Qt::CTRL | Qt::Key_N)}},
      {kFileOpen, "&Open...", "Open an existing document\nOpen", {Keys(Qt::CTRL | Qt::Key_O)}},
      {kFileClose, "&Close", "Close the active document\nClose", {}},
      {kFileSave, "&Save", "Save the active document\nSave", {Keys(Qt::CTRL | Qt::Key_S)}},
      {kFileSaveAs, "Save &As...", "Save the active document with a new name\nSave As", {}},
      {kFilePrint, "&Print...", "Print the active document\nPrint", {Keys(Qt::CTRL | Qt::Key_P)}},
      {kFilePrintPreview,
       "Print Pre&view",
       "Display full pages as they will be printed\nPrint Preview",
       {}},
      {kFilePrintSetup,
       "P&rint Setup...",
       "Change the printer, the paper and the printing options\nPrint Setup",
       {}},
      {kAppExit, "E&xit", "Quit the application; prompts to save documents\nExit", {}},
      {kEditUndo,
       "&Undo",
       "Undo the last action\nUndo",
       {Keys(Qt::CTRL | Qt::Key_Z), Keys(Qt::ALT | Qt::Key_Backspace)}},
      {kEditCut,
       "Cu&t",
       "Cut the selection and put it on the Clipboard\nCut",
       {Keys(Qt::CTRL | Qt::Key_X), Keys(Qt::SHIFT | Qt::Key_Delete)}},
      {kEditCopy,
       "&Copy",
       "Copy the selection and put it on the Clipboard\nCopy",
       {Keys(Qt::CTRL | Qt::Key_C), Keys(Qt::CTRL | Qt::Key_Insert)}},
      {kEditPaste,
       "&Paste",
       "Insert Clipboard contents\nPaste",
       {Keys(Qt::CTRL | Qt::Key_V), Keys(Qt::SHIFT | Qt::Key_Insert)}},
      {kNextPane, "Next Pane", "Switch to the next window pane\nNext Pane", {Keys(Qt::Key_F6)}},
      {kPrevPane,
       "Previous Pane",
       "Switch back to the previous window pane\nPrevious Pane",
       {Keys(Qt::SHIFT | Qt::Key_F6)}},
      {kViewToolbar, "&Toolbar", "Show or hide the toolbar\nToggle ToolBar", {}, true},
      {kViewStatusBar, "&Status Bar", "Show or hide the status bar\nToggle StatusBar", {}, true},
      {kDecreaseColorDepth,
       "&Decrease Color Depth",
       "Decrease Color Depth\nDecrease Color Depth",
       {Keys(Qt::CTRL | Qt::Key_D)}},
      {kRemoveBoxes, "&Remove Boxes", kRemoveBoxesPrompt, {Keys(Qt::CTRL | Qt::Key_R)}},
      {kRemoveBoxesEnhanced,
       "&Enhanced Rules",
       "Remove Boxes finds rows with the library's enhanced rules (dashed, faded, skewed, "
       "stacked rows); off, with the classic rules\nEnhanced Rules",
       {},
       true},
      {kViewZoomIn,
       "Zoom &In",
       "Show the image larger\nZoom In",
       {Keys(Qt::CTRL | Qt::Key_Plus), Keys(Qt::CTRL | Qt::Key_Equal)}},
      {kViewZoomOut,
       "Zoom &Out",
       "Show the image smaller\nZoom Out",
       {Keys(Qt::CTRL | Qt::Key_Minus)}},
      {kViewActualSize,
       "&Actual Size",
       "Show the image at its natural size (100 %)\nActual Size",
       {Keys(Qt::CTRL | Qt::Key_0)}},
      {kViewFitPage,
       "Fit &Page",
       "Show the whole page in the window\nFit Page",
       {Keys(Qt::CTRL | Qt::Key_1)},
       true},
      {kViewFitWidth,
       "Fit &Width",
       "Show the page's width in the window\nFit Width",
       {Keys(Qt::CTRL | Qt::Key_2)},
       true},
      {kViewNextPage,
       "&Next Page",
       "Show the next page of the file\nNext Page",
       {Keys(Qt::CTRL | Qt::Key_PageDown)}},
      {kViewPreviousPage,
       "P&revious Page",
       "Show the previous page of the file\nPrevious Page",
       {Keys(Qt::CTRL | Qt::Key_PageUp)}},
      {kViewShowFoundRows,
       "Show &Found Rows",
       "Draw over a Remove Boxes result the rows and boxes found and, in red, the pixels "
       "erased\nShow Found Rows",
       {Keys(Qt::CTRL | Qt::Key_F)},
       true},
      {kWindowNew, "&New Window", "Open another window for the active document\nNew Window", {}},
      {kWindowCascade, "&Cascade", "Arrange windows so they overlap\nCascade Windows", {}},
      {kWindowTile, "&Tile", "Arrange windows as non-overlapping tiles\nTile Windows", {}},
      {kWindowArrange,
       "&Arrange Icons",
       "Arrange icons at the bottom of the window\nArrange Icons",
       {}},
      {kAppAbout,
       "&About Ostrel...",
       "Display program information, version number and copyright\nAbout",
       {}},
  };
  // This is a reference to the static list, so it stays valid for the rest of the program. Every
  // call returns the same object.
  return specs;
}

}  // namespace demo
