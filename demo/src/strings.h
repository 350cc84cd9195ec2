// The texts the program shows, in one place.
#pragma once

namespace demo {

inline constexpr char kMainWindowTitle[] = "Ostrel DEMO";
inline constexpr char kApplicationTitle[] = "Dunmere DEMO";  // message boxes, settings
inline constexpr char kProfileKey[] = "Local AppWizard-Generated Applications";
inline constexpr char kDocumentBaseName[] = "OstrelDEMO";  // untitled documents: OstrelDEMO1, ...
inline constexpr char kOpenDialogTitle[] = "Open image file";
inline constexpr char kMonoImageTitle[] = "Mono Image";
inline constexpr char kRemoveBoxesTitle[] = "Remove boxes image";
inline constexpr char kIdleMessage[] = "Ready";
inline constexpr char kAboutCaption[] = "About Ostrel Demo";
inline constexpr char kAboutVersion[] = "Ostrel Demo Version 1.0";
inline constexpr char kAboutMaker[] = "Made by the Ostrel developers";
inline constexpr char kFailedToOpen[] = "Failed to open document.";
inline constexpr char kJpegEndsEarly[] =
    "The file ends before the image does: the missing part is shown grey.";
inline constexpr char kNoWritableFormat[] =
    "Cannot save here: the file's extension names no format that can be written.";
inline constexpr char kNothingToSave[] = "The document has no image to save.";
inline constexpr char kRecentFilePlaceholder[] = "Recent File";
inline constexpr char kRecentFileSection[] = "Recent File List";

}  // namespace demo
