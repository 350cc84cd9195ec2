/* SPDX-License-Identifier: Apache-2.0 */
// The texts the program shows, in one place.
#pragma once

namespace demo {

inline constexpr char kMainWindowTitle[] = "Ostrel DEMO";
inline constexpr char kApplicationTitle[] = "Dunmere DEMO";  // message boxes, settings
inline constexpr char kProfileKey[] = "Local AppWizard-Generated Applications";
inline constexpr char kDocumentBaseName[] = "OstrelDEMO";  // untitled documents: OstrelDEMO1, ...
inline constexpr char kOpenDialogTitle[] = "Open image file";
// Results are titled after their source: "form.png, page 2 - boxes removed".
inline constexpr char kMonoImageWhat[] = "mono image";
inline constexpr char kRemoveBoxesWhat[] = "boxes removed";
inline constexpr char kRemoveBoxesFailed[] = "Remove Boxes failed: the library returned no image";
inline constexpr char kIdleMessage[] = "Ready";
inline constexpr char kAboutCaption[] = "About Ostrel Demo";
inline constexpr char kAboutVersion[] = "Ostrel Demo Version 1.0";
inline constexpr char kAboutMaker[] = "Made by the Ostrel developers";
inline constexpr char kFailedToOpen[] = "Failed to open document.";
inline constexpr char kPartialPageNote[] =
    "What could be read is shown; the rows that could not are white.";
inline constexpr char kResultSuffixClean[] = "clean";
inline constexpr char kResultSuffixMono[] = "mono";
// RunRemoveBoxes returns nothing for a page whose bitsPerPixel is not 1, which is the case this
// message answers.
inline constexpr char kRemoveBoxesNeedsOneBit[] =
    "Remove Boxes needs a 1-bit page: make one with Color > Decrease Color Depth";
// Holds two texts separated by a newline.
inline constexpr char kRemoveBoxesPrompt[] =
    "Remove the frames of character boxes from the page\nRemove Boxes";
// Read as QSettings keys, the slash splits each of these three into a group and a key, for example
// group "Remove Boxes" and key "Enhanced Rules".
inline constexpr char kEnhancedRulesKey[] = "Remove Boxes/Enhanced Rules";
inline constexpr char kShowFoundRowsKey[] = "View/Show Found Rows";
inline constexpr char kZoomKey[] = "View/Zoom";
inline constexpr char kNoWritableFormat[] =
    "Cannot save here: the file's extension names no format that can be written.";
inline constexpr char kNothingToSave[] = "The document has no image to save.";
inline constexpr char kRecentFilePlaceholder[] = "Recent File";
// RecentFileList::Load and Save open this name as the settings group holding File1 .. FileN, so
// renaming it leaves lists that were already saved unread.
inline constexpr char kRecentFileSection[] = "Recent File List";

}  // namespace demo
