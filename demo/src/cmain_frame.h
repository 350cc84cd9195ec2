/* SPDX-License-Identifier: Apache-2.0 */
// CMainFrame: the main window. It holds the MDI area, the two menu sets (a
// short one while no document is open, the full one while one is), the
// toolbar, the status bar with its four panes, and one action per command.
// Commands on documents are passed to the application; commands on windows
// are handled here.
#pragma once

#include <QAction>
#include <QList>
#include <QMainWindow>
#include <map>
#include <memory>

class CChildFrame;
class CTarnelApp;
class CTarnelDoc;
class CTarnelView;
class QLabel;
class QMdiArea;
class QMenu;
class QPrinter;
class QToolBar;

class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  explicit CMainFrame(CTarnelApp& app);
  ~CMainFrame() override;

  QMdiArea* mdiArea() const { return mdiArea_; }
  // The action of a command number; null for an unknown number.
  QAction* action(int commandId) const;
  QToolBar* toolBar() const { return toolBar_; }
  // The resource number of the menu shown: 128 or 129.
  int shownMenu() const { return shownMenu_; }
  // The recent-file entries as they stand in the File menu.
  QList<QAction*> recentFileActions() const;

  CChildFrame* activeChildFrame() const;
  CTarnelView* activeView() const;
  CTarnelDoc* activeDocument() const;

  // Brings menus, enabled states, recent files and the title up to date.
  void RefreshUserInterface();
  // Makes `frame` the active child window.
  void ActivateChildFrame(CChildFrame* frame);
  // The step of a cascade of child windows, in pixels across and down.
  int CascadeStep() const;
  // Window > Cascade.
  void CascadeChildFrames();
  // The title: the program's name and the active window's caption.
  QString Title() const;
  // Shows `text` in the message pane until a prompt replaces it.
  void ShowStatusMessage(const QString& text);
  // What the message pane shows when no prompt is up: what Remove Boxes
  // found, for its result, else "Ready".
  QString IdleMessage() const;
  // The printer the print commands use; Print Setup changes it.
  QPrinter& printer() const { return *printer_; }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void ConnectCommands();
  void FillFileMenu(QMenu* menu, bool documentOpen);
  void FillWindowMenu();
  void ShowMenu(int resource);
  void UpdateCommandStates();
  void UpdateTitle();
  void ArrangeIcons();
  void UpdateLockKeyPanes();
  void UpdateImagePane(const CTarnelDoc* document);
  void OnShowFoundRows(bool show);

  CTarnelApp& app_;
  QMdiArea* mdiArea_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  std::map<int, QAction*> actions_;
  QList<QAction*> recentFileActions_;
  QAction* recentFilePlaceholder_ = nullptr;
  QList<QAction*> windowListActions_;
  int shownMenu_ = 0;
  // Menus of the short set (128) and of the full set (129).
  QMenu* fileMenuShort_ = nullptr;
  QMenu* fileMenuFull_ = nullptr;
  QMenu* editMenu_ = nullptr;
  QMenu* viewMenu_ = nullptr;
  QMenu* viewMenuFull_ = nullptr;
  QMenu* colorMenu_ = nullptr;
  QMenu* removeBoxesMenu_ = nullptr;
  QMenu* windowMenu_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  QLabel* imagePane_ = nullptr;
  QLabel* pagePane_ = nullptr;
  QLabel* zoomPane_ = nullptr;
  QList<QLabel*> lockPanes_;
  bool settingTitle_ = false;
  std::unique_ptr<QPrinter> printer_;
};
