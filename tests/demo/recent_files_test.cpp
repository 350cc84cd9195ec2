// SPDX-License-Identifier: Apache-2.0
// The recent-file list: four entries, newest first, kept in the settings
// under the profile key and shown in the File menu.
#include <QFile>
#include <QTest>

#include "cmain_frame.h"
#include "ctarnel_doc.h"
#include "demo_fixture.h"
#include "menu_inspection.h"
#include "recent_file_list.h"
#include "suites.h"

namespace demo_test {
namespace {

DemoSettings Profile() {
  return DemoSettings();
}

class RecentFilesSuite : public QObject {
  Q_OBJECT
 private slots:
  // Clearing the settings before each test gives every test an empty recent-file list, with
  // nothing left over from the one before.
  void init() { Profile().clear(); }

  void ListKeepsFourNewestFirstWithoutDuplicates() {
    demo::RecentFileList list(4);
    // Five files go into a list of four: the oldest, /a.png, falls off, and the newest comes
    // first.
    for (const char* name : {"/a.png", "/b.png", "/c.png", "/d.png", "/e.png"}) list.Add(name);
    QCOMPARE(list.entries(), QStringList({"/e.png", "/d.png", "/c.png", "/b.png"}));
    // Adding /c.png again moves it to the front instead of adding a second entry, so the list
    // still holds four.
    list.Add("/c.png");
    QCOMPARE(list.entries(), QStringList({"/c.png", "/e.png", "/d.png", "/b.png"}));
    // Remove works by position: after the move, index 1 holds /e.png.
    list.Remove(1);
    QCOMPARE(list.entries(), QStringList({"/c.png", "/d.png", "/b.png"}));

    DemoSettings settings = Profile();
    // Keys are numbered from File1, so three entries write File1 to File3 and no File4 key.
    list.Save(settings);
    QCOMPARE(settings.value("Recent File List/File1").toString(), QString("/c.png"));
    QCOMPARE(settings.value("Recent File List/File3").toString(), QString("/b.png"));
    QVERIFY(!settings.contains("Recent File List/File4"));
    demo::RecentFileList loaded(4);
    loaded.Load(settings);
    QCOMPARE(loaded.entries(), list.entries());
    // The one-based number gets an ampersand as its keyboard mnemonic, and the ampersand in the
    // path is doubled so the menu shows it literally.
    QCOMPARE(demo::RecentFileMenuText(0, "/x/a&b.png"), QString("&1 /x/a&&b.png"));
  }

  void OpenedFilesAreRememberedAcrossStarts() {
    TestFiles files;
    QStringList paths;
    for (int i = 0; i < 5; ++i) {
      paths << files.Write(QStringLiteral("page%1.png").arg(i), ColourImage(16, 16),
                           imagekit::OutputFormat::kPng);
    }
    {
      AppUnderTest test;
      QVERIFY(test.Start());
      for (const QString& path : paths) QVERIFY(test.app().OpenDocumentFile(path));
      Settle();
      // Five files were opened into four slots, so paths[0] has dropped out.
      const QStringList expected = {paths[4], paths[3], paths[2], paths[1]};
      QCOMPARE(test.app().recentFiles().entries(), expected);
      QStringList texts;
      for (QAction* entry : test.frame().recentFileActions()) texts << entry->text();
      QCOMPARE(texts, QStringList({"&1 " + paths[4], "&2 " + paths[3], "&3 " + paths[2],
                                   "&4 " + paths[1]}));
      // The four recent-file items come after the first seven items of the File menu.
      QCOMPARE(ItemTexts(MenuNamed(test.frame(), "&File")).mid(7, 4), texts);
    }
    QCOMPARE(Profile().value("Recent File List/File1").toString(), paths[4]);

    // A new start shows the list in the short menu and opens its entries.
    AppUnderTest restarted;
    QVERIFY(restarted.Start());
    QCOMPARE(restarted.frame().shownMenu(), 128);
    QCOMPARE(ItemTexts(MenuNamed(restarted.frame(), "&File")),
             QStringList({"&Open...", "&1 " + paths[4], "&2 " + paths[3], "&3 " + paths[2],
                          "&4 " + paths[1], "E&xit"}));
    // Index 2 is the third entry, paths[2]; opening it moves it to the front of the list.
    restarted.frame().recentFileActions().at(2)->trigger();
    Settle();
    QCOMPARE(restarted.app().documents().size(), std::size_t{1});
    QCOMPARE(restarted.app().documents().front()->pathName(), paths[2]);
    QCOMPARE(restarted.app().recentFiles().entries().front(), paths[2]);
  }

  void AnEntryThatNoLongerOpensLeavesTheList() {
    TestFiles files;
    const QString kept = files.Write("kept.png", ColourImage(16, 16), imagekit::OutputFormat::kPng);
    const QString gone = files.Write("gone.png", ColourImage(16, 16), imagekit::OutputFormat::kPng);
    AppUnderTest test;
    QVERIFY(test.Start({kept}));
    QVERIFY(test.app().OpenDocumentFile(gone));
    // Closing the document leaves gone.png as the newest entry, index 0, and deleting the file
    // makes that entry fail to open.
    test.app().OnFileClose();
    Settle();
    QVERIFY(QFile::remove(gone));
    test.frame().recentFileActions().at(0)->trigger();
    Settle();
    // The failed open shows one message and takes the entry out of both the list and the settings.
    QCOMPARE(test.script().messages.size(), 1);
    QCOMPARE(test.app().recentFiles().entries(), QStringList({kept}));
    QCOMPARE(Profile().value("Recent File List/File1").toString(), kept);
    QVERIFY(!Profile().contains("Recent File List/File2"));
  }
};

}  // namespace

std::unique_ptr<QObject> MakeRecentFilesSuite() {
  return std::make_unique<RecentFilesSuite>();
}

}  // namespace demo_test

#include "recent_files_test.moc"
