// SPDX-License-Identifier: Apache-2.0
#include "cmain_frame.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QSettings>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <algorithm>

#include "cchild_frame.h"
#include "command_ids.h"
#include "command_table.h"
#include "ctarnel_app.h"
#include "ctarnel_doc.h"
#include "ctarnel_view.h"
#include "frame_placement.h"
#include "lock_keys.h"
#include "program_icons.h"
#include "recent_file_list.h"
#include "removal_run.h"
#include "strings.h"
#include "user_prompts.h"

using namespace demo;

namespace {

constexpr int kIconSpacing = 4;      // pixels between arranged minimised windows
constexpr int kLockKeyPollMs = 250;  // how often the lock-key indicators are read

// A fresh QSettings is made on each call, keyed by kProfileKey as organisation and the application
// title; the two persisted check marks are read and written through it.
QSettings ProfileSettings() {
  return QSettings(QString::fromUtf8(kProfileKey), QString::fromUtf8(kApplicationTitle));
}

// "2480 x 3508, 1 bit, 300 dpi": the page's size, depth and resolution.
QString ImageDescription(const imagekit::Image& image) {
  // Depth reads "1 bit" or "N bits". Equal positive resolutions give "300 dpi". If only one is
  // positive or they differ, both are shown, so 300 and 0 give "300 x 0 dpi". Both zero or less
  // gives "no resolution".
  const QString depth = image.bitsPerPixel == 1 ? QStringLiteral("1 bit")
                                                : QStringLiteral("%1 bits").arg(image.bitsPerPixel);
  QString resolution = QStringLiteral("no resolution");
  if (image.dpiX > 0 && image.dpiX == image.dpiY) {
    resolution = QStringLiteral("%1 dpi").arg(image.dpiX);
  } else if (image.dpiX > 0 || image.dpiY > 0) {
    resolution = QStringLiteral("%1 x %2 dpi").arg(image.dpiX).arg(image.dpiY);
  }
  // The two ints fill %1 and %2. The two-string arg() then fills %3 and %4 in one pass, so text
  // inside depth is never scanned for markers.
  return QStringLiteral("%1 x %2, %3, %4")
      .arg(image.width)
      .arg(image.height)
      .arg(depth, resolution);
}

}  // namespace

// The Create steps run in this order because each later one finds its commands through action(),
// which only knows what CreateActions() made. ConnectCommands() also needs toolBar_ from
// CreateToolBar(). Print, preview and page setup share the one printer, so Page Setup choices
// carry over.
CMainFrame::CMainFrame(CTarnelApp& app)
    : app_(app), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  setObjectName("mainFrame");
  setAcceptDrops(true);
  setWindowTitle(QString::fromUtf8(kMainWindowTitle));
  setWindowIcon(ProgramIcon());
  // Children of this window below are owned by it through Qt's parent links.
  mdiArea_ = new QMdiArea(this);
  mdiArea_->setObjectName("mdiArea");
  // Windows moved beyond the area's edge stay within reach.
  mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdiArea_);
  setDockNestingEnabled(false);
  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  ConnectCommands();
  // Switching windows refreshes the command states, the menu set and the title for the newly
  // active document.
  connect(mdiArea_, &QMdiArea::subWindowActivated, this, &CMainFrame::RefreshUserInterface);
  // The message pane follows the active window: a Remove Boxes result
  // shows what was found.
  connect(mdiArea_, &QMdiArea::subWindowActivated, this,
          [this] { statusBar()->showMessage(IdleMessage()); });
  // Run once now, so the menu bar and enabled states are set before any subwindow is activated.
  RefreshUserInterface();
}

CMainFrame::~CMainFrame() {
  // Closing the child windows while this object goes must not call back into it.
  disconnect(mdiArea_, nullptr, this, nullptr);
}

// Returns nullptr for an id no CommandSpec gave. Callers here dereference the result directly, so
// every id they use must be in the table.
QAction* CMainFrame::action(int commandId) const {
  const auto found = actions_.find(commandId);
  return found == actions_.end() ? nullptr : found->second;
}

QList<QAction*> CMainFrame::recentFileActions() const {
  QList<QAction*> shown;
  for (QAction* entry : recentFileActions_) {
    if (entry->isVisible()) shown.append(entry);
  }
  return shown;
}

// activeSubWindow() is null while the main window itself is inactive, for example behind a dialog,
// so currentSubWindow() is asked too. qobject_cast gives null for a subwindow that is not a
// CChildFrame.
CChildFrame* CMainFrame::activeChildFrame() const {
  QMdiSubWindow* active = mdiArea_->activeSubWindow();
  if (active == nullptr) active = mdiArea_->currentSubWindow();
  return qobject_cast<CChildFrame*>(active);
}

CTarnelView* CMainFrame::activeView() const {
  CChildFrame* frame = activeChildFrame();
  return frame == nullptr ? nullptr : frame->view();
}

CTarnelDoc* CMainFrame::activeDocument() const {
  CTarnelView* view = activeView();
  return view == nullptr ? nullptr : &view->document();
}

void CMainFrame::ActivateChildFrame(CChildFrame* frame) {
  mdiArea_->setActiveSubWindow(frame);
}

// The prompt's first line becomes the status tip and its second the tool tip, so "Opens a
// file\nOpen" gives the tip "Open". A one-line prompt takes the tip from the text with '&'
// removed, so "&Open" gives "Open". A repeated id replaces the earlier action in actions_.
void CMainFrame::CreateActions() {
  for (const CommandSpec& spec : CommandSpecs()) {
    auto* command = new QAction(QString::fromUtf8(spec.text), this);
    command->setData(spec.id);
    command->setObjectName(QStringLiteral("command%1").arg(spec.id));
    const QString prompt = QString::fromUtf8(spec.prompt);
    command->setStatusTip(prompt.section('\n', 0, 0));
    command->setToolTip(prompt.contains('\n') ? prompt.section('\n', 1, 1)
                                              : QString::fromUtf8(spec.text).remove('&'));
    command->setShortcuts(spec.keys);
    command->setCheckable(spec.checkable);
    command->setIcon(ToolbarIcon(spec.id));
    command->setIconVisibleInMenu(false);
    addAction(command);  // accelerators work whether or not the command is in a menu
    actions_[spec.id] = command;
  }
  // Entry i opens whatever file is i-th in the recent list when triggered. UpdateCommandStates()
  // sets its text and visibility.
  for (int i = 0; i < kRecentFileCount; ++i) {
    auto* entry = new QAction(this);
    entry->setData(kFileMruFirst + i);
    entry->setStatusTip(QString::fromUtf8(kRecentFilePrompt));
    entry->setVisible(false);
    connect(entry, &QAction::triggered, this, [this, i] { app_.OnOpenRecentFile(i); });
    recentFileActions_.append(entry);
  }
  // The two check marks are kept from one run of the program to the next.
  const QSettings settings = ProfileSettings();
  action(kRemoveBoxesEnhanced)
      ->setChecked(settings.value(QString::fromUtf8(kEnhancedRulesKey), false).toBool());
  action(kViewShowFoundRows)
      ->setChecked(settings.value(QString::fromUtf8(kShowFoundRowsKey), false).toBool());
  recentFilePlaceholder_ = new QAction(QString::fromUtf8(kRecentFilePlaceholder), this);
  recentFilePlaceholder_->setData(kFileMruFirst);
  recentFilePlaceholder_->setEnabled(false);
}

// ShowMenu() puts one of two menu sets on the bar. The same QAction objects sit in several menus
// and the toolbar, so a single setEnabled or setChecked shows everywhere.
void CMainFrame::CreateMenus() {
  fileMenuShort_ = new QMenu("&File", this);
  fileMenuFull_ = new QMenu("&File", this);
  editMenu_ = new QMenu("&Edit", this);
  editMenu_->addAction(action(kEditCopy));
  editMenu_->addAction(action(kEditPaste));
  viewMenu_ = new QMenu("&View", this);
  viewMenu_->addAction(action(kViewToolbar));
  viewMenu_->addAction(action(kViewStatusBar));
  // The full set's View menu adds the zoom and the pages of a document.
  viewMenuFull_ = new QMenu("&View", this);
  viewMenuFull_->addAction(action(kViewToolbar));
  viewMenuFull_->addAction(action(kViewStatusBar));
  viewMenuFull_->addSeparator();
  for (int zoom : {kViewZoomIn, kViewZoomOut, kViewActualSize, kViewFitPage, kViewFitWidth}) {
    viewMenuFull_->addAction(action(zoom));
  }
  viewMenuFull_->addSeparator();
  viewMenuFull_->addAction(action(kViewNextPage));
  viewMenuFull_->addAction(action(kViewPreviousPage));
  viewMenuFull_->addSeparator();
  viewMenuFull_->addAction(action(kViewShowFoundRows));
  colorMenu_ = new QMenu("&Color", this);
  colorMenu_->addAction(action(kDecreaseColorDepth));
  removeBoxesMenu_ = new QMenu("&Remove Boxes", this);
  removeBoxesMenu_->addAction(action(kRemoveBoxes));
  removeBoxesMenu_->addSeparator();
  removeBoxesMenu_->addAction(action(kRemoveBoxesEnhanced));
  windowMenu_ = new QMenu("&Window", this);
  // This connection is made before the loop below. On opening, FillWindowMenu() therefore runs
  // ahead of UpdateCommandStates(), in connection order.
  connect(windowMenu_, &QMenu::aboutToShow, this, &CMainFrame::FillWindowMenu);
  FillWindowMenu();
  helpMenu_ = new QMenu("&Help", this);
  helpMenu_->addAction(action(kAppAbout));
  for (QMenu* menu : {fileMenuShort_, fileMenuFull_, editMenu_, viewMenu_, viewMenuFull_,
                      colorMenu_, removeBoxesMenu_, windowMenu_, helpMenu_}) {
    // The menus refresh their enabled states just before they open.
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
  }
}

// clear() only detaches the commands, which this window owns, so they can be added again. Only the
// full menu gets the document commands; both get Open, the recent files and Exit.
void CMainFrame::FillFileMenu(QMenu* menu, bool documentOpen) {
  menu->clear();
  menu->addAction(action(kFileOpen));
  if (documentOpen) {
    menu->addAction(action(kFileClose));
    menu->addAction(action(kFileSave));
    menu->addAction(action(kFileSaveAs));
    menu->addSeparator();
    menu->addAction(action(kFilePrint));
    menu->addAction(action(kFilePrintPreview));
    menu->addAction(action(kFilePrintSetup));
  }
  menu->addSeparator();
  const QStringList& files = app_.recentFiles().entries();
  if (files.isEmpty()) {
    menu->addAction(recentFilePlaceholder_);
  } else {
    for (QAction* entry : recentFileActions_) menu->addAction(entry);
  }
  menu->addSeparator();
  menu->addAction(action(kAppExit));
}

void CMainFrame::FillWindowMenu() {
  windowMenu_->clear();
  windowMenu_->addAction(action(kWindowNew));
  windowMenu_->addAction(action(kWindowCascade));
  windowMenu_->addAction(action(kWindowTile));
  windowMenu_->addAction(action(kWindowArrange));
  // The previous list entries, owned by this window, are deleted after clear() detached them;
  // otherwise each opening would leave another set behind.
  qDeleteAll(windowListActions_);
  windowListActions_.clear();
  const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList();
  if (windows.isEmpty()) return;
  windowMenu_->addSeparator();
  for (qsizetype i = 0; i < windows.size(); ++i) {
    QMdiSubWindow* window = windows[i];
    // Entries read "&1 title", "&2 title" and so on, in the area's default creation order, so each
    // gets a numbered mnemonic. The active window's entry is checked.
    auto* entry = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(window->windowTitle()), this);
    entry->setCheckable(true);
    entry->setChecked(window == mdiArea_->activeSubWindow());
    connect(entry, &QAction::triggered, this,
            [this, window] { mdiArea_->setActiveSubWindow(window); });
    windowMenu_->addAction(entry);
    windowListActions_.append(entry);
  }
}

void CMainFrame::CreateToolBar() {
  toolBar_ = new QToolBar("Standard", this);
  toolBar_->setObjectName("toolBar");
  toolBar_->setIconSize(QSize(16, 16));
  toolBar_->setMovable(true);
  toolBar_->setFloatable(true);
  toolBar_->addAction(action(kFileOpen));
  toolBar_->addAction(action(kFileSave));
  toolBar_->addSeparator();
  toolBar_->addAction(action(kEditCut));
  toolBar_->addAction(action(kEditCopy));
  toolBar_->addAction(action(kEditPaste));
  toolBar_->addSeparator();
  toolBar_->addAction(action(kFilePrint));
  toolBar_->addSeparator();
  toolBar_->addAction(action(kAppAbout));
  toolBar_->addSeparator();
  toolBar_->addAction(action(kRemoveBoxes));
  toolBar_->addSeparator();
  for (int zoom : {kViewZoomOut, kViewZoomIn, kViewActualSize, kViewFitPage, kViewFitWidth}) {
    toolBar_->addAction(action(zoom));
  }
  addToolBar(Qt::TopToolBarArea, toolBar_);
  action(kViewToolbar)->setChecked(true);
  // This keeps View > Toolbar in step when the toolbar is closed some other way. setChecked with
  // an unchanged value emits no toggled, so this link and the toggled link in ConnectCommands() do
  // not loop.
  connect(toolBar_, &QToolBar::visibilityChanged, action(kViewToolbar), &QAction::setChecked);
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("statusBar");
  // The page's size, depth and resolution, its number and the zoom of the
  // active view, then the three lock-key indicators, lit while their key is
  // locked.
  for (QLabel** pane : {&imagePane_, &pagePane_, &zoomPane_}) {
    *pane = new QLabel(bar);
    (*pane)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    (*pane)->setAlignment(Qt::AlignCenter);
    // Permanent widgets sit at the right, and showMessage() text does not cover them.
    bar->addPermanentWidget(*pane);
  }
  imagePane_->setObjectName("imagePane");
  pagePane_->setObjectName("pagePane");
  zoomPane_->setObjectName("zoomPane");
  for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
    auto* pane = new QLabel(indicator, bar);
    pane->setObjectName(QStringLiteral("indicator%1").arg(indicator));
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane->setAlignment(Qt::AlignCenter);
    // An indicator is disabled rather than hidden while its key is off, so it shows greyed text
    // and keeps its place.
    pane->setMinimumWidth(pane->sizeHint().width() + 8);
    pane->setEnabled(false);
    bar->addPermanentWidget(pane);
    lockPanes_.append(pane);
  }
  auto* lockTimer = new QTimer(this);
  connect(lockTimer, &QTimer::timeout, this, &CMainFrame::UpdateLockKeyPanes);
  // The timer is owned by this window. The direct call sets the panes before the first tick.
  lockTimer->start(kLockKeyPollMs);
  UpdateLockKeyPanes();
  bar->showMessage(QString::fromUtf8(kIdleMessage));
  action(kViewStatusBar)->setChecked(true);
}

// on() connects each triggered signal with this window as context, so the handlers stop when the
// window is destroyed.
void CMainFrame::ConnectCommands() {
  const auto on = [this](int id, auto handler) {
    connect(action(id), &QAction::triggered, this, handler);
  };
  on(kFileNew, [this] { app_.OnFileNew(); });
  on(kFileOpen, [this] { app_.OnFileOpen(); });
  on(kFileClose, [this] { app_.OnFileClose(); });
  on(kFileSave, [this] { app_.OnFileSave(); });
  on(kFileSaveAs, [this] { app_.OnFileSaveAs(); });
  on(kAppExit, [this] { close(); });
  on(kDecreaseColorDepth, [this] { app_.OnDecreaseColorDepth(); });
  on(kRemoveBoxes, [this] { app_.OnRemoveBoxes(); });
  on(kWindowNew, [this] { app_.OnWindowNew(); });
  on(kAppAbout, [this] { app_.prompts().ShowAbout(this); });
  on(kFilePrint, [this] {
    if (CTarnelView* view = activeView()) view->OnFilePrint(*printer_);
  });
  on(kFilePrintPreview, [this] {
    if (CTarnelView* view = activeView()) view->OnFilePrintPreview(*printer_);
  });
  on(kFilePrintSetup, [this] { app_.prompts().SetUpPage(this, *printer_); });
  on(kEditCopy, [this] { app_.OnEditCopy(); });
  connect(action(kRemoveBoxesEnhanced), &QAction::toggled, this, [](bool checked) {
    ProfileSettings().setValue(QString::fromUtf8(kEnhancedRulesKey), checked);
  });
  connect(action(kViewShowFoundRows), &QAction::toggled, this, &CMainFrame::OnShowFoundRows);
  on(kWindowCascade, [this] { CascadeChildFrames(); });
  // Each trigger calls the member function on whichever view is active at that moment, and does
  // nothing without one.
  const auto onView = [this, &on](int id, void (CTarnelView::*handler)()) {
    on(id, [this, handler] {
      if (CTarnelView* view = activeView()) (view->*handler)();
    });
  };
  onView(kViewZoomIn, &CTarnelView::ZoomIn);
  onView(kViewZoomOut, &CTarnelView::ZoomOut);
  onView(kViewActualSize, &CTarnelView::ZoomToActualSize);
  onView(kViewFitPage, &CTarnelView::ZoomToFitPage);
  onView(kViewFitWidth, &CTarnelView::ZoomToFitWidth);
  on(kViewNextPage, [this] { app_.OnNextPage(); });
  on(kViewPreviousPage, [this] { app_.OnPreviousPage(); });
  on(kWindowTile, [this] { mdiArea_->tileSubWindows(); });
  on(kWindowArrange, [this] { ArrangeIcons(); });
  connect(action(kViewToolbar), &QAction::toggled, toolBar_, &QToolBar::setVisible);
  connect(action(kViewStatusBar), &QAction::toggled, statusBar(), &QStatusBar::setVisible);
}

// For example, a 22-pixel title bar and a 4-pixel frame give a 26-pixel step.
int CMainFrame::CascadeStep() const {
  // One caption's height, so that every caption of the cascade stays in sight.
  return style()->pixelMetric(QStyle::PM_TitleBarHeight) +
         style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
}

// Windows are visited bottom to top and each is raised in turn, so the stack keeps its order.
// Minimised and hidden windows take no index, and maximised ones are restored first so they can be
// moved. The active window is raised last to stay on top.
void CMainFrame::CascadeChildFrames() {
  // Each window keeps its size as far as the area allows; the toolkit's own
  // cascade would shrink every window to a small standard size.
  const QSize area = mdiArea_->viewport()->size();
  int index = 0;
  for (QMdiSubWindow* window : mdiArea_->subWindowList(QMdiArea::StackingOrder)) {
    if (window->isMinimized() || window->isHidden()) continue;
    if (window->isMaximized()) window->showNormal();
    const QPoint position = CascadePosition(index++, area, CascadeStep());
    window->move(position);
    window->resize(CascadedSize(window->size(), position, area, window->minimumSizeHint()));
    window->raise();
  }
  if (QMdiSubWindow* active = mdiArea_->activeSubWindow()) active->raise();
}

// For example, a viewport 600 pixels high has bottom() 599, so a 30-pixel-high window goes to y
// 570, flush with the edge. A 160-pixel-wide window moves the next one's left edge on by 164. The
// row does not wrap.
void CMainFrame::ArrangeIcons() {
  // Minimised windows go in a row along the bottom edge, left to right.
  const QRect area = mdiArea_->viewport()->rect();
  int left = area.left();
  for (QMdiSubWindow* window : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
    if (!window->isMinimized()) continue;
    const QSize size = window->size();
    window->move(left, area.bottom() + 1 - size.height());
    left += size.width() + kIconSpacing;
  }
}

// Both File menus are refilled on every call so the recent-file entries stay current. The bar
// itself is rebuilt only when the resource differs from the one shown.
void CMainFrame::ShowMenu(int resource) {
  const bool documentOpen = resource == kDocumentResource;
  FillFileMenu(fileMenuShort_, false);
  FillFileMenu(fileMenuFull_, true);
  if (shownMenu_ == resource) return;
  shownMenu_ = resource;
  QMenuBar* bar = menuBar();
  bar->clear();
  if (documentOpen) {
    for (QMenu* menu : {fileMenuFull_, editMenu_, viewMenuFull_, colorMenu_, removeBoxesMenu_,
                        windowMenu_, helpMenu_}) {
      bar->addMenu(menu);
    }
  } else {
    for (QMenu* menu : {fileMenuShort_, viewMenu_, helpMenu_}) bar->addMenu(menu);
  }
}

// hasDocument, hasImage and isOneBit each imply the one before. This runs whenever a menu opens
// and on each activation, and it also fills the image, page and zoom panes and the recent-file
// entries.
void CMainFrame::UpdateCommandStates() {
  CTarnelDoc* document = activeDocument();
  const bool hasDocument = document != nullptr;
  const bool hasImage = hasDocument && document->HasImage();
  const bool isOneBit = hasImage && document->image().bitsPerPixel == 1;

  for (int always : {kFileNew, kFileOpen, kAppExit, kAppAbout, kViewToolbar, kViewStatusBar}) {
    action(always)->setEnabled(true);
  }
  // Commands without a handler anywhere in the program.
  for (int unhandled : {kEditUndo, kEditCut, kEditPaste, kNextPane, kPrevPane}) {
    action(unhandled)->setEnabled(false);
  }
  for (int onDocument : {kFileClose, kFileSave, kFileSaveAs, kFilePrint, kFilePrintPreview,
                         kWindowNew, kWindowCascade, kWindowTile, kWindowArrange}) {
    action(onDocument)->setEnabled(hasDocument);
  }
  for (int always : {kFilePrintSetup, kRemoveBoxesEnhanced, kViewShowFoundRows}) {
    action(always)->setEnabled(true);
  }
  action(kEditCopy)->setEnabled(hasImage);
  // Decrease Color Depth needs a page deeper than 1 bit, and Remove Boxes needs a 1-bit page. With
  // no image, both are disabled.
  action(kDecreaseColorDepth)->setEnabled(hasImage && !isOneBit);
  action(kRemoveBoxes)->setEnabled(isOneBit);
  // Greyed on a grey or colour page, Remove Boxes says what it needs.
  const QString removePrompt =
      QString::fromUtf8(hasImage && !isOneBit ? kRemoveBoxesNeedsOneBit : kRemoveBoxesPrompt);
  action(kRemoveBoxes)->setStatusTip(removePrompt.section('\n', 0, 0));
  // On a grey or colour page, the whole kRemoveBoxesNeedsOneBit text becomes the tool tip;
  // otherwise the prompt's second line does, as in CreateActions().
  action(kRemoveBoxes)
      ->setToolTip(hasImage && !isOneBit ? removePrompt : removePrompt.section('\n', 1, 1));
  UpdateImagePane(hasImage ? document : nullptr);
  for (int zoom : {kViewZoomIn, kViewZoomOut, kViewActualSize, kViewFitPage, kViewFitWidth}) {
    action(zoom)->setEnabled(hasImage);
  }
  // hasImage implies a document, and that document came from activeView(), so view is non-null
  // wherever it is dereferenced below.
  const CTarnelView* view = activeView();
  const ZoomMode mode = view != nullptr ? view->zoomMode() : ZoomMode::kFixed;
  action(kViewFitPage)->setChecked(hasImage && mode == ZoomMode::kFitPage);
  action(kViewFitWidth)->setChecked(hasImage && mode == ZoomMode::kFitWidth);
  // Next and Previous Page turn pages only where there is one to turn to.
  const int page = hasImage ? document->currentPage() : 0;
  const int pages = hasImage ? document->pageCount() : 0;
  action(kViewNextPage)->setEnabled(page + 1 < pages);
  action(kViewPreviousPage)->setEnabled(page > 0);
  pagePane_->setText(pages > 1 ? QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages)
                               : QString());
  pagePane_->setVisible(pages > 1);
  zoomPane_->setText(hasImage ? QStringLiteral("%1 %").arg(view->zoom().Percent()) : QString());
  zoomPane_->setVisible(hasImage);

  // Entries beyond the list's length are hidden and disabled, and files beyond kRecentFileCount
  // get no entry.
  const QStringList& files = app_.recentFiles().entries();
  for (int i = 0; i < recentFileActions_.size(); ++i) {
    QAction* entry = recentFileActions_[i];
    const bool used = i < files.size();
    entry->setVisible(used);
    entry->setEnabled(used);
    if (used) entry->setText(RecentFileMenuText(i, files[i]));
  }
}

// The main title, followed by " - " and the active child's caption when there is one, such as " -
// scan.tif:2".
QString CMainFrame::Title() const {
  const QString title = QString::fromUtf8(kMainWindowTitle);
  CChildFrame* frame = activeChildFrame();
  return frame == nullptr ? title : title + " - " + frame->windowTitle();
}

// The comparison ends a round trip: a set raises WindowTitleChange, event() calls back here, and
// by then the title matches.
void CMainFrame::UpdateTitle() {
  if (windowTitle() != Title()) setWindowTitle(Title());
}

// Command states come first, so the recent entries have their text before ShowMenu() refills the
// File menus. The short set shows while no document is open.
void CMainFrame::RefreshUserInterface() {
  UpdateCommandStates();
  ShowMenu(app_.documents().empty() ? kMainFrameResource : kDocumentResource);
  UpdateTitle();
}

void CMainFrame::UpdateImagePane(const CTarnelDoc* document) {
  imagePane_->setText(document != nullptr ? ImageDescription(document->image()) : QString());
  imagePane_->setVisible(document != nullptr);
}

// Stores the choice and applies it to the view of every open child window.
void CMainFrame::OnShowFoundRows(bool show) {
  ProfileSettings().setValue(QString::fromUtf8(kShowFoundRowsKey), show);
  for (QMdiSubWindow* window : mdiArea_->subWindowList()) {
    if (auto* frame = qobject_cast<CChildFrame*>(window)) frame->view()->SetShowFoundRows(show);
  }
}

void CMainFrame::ShowStatusMessage(const QString& text) {
  statusBar()->showMessage(text);
}

// Once the active document has findings, their summary replaces the idle text. This is used on
// activation and whenever a status tip is withdrawn.
QString CMainFrame::IdleMessage() const {
  const CTarnelDoc* document = activeDocument();
  if (document != nullptr && document->findings() != nullptr) {
    return RemovalSummary(*document->findings());
  }
  return QString::fromUtf8(kIdleMessage);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Every modified document is offered for saving first; Cancel keeps the
  // program running.
  if (!app_.ConfirmExit()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

// The drag is accepted only if at least one URL is a local file; otherwise no drop follows.
void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  const bool anyFile =
      std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
  if (anyFile) event->acceptProposedAction();
}

// Non-local URLs are skipped, and the files open one at a time in the order they were dropped.
void CMainFrame::dropEvent(QDropEvent* event) {
  // Every file dropped opens as if chosen with File > Open.
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  for (const QString& path : paths) app_.OpenDocumentFile(path);
}

void CMainFrame::UpdateLockKeyPanes() {
  const LockKeyStates states = ReadLockKeyStates();
  // locked[] and lockPanes_ both hold three items in CAP, NUM, SCRL order, so index i matches.
  const bool locked[] = {states.capsLock, states.numLock, states.scrollLock};
  for (qsizetype i = 0; i < lockPanes_.size(); ++i) lockPanes_[i]->setEnabled(locked[i]);
}

bool CMainFrame::event(QEvent* event) {
  // A maximised child window writes its caption into this window's title;
  // the title already names the active document, so it is set back.
  if (event->type() == QEvent::WindowTitleChange && !settingTitle_ && mdiArea_ != nullptr) {
    settingTitle_ = true;
    UpdateTitle();
    settingTitle_ = false;
  }
  // When a prompt is withdrawn the message pane returns to the idle message.
  if (event->type() == QEvent::StatusTip) {
    // Hovering an action sends its status tip, and leaving it sends an empty one. Returning true
    // skips QMainWindow's own handling, so the idle or summary message comes back instead of a
    // blank bar.
    const auto* tip = static_cast<QStatusTipEvent*>(event);
    if (statusBar() != nullptr) {
      statusBar()->showMessage(tip->tip().isEmpty() ? IdleMessage() : tip->tip());
    }
    return true;
  }
  return QMainWindow::event(event);
}
