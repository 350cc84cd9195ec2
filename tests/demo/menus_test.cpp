// SPDX-License-Identifier: Apache-2.0
// The two menu sets, the toolbar, the accelerators, the status bar and the
// enabled state of every command for each kind of active document.
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>

#include "about_dialog.h"
#include "cchild_frame.h"
#include "cmain_frame.h"
#include "command_ids.h"
#include "ctarnel_doc.h"
#include "demo_fixture.h"
#include "menu_inspection.h"
#include "suites.h"

using namespace demo;

namespace demo_test {
namespace {

// The commands whose enabled state EnabledStates reads back. A command left out of this list is
// never checked, so a new command needs an entry here and in the expected sets of
// EnabledStates_data.
const QList<int> kCheckedCommands = {kFileNew,
                                     kFileOpen,
                                     kFileClose,
                                     kFileSave,
                                     kFileSaveAs,
                                     kFilePrint,
                                     kAppExit,
                                     kAppAbout,
                                     kEditCopy,
                                     kEditCut,
                                     kEditPaste,
                                     kEditUndo,
                                     kNextPane,
                                     kPrevPane,
                                     kWindowNew,
                                     kWindowCascade,
                                     kWindowTile,
                                     kWindowArrange,
                                     kDecreaseColorDepth,
                                     kRemoveBoxes,
                                     kViewToolbar,
                                     kViewStatusBar,
                                     kViewZoomIn,
                                     kViewZoomOut,
                                     kViewActualSize,
                                     kViewFitPage,
                                     kViewFitWidth,
                                     kViewNextPage,
                                     kViewPreviousPage,
                                     kFilePrintPreview,
                                     kFilePrintSetup,
                                     kRemoveBoxesEnhanced,
                                     kViewShowFoundRows};

// Joins the ids with spaces, e.g. {3, 17} becomes "3 17". A failing QCOMPARE then prints both
// lists in full instead of only reporting that they differ.
QString Describe(const QList<int>& ids) {
  QStringList parts;
  for (int id : ids) parts << QString::number(id);
  return parts.join(' ');
}

// Each slot builds its own AppUnderTest, so frames, documents and menus do not carry over from one
// test to the next; stored settings are the shared state, and init clears them.
class MenusSuite : public QObject {
  Q_OBJECT
 private slots:
  // Runs before every test function, so recent files and bar visibility saved by one test cannot
  // change what the next one sees.
  void init() { DemoSettings().clear(); }

  // With no document open the frame shows the short menu set, which holds only the commands that
  // need no document.
  void ShortMenuWithoutDocument() {
    AppUnderTest test;
    QVERIFY(test.Start());
    CMainFrame& frame = test.frame();
    QCOMPARE(ItemTexts(MenuNamed(frame, "&File")),
             QStringList({"&Open...", "Recent File", "E&xit"}));
    QCOMPARE(ItemTexts(MenuNamed(frame, "&View")), QStringList({"&Toolbar", "&Status Bar"}));
    QCOMPARE(ItemTexts(MenuNamed(frame, "&Help")), QStringList({"&About Ostrel..."}));
    // The recent-file slot is greyed until the list has an entry.
    for (QAction* entry : MenuNamed(frame, "&File")->actions()) {
      if (entry->text() == "Recent File") QVERIFY(!entry->isEnabled());
    }
  }

  void FullMenuWithDocument() {
    AppUnderTest test;
    QVERIFY(test.Start());
    // OnFileNew creates an untitled document whose window is captioned "OstrelDEMO1". Settle lets
    // pending menu and window updates run before the menus are read.
    test.app().OnFileNew();
    Settle();
    CMainFrame& frame = test.frame();
    // shownMenu reports which menu set is up: 129 while a document is open, and 128 once the last
    // one closes, as checked at the end of this test.
    QCOMPARE(frame.shownMenu(), 129);
    QCOMPARE(MenuTitles(frame), QStringList({"&File", "&Edit", "&View", "&Color", "&Remove Boxes",
                                             "&Window", "&Help"}));
    QCOMPARE(ItemTexts(MenuNamed(frame, "&File")),
             QStringList({"&Open...", "&Close", "&Save", "Save &As...", "&Print...",
                          "Print Pre&view", "P&rint Setup...", "Recent File", "E&xit"}));
    QCOMPARE(ItemTexts(MenuNamed(frame, "&Edit")), QStringList({"&Copy", "&Paste"}));
    QCOMPARE(ItemTexts(MenuNamed(frame, "&Color")), QStringList({"&Decrease Color Depth"}));
    QCOMPARE(ItemTexts(MenuNamed(frame, "&Remove Boxes")),
             QStringList({"&Remove Boxes", "&Enhanced Rules"}));
    QCOMPARE(ItemTexts(MenuNamed(frame, "&View")),
             QStringList({"&Toolbar", "&Status Bar", "Zoom &In", "Zoom &Out", "&Actual Size",
                          "Fit &Page", "Fit &Width", "&Next Page", "P&revious Page",
                          "Show &Found Rows"}));
    QMenu* window = MenuNamed(frame, "&Window");
    // The Window menu's list of open windows is filled in response to aboutToShow, so the signal
    // is emitted by hand before the items are read.
    emit window->aboutToShow();
    // The first four items are the fixed window commands. From index 4 on there is one numbered
    // entry per open window, here only the new document's.
    QCOMPARE(ItemTexts(window).mid(0, 4),
             QStringList({"&New Window", "&Cascade", "&Tile", "&Arrange Icons"}));
    QCOMPARE(ItemTexts(window).mid(4), QStringList({"&1 OstrelDEMO1"}));
    // Menu items carry their command numbers.
    QCOMPARE(frame.action(kDecreaseColorDepth)->text(), QString("&Decrease Color Depth"));
    // Each item's data holds its command number, the same value that action() looks up and
    // ToolbarCommands reads.
    QCOMPARE(MenuNamed(frame, "&Color")->actions().front()->data().toInt(), 32777);
    QCOMPARE(MenuNamed(frame, "&Remove Boxes")->actions().front()->data().toInt(), 32778);

    // Closing the last document brings the short menu back.
    test.app().OnFileClose();
    Settle();
    QCOMPARE(frame.shownMenu(), 128);
    // With no document left, the frame caption falls back to the bare application title.
    QCOMPARE(frame.windowTitle(), QString("Ostrel DEMO"));
  }

  void Toolbar() {
    AppUnderTest test;
    QVERIFY(test.Start());
    // The standard buttons, Remove Boxes, then the zoom: out, in, 100 %,
    // fit page, fit width.
    QCOMPARE(ToolbarCommands(test.frame().toolBar()),
             QList<int>({57601, 57603, 0, 57635, 57634, 57637, 0, 57607, 0, 57664, 0, 32778, 0,
                         kViewZoomOut, kViewZoomIn, kViewActualSize, kViewFitPage, kViewFitWidth}));
    // Every button other than a separator must carry an icon.
    for (QAction* button : test.frame().toolBar()->actions()) {
      if (!button->isSeparator()) QVERIFY(!button->icon().isNull());
    }
    // The tooltip is the short name of the command, without the ampersand and ellipsis of the menu
    // text "&Open...".
    QCOMPARE(test.frame().action(kFileOpen)->toolTip(), QString("Open"));
  }

  // Each row names a kind of document and the exact set of commands from kCheckedCommands expected
  // to be enabled. Each set is built on the one before, so a command added to always is expected
  // in every row.
  void EnabledStates_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QList<int>>("enabled");
    const QList<int> always = {
        kFileNew,          kFileOpen,      kAppExit,        kAppAbout,
        kViewToolbar,      kViewStatusBar, kFilePrintSetup, kRemoveBoxesEnhanced,
        kViewShowFoundRows};
    const QList<int> withDocument =
        always + QList<int>{kFileClose,     kFileSave,         kFileSaveAs,
                            kFilePrint,     kFilePrintPreview, kWindowNew,
                            kWindowCascade, kWindowTile,       kWindowArrange};
    QTest::newRow("no document") << "none" << always;
    QTest::newRow("new document, no image") << "empty" << withDocument;
    // Zoom and Copy need a decoded image, so they are added only on top of withDocument and not
    // for the empty document.
    const QList<int> withImage =
        withDocument + QList<int>{kViewZoomIn,  kViewZoomOut,  kViewActualSize,
                                  kViewFitPage, kViewFitWidth, kEditCopy};
    // Colour and grey images enable Decrease Color Depth, while only the 1-bit image enables
    // Remove Boxes; no row expects both.
    QTest::newRow("colour image") << "colour" << withImage + QList<int>{kDecreaseColorDepth};
    QTest::newRow("grey image") << "grey" << withImage + QList<int>{kDecreaseColorDepth};
    QTest::newRow("1-bit image") << "mono" << withImage + QList<int>{kRemoveBoxes};
  }
  // Opens the row's kind of document, then collects each command from kCheckedCommands whose
  // action is enabled.
  void EnabledStates() {
    QFETCH(QString, document);
    QFETCH(QList<int>, enabled);
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    // The "none" row matches none of these branches and leaves the frame without a document.
    if (document == "empty") test.app().OnFileNew();
    if (document == "colour") {
      QVERIFY(test.app().OpenDocumentFile(
          files.Write("c.png", ColourImage(30, 20), imagekit::OutputFormat::kPng)));
    }
    if (document == "grey") {
      QVERIFY(test.app().OpenDocumentFile(
          files.Write("g.png", GreyImage(30, 20), imagekit::OutputFormat::kPng)));
    }
    if (document == "mono") {
      QVERIFY(test.app().OpenDocumentFile(
          files.Write("m.png", FormImage(), imagekit::OutputFormat::kPng)));
    }
    // Settle runs pending updates, so the enabled states read below reflect the document just
    // opened.
    Settle();
    QList<int> actual;
    for (int id : kCheckedCommands) {
      if (test.frame().action(id)->isEnabled()) actual << id;
    }
    // Both lists are sorted, so the comparison ignores the order of kCheckedCommands and the order
    // in which the row built its set.
    std::sort(actual.begin(), actual.end());
    std::sort(enabled.begin(), enabled.end());
    QCOMPARE(Describe(actual), Describe(enabled));
  }

  // Each row pairs a key sequence with the one command it must reach. Several commands have two
  // bindings, e.g. 57643 on both Ctrl+Z and Alt+Backspace.
  void Accelerators_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("command");
    QTest::newRow("Ctrl+N") << QKeySequence(Qt::CTRL | Qt::Key_N) << 57600;
    QTest::newRow("Ctrl+O") << QKeySequence(Qt::CTRL | Qt::Key_O) << 57601;
    QTest::newRow("Ctrl+S") << QKeySequence(Qt::CTRL | Qt::Key_S) << 57603;
    QTest::newRow("Ctrl+P") << QKeySequence(Qt::CTRL | Qt::Key_P) << 57607;
    QTest::newRow("Ctrl+Z") << QKeySequence(Qt::CTRL | Qt::Key_Z) << 57643;
    QTest::newRow("Ctrl+X") << QKeySequence(Qt::CTRL | Qt::Key_X) << 57635;
    QTest::newRow("Ctrl+C") << QKeySequence(Qt::CTRL | Qt::Key_C) << 57634;
    QTest::newRow("Ctrl+V") << QKeySequence(Qt::CTRL | Qt::Key_V) << 57637;
    QTest::newRow("Alt+Backspace") << QKeySequence(Qt::ALT | Qt::Key_Backspace) << 57643;
    QTest::newRow("Shift+Delete") << QKeySequence(Qt::SHIFT | Qt::Key_Delete) << 57635;
    QTest::newRow("Ctrl+Insert") << QKeySequence(Qt::CTRL | Qt::Key_Insert) << 57634;
    QTest::newRow("Shift+Insert") << QKeySequence(Qt::SHIFT | Qt::Key_Insert) << 57637;
    QTest::newRow("F6") << QKeySequence(Qt::Key_F6) << 57680;
    QTest::newRow("Shift+F6") << QKeySequence(Qt::SHIFT | Qt::Key_F6) << 57681;
    QTest::newRow("Ctrl+D") << QKeySequence(Qt::CTRL | Qt::Key_D) << int(kDecreaseColorDepth);
    QTest::newRow("Ctrl+R") << QKeySequence(Qt::CTRL | Qt::Key_R) << int(kRemoveBoxes);
    QTest::newRow("Ctrl++") << QKeySequence(Qt::CTRL | Qt::Key_Plus) << int(kViewZoomIn);
    QTest::newRow("Ctrl+=") << QKeySequence(Qt::CTRL | Qt::Key_Equal) << int(kViewZoomIn);
    QTest::newRow("Ctrl+-") << QKeySequence(Qt::CTRL | Qt::Key_Minus) << int(kViewZoomOut);
    QTest::newRow("Ctrl+0") << QKeySequence(Qt::CTRL | Qt::Key_0) << int(kViewActualSize);
    // Plain Page Down and Page Up go to the view, which scrolls first.
    QTest::newRow("Ctrl+Page Down")
        << QKeySequence(Qt::CTRL | Qt::Key_PageDown) << int(kViewNextPage);
    QTest::newRow("Ctrl+Page Up") << QKeySequence(Qt::CTRL | Qt::Key_PageUp)
                                  << int(kViewPreviousPage);
  }
  void Accelerators() {
    QFETCH(QKeySequence, keys);
    QFETCH(int, command);
    AppUnderTest test;
    QVERIFY(test.Start());
    QList<int> bound;
    // Scans every action on the frame, not only menu entries, and collects the command number of
    // each one bound to the keys.
    for (QAction* entry : test.frame().actions()) {
      if (entry->shortcuts().contains(keys)) bound << entry->data().toInt();
    }
    // Comparing with a one-element list checks both that the keys are bound and that no second
    // action shares them.
    QCOMPARE(bound, QList<int>({command}));
  }

  void CtrlNMakesADocumentWithoutImage() {
    AppUnderTest test;
    QVERIFY(test.Start());
    // The frame is activated so that the key click reaches its window's shortcuts.
    test.frame().activateWindow();
    QTest::keyClick(&test.frame(), Qt::Key_N, Qt::ControlModifier);
    Settle();
    QCOMPARE(test.app().documents().size(), std::size_t{1});
    QCOMPARE(test.app().documents().front()->title(), QString("OstrelDEMO1"));
    QVERIFY(!test.app().documents().front()->HasImage());
    // A new document has no image, so both image commands stay disabled even though a document is
    // open.
    QVERIFY(!test.frame().action(kDecreaseColorDepth)->isEnabled());
    QVERIFY(!test.frame().action(kRemoveBoxes)->isEnabled());
    // The commands do nothing for a document without an image.
    test.app().OnDecreaseColorDepth();
    test.app().OnRemoveBoxes();
    Settle();
    // The document count stays at 1, so neither command created or replaced a document.
    QCOMPARE(test.app().documents().size(), std::size_t{1});
  }

  void StatusBar() {
    AppUnderTest test;
    QVERIFY(test.Start());
    QStatusBar* bar = test.frame().statusBar();
    QStringList indicators;
    // Only direct children of the status bar are searched, and only labels whose object name
    // begins with "indicator", so the message area and other panes are left out.
    for (QLabel* pane : bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (pane->objectName().startsWith("indicator")) indicators << pane->text();
    }
    QCOMPARE(indicators, QStringList({"CAP", "NUM", "SCRL"}));
    // "Ready" is the idle message shown while no prompt is set.
    QCOMPARE(bar->currentMessage(), QString("Ready"));
    QCOMPARE(test.frame().action(kDecreaseColorDepth)->statusTip(),
             QString("Decrease Color Depth"));
    // The tooltip and the status tip of this command carry the same text.
    QCOMPARE(test.frame().action(kDecreaseColorDepth)->toolTip(), QString("Decrease Color Depth"));
    QCOMPARE(test.frame().action(kFileOpen)->statusTip(), QString("Open an existing document"));
    // A prompt shows while the pointer is on a command and gives way to the idle message.
    QStatusTipEvent show(test.frame().action(kFileOpen)->statusTip());
    // The frame handles the status tip event itself, and a non-empty tip replaces the bar's
    // message.
    QCoreApplication::sendEvent(&test.frame(), &show);
    QCOMPARE(bar->currentMessage(), QString("Open an existing document"));
    // An empty tip must bring back "Ready" rather than leave the bar blank.
    QStatusTipEvent clear{QString()};
    QCoreApplication::sendEvent(&test.frame(), &clear);
    QCOMPARE(bar->currentMessage(), QString("Ready"));
  }

  void ToolbarAndStatusBarCanBeHidden() {
    AppUnderTest test;
    QVERIFY(test.Start());
    // Each trigger toggles the checkable View command, so one trigger of each hides both bars.
    test.frame().action(kViewToolbar)->trigger();
    test.frame().action(kViewStatusBar)->trigger();
    QVERIFY(test.frame().toolBar()->isHidden());
    QVERIFY(test.frame().statusBar()->isHidden());
    // A second trigger of the toolbar command shows the toolbar again, and the action's checked
    // state follows.
    test.frame().action(kViewToolbar)->trigger();
    QVERIFY(!test.frame().toolBar()->isHidden());
    QVERIFY(test.frame().action(kViewToolbar)->isChecked());
  }

  void AboutBox() {
    AppUnderTest test;
    QVERIFY(test.Start());
    // The About command reports through the script, whose counter goes from 0 to 1.
    test.frame().action(kAppAbout)->trigger();
    QCOMPARE(test.script().aboutShown, 1);
    // The dialog is built directly so that its labels can be read without the command having to
    // show it.
    AboutDialog about;
    QCOMPARE(about.windowTitle(), QString("About Ostrel Demo"));
    QCOMPARE(about.findChild<QLabel*>("versionLabel")->text(), QString("Ostrel Demo Version 1.0"));
    // The maker label only has to hold some text; its wording is not pinned.
    QVERIFY(!about.findChild<QLabel*>("makerLabel")->text().isEmpty());
  }

  void NewWindowNumbersTheCaptionsAndCloseClosesAll() {
    TestFiles files;
    AppUnderTest test;
    QVERIFY(test.Start());
    QVERIFY(test.app().OpenDocumentFile(
        files.Write("page.png", ColourImage(40, 30), imagekit::OutputFormat::kPng)));
    // New Window opens a second window on the active document instead of creating a document.
    test.frame().action(kWindowNew)->trigger();
    Settle();
    QStringList captions;
    for (QMdiSubWindow* window : test.frame().mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
      captions << window->windowTitle();
    }
    // While a document has two windows, each caption gets ":n" appended, numbered in creation
    // order.
    QCOMPARE(captions, QStringList({"page.png:1", "page.png:2"}));
    // The frame title carries the caption of the active window, here the newest one.
    QCOMPARE(test.frame().windowTitle(), QString("Ostrel DEMO - page.png:2"));
    QCOMPARE(test.app().documents().size(), std::size_t{1});

    // The Close command closes every window of the document and removes the document from the app.
    test.frame().action(kFileClose)->trigger();
    Settle();
    QVERIFY(test.frame().mdiArea()->subWindowList().isEmpty());
    QVERIFY(test.app().documents().empty());
  }

  void ClosingOneOfTwoWindowsKeepsTheDocument() {
    AppUnderTest test;
    QVERIFY(test.Start());
    test.app().OnFileNew();
    test.app().OnWindowNew();
    Settle();
    // Closing one of two windows keeps the document. Its remaining window drops the ":n" suffix
    // and goes back to "OstrelDEMO1".
    test.frame().mdiArea()->subWindowList().front()->close();
    Settle();
    QCOMPARE(test.app().documents().size(), std::size_t{1});
    QCOMPARE(test.frame().mdiArea()->subWindowList().front()->windowTitle(),
             QString("OstrelDEMO1"));
  }

  void ArrangeIconsLinesUpMinimisedWindows() {
    AppUnderTest test;
    QVERIFY(test.Start());
    test.app().OnFileNew();
    test.app().OnFileNew();
    test.app().OnFileNew();
    Settle();
    const QList<QMdiSubWindow*> windows =
        test.frame().mdiArea()->subWindowList(QMdiArea::CreationOrder);
    // Windows 0 and 2 are minimised and moved to scattered positions, so the arrange step has to
    // move them for the checks to pass.
    windows[0]->showMinimized();
    windows[2]->showMinimized();
    windows[0]->move(50, 10);
    windows[2]->move(60, 20);
    test.frame().action(kWindowArrange)->trigger();
    // Arranged icons sit along the bottom edge of the MDI viewport. geometry().bottom() is
    // inclusive, hence the +1.
    const int bottom = test.frame().mdiArea()->viewport()->height();
    QCOMPARE(windows[0]->geometry().bottom() + 1, bottom);
    QCOMPARE(windows[2]->geometry().bottom() + 1, bottom);
    // The first icon starts at the left edge and the second lies to its right, in creation order.
    QCOMPARE(windows[0]->x(), 0);
    QVERIFY(windows[2]->x() >= windows[0]->geometry().right());
    // Window 1 was never minimised, and arranging icons must leave it that way.
    QVERIFY(!windows[1]->isMinimized());
  }
};

}  // namespace

// Returns a new suite object whose ownership passes to the caller.
std::unique_ptr<QObject> MakeMenusSuite() {
  return std::make_unique<MenusSuite>();
}

}  // namespace demo_test

#include "menus_test.moc"
