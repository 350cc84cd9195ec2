// SPDX-License-Identifier: Apache-2.0
#include "ctarnel_app.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QMdiArea>
#include <QScreen>
#include <QSettings>
#include <algorithm>

#include "cchild_frame.h"
#include "cmain_frame.h"
#include "command_ids.h"
#include "ctarnel_doc.h"
#include "ctarnel_view.h"
#include "document_saving.h"
#include "file_filters.h"
#include "frame_placement.h"
#include "image_conversion.h"
#include "memory_release.h"
#include "message_box.h"
#include "removal_run.h"
#include "strings.h"
#include "user_prompts.h"
#include "wait_cursor.h"

using namespace demo;

namespace {

// A new child frame starts at this share of the MDI area before it is fitted
// to its image.
constexpr double kNewFrameShare = 0.75;
constexpr double kMainFrameShare = 0.8;  // of the screen's available area

QSettings ProfileSettings() {
  return QSettings(QString::fromUtf8(kProfileKey), QString::fromUtf8(kApplicationTitle));
}

}  // namespace

CTarnelApp::CTarnelApp(std::unique_ptr<UserPrompts> prompts)
    : prompts_(std::move(prompts)), recentFiles_(kRecentFileCount) {
  MapLargeBlocksOnTheirOwn();
}

CTarnelApp::~CTarnelApp() = default;

bool CTarnelApp::InitInstance(const QStringList& arguments) {
  QCoreApplication::setOrganizationName(QString::fromUtf8(kProfileKey));
  QCoreApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
  {
    QSettings settings = ProfileSettings();
    recentFiles_.Load(settings);
  }

  mainFrame_ = std::make_unique<CMainFrame>(*this);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    mainFrame_->resize(screen->availableSize() * kMainFrameShare);
  }

  // No arguments: no document. Every path named opens in its own window;
  // one that cannot be opened is reported by its message and the rest go
  // on.
  ShowMainFrame();
  for (const QString& path : arguments) {
    if (!path.isEmpty()) OpenDocumentFile(path);
  }
  mainFrame_->RefreshUserInterface();
  return true;
}

void CTarnelApp::ShowMainFrame() {
  mainFrame_->show();
  // Laid out now, so that the first child frame is placed and fitted in the
  // window's real size.
  QCoreApplication::sendPostedEvents(mainFrame_.get(), QEvent::LayoutRequest);
  if (QLayout* layout = mainFrame_->layout()) layout->activate();
}

CTarnelDoc& CTarnelApp::AddDocument() {
  documents_.push_back(std::make_unique<CTarnelDoc>());
  CTarnelDoc& document = *documents_.back();
  connect(&document, &CTarnelDoc::lastViewRemoved, this, &CTarnelApp::ReleaseDocument,
          Qt::QueuedConnection);
  connect(&document, &CTarnelDoc::imageChanged, this, &CTarnelApp::RefreshUserInterfaceLater);
  connect(&document, &CTarnelDoc::titleChanged, this, &CTarnelApp::RefreshUserInterfaceLater);
  connect(&document, &CTarnelDoc::pageChanged, this, &CTarnelApp::RefreshUserInterfaceLater);
  return document;
}

CChildFrame* CTarnelApp::MakeFrame(CTarnelDoc& document) {
  QMdiArea* area = mainFrame_->mdiArea();
  const int index = static_cast<int>(area->subWindowList().size());
  auto* frame = new CChildFrame(document, *prompts_);  // owned by the MDI area
  frame->SetCloseGuard([this](CTarnelDoc& closing) { return ConfirmClose(closing); });
  area->addSubWindow(frame);
  // A new window goes to the next place of a cascade from the area's
  // top-left corner rather than into whatever corner is free, so that it
  // has room to grow when it is fitted to its image.
  const QSize areaSize = area->viewport()->size();
  const QPoint position = CascadePosition(index, areaSize, mainFrame_->CascadeStep());
  frame->move(position);
  frame->resize(
      CascadedSize(areaSize * kNewFrameShare, position, areaSize, frame->minimumSizeHint()));
  connect(frame->view(), &CTarnelView::zoomChanged, this, &CTarnelApp::RefreshUserInterfaceLater);
  frame->view()->SetShowFoundRows(mainFrame_->action(kViewShowFoundRows)->isChecked());
  return frame;
}

void CTarnelApp::ReleaseDocument(CTarnelDoc* document) {
  if (!document->views().empty()) return;  // a window was added in the meantime
  const auto found =
      std::find_if(documents_.begin(), documents_.end(),
                   [document](const auto& owned) { return owned.get() == document; });
  if (found != documents_.end()) documents_.erase(found);
  ReturnFreedMemory();
  if (mainFrame_) mainFrame_->RefreshUserInterface();
}

void CTarnelApp::RefreshUserInterfaceLater() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (mainFrame_) mainFrame_->RefreshUserInterface();
      },
      Qt::QueuedConnection);
}

CChildFrame* CTarnelApp::CreateNewFrame(CTarnelDoc& document) {
  CChildFrame* frame = MakeFrame(document);
  frame->show();
  frame->view()->OnInitialUpdate();
  mainFrame_->ActivateChildFrame(frame);
  mainFrame_->RefreshUserInterface();
  return frame;
}

CTarnelDoc* CTarnelApp::OpenDocumentFile(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  for (const auto& open : documents_) {
    if (!open->pathName().isEmpty() && open->pathName() == absolute && !open->views().empty()) {
      auto* frame = qobject_cast<CChildFrame*>(open->views().front()->parentWidget());
      if (frame != nullptr) mainFrame_->ActivateChildFrame(frame);
      return open.get();
    }
  }

  CTarnelDoc& document = AddDocument();
  // The file is read before any window is made for it, so that a file that
  // cannot be read leaves nothing behind.
  QWidget* messageParent = mainFrame_->isVisible() ? mainFrame_.get() : nullptr;
  if (!document.OnOpenDocument(path, *prompts_, messageParent)) {
    ReleaseDocument(&document);
    return nullptr;
  }
  document.SetPathName(path);
  AddToRecentFiles(path);
  if (!mainFrame_->isVisible()) ShowMainFrame();
  CChildFrame* frame = MakeFrame(document);
  // The view gets the new image while its window is still hidden and fits
  // the window to it.
  document.UpdateAllViews(kHintNewImage);
  frame->show();
  frame->view()->OnInitialUpdate();
  mainFrame_->ActivateChildFrame(frame);
  mainFrame_->RefreshUserInterface();
  return &document;
}

CTarnelDoc* CTarnelApp::OpenNewDocument() {
  CTarnelDoc& document = AddDocument();
  document.SetTitle(
      QStringLiteral("%1%2").arg(QString::fromUtf8(kDocumentBaseName)).arg(++untitledCount_));
  CreateNewFrame(document);
  return &document;
}

void CTarnelApp::AddToRecentFiles(const QString& path) {
  recentFiles_.Add(path);
  QSettings settings = ProfileSettings();
  recentFiles_.Save(settings);
}

void CTarnelApp::OnFileNew() {
  OpenNewDocument();
}

void CTarnelApp::OnFileOpen() {
  const QString path = prompts_->ChooseFileToOpen(mainFrame_.get());
  if (!path.isEmpty()) OpenDocumentFile(path);
}

void CTarnelApp::OnOpenRecentFile(int index) {
  const QStringList& files = recentFiles_.entries();
  if (index < 0 || index >= files.size()) return;
  const QString path = files[index];
  if (OpenDocumentFile(path) == nullptr) {
    // An entry that no longer opens leaves the list.
    recentFiles_.Remove(static_cast<int>(recentFiles_.entries().indexOf(path)));
    QSettings settings = ProfileSettings();
    recentFiles_.Save(settings);
    mainFrame_->RefreshUserInterface();
  }
}

void CTarnelApp::OnFileClose() {
  CTarnelDoc* document = mainFrame_->activeDocument();
  if (document == nullptr) return;
  const std::vector<CTarnelView*> views = document->views();
  for (CTarnelView* view : views) {
    if (auto* frame = qobject_cast<CChildFrame*>(view->parentWidget())) frame->close();
  }
}

void CTarnelApp::OnWindowNew() {
  if (CTarnelDoc* document = mainFrame_->activeDocument()) CreateNewFrame(*document);
}

bool CTarnelApp::SaveDocument(CTarnelDoc& document, const QString& path) {
  if (!document.HasImage()) {
    prompts_->ShowMessage(mainFrame_.get(), QString::fromUtf8(kNothingToSave));
    return false;
  }
  const auto format = SaveFormatFor(path, document.image());
  if (!format) {
    prompts_->ShowMessage(mainFrame_.get(), AboutFile(path, QString::fromUtf8(kNoWritableFormat)));
    return false;
  }
  std::string error;
  {
    const WaitCursor wait;
    error = WriteDocument(document, path, *format);
  }
  if (!error.empty()) {
    prompts_->ShowMessage(mainFrame_.get(), AboutFile(path, QString::fromStdString(error)));
    return false;
  }
  AddToRecentFiles(path);
  // A file that holds one page of several is a copy of that page, not the
  // document: the document keeps its name, so that Save does not write
  // that file again with one page.
  if (KeepsEveryPage(document, *format)) {
    document.SetSavedPathName(path);
    document.SetModified(false);
  }
  return true;
}

bool CTarnelApp::OnFileSave() {
  CTarnelDoc* document = mainFrame_->activeDocument();
  if (document == nullptr) return false;
  // Only a file this program wrote is written again in place; any other
  // document, including one just read from a file, asks for a name.
  if (document->SavesInPlace() && document->HasImage()) {
    const auto format = SaveFormatFor(document->pathName(), document->image());
    if (format && KeepsEveryPage(*document, *format)) {
      return SaveDocument(*document, document->pathName());
    }
  }
  return SaveDocumentAs(*document);
}

bool CTarnelApp::OnFileSaveAs() {
  CTarnelDoc* document = mainFrame_->activeDocument();
  if (document == nullptr) return false;
  return SaveDocumentAs(*document);
}

bool CTarnelApp::SaveDocumentAs(CTarnelDoc& document) {
  if (!document.HasImage()) {
    prompts_->ShowMessage(mainFrame_.get(), QString::fromUtf8(kNothingToSave));
    return false;
  }
  const SaveTarget target =
      prompts_->ChooseFileToSave(mainFrame_.get(), SuggestedSavePath(document));
  if (target.path.isEmpty()) return false;
  QString path = target.path;
  const auto& filters = SaveFilters();
  if (target.filterIndex >= 0 && static_cast<std::size_t>(target.filterIndex) < filters.size()) {
    path = WithDefaultExtension(path, filters[static_cast<std::size_t>(target.filterIndex)]);
  }
  const auto format = SaveFormatFor(path, document.image());
  const bool everyPage = !format || KeepsEveryPage(document, *format);
  if (!everyPage && !prompts_->ConfirmDropPages(mainFrame_.get(), path, document.currentPage() + 1,
                                                document.pageCount())) {
    return false;
  }
  if (QFileInfo::exists(path) && !prompts_->ConfirmReplace(mainFrame_.get(), path)) return false;
  return SaveDocument(document, path) && everyPage;
}

bool CTarnelApp::ConfirmClose(CTarnelDoc& document) {
  if (!document.IsModified()) return true;
  if (!document.views().empty()) {
    auto* frame = qobject_cast<CChildFrame*>(document.views().front()->parentWidget());
    if (frame != nullptr) mainFrame_->ActivateChildFrame(frame);
  }
  switch (prompts_->AskSaveChanges(mainFrame_.get(), document.title())) {
    case SaveChangesAnswer::kSave:
      return SaveDocumentAs(document) || !document.IsModified();
    case SaveChangesAnswer::kDiscard:
      document.SetModified(false);
      return true;
    case SaveChangesAnswer::kCancel:
      break;
  }
  return false;
}

bool CTarnelApp::ConfirmExit() {
  // A copy: saving may change the list's documents' names, not the list.
  std::vector<CTarnelDoc*> open;
  for (const auto& document : documents_) open.push_back(document.get());
  for (CTarnelDoc* document : open) {
    if (!ConfirmClose(*document)) return false;
  }
  return true;
}

CTarnelDoc* CTarnelApp::OpenResultDocument(const CTarnelDoc& source, imagekit::Image image,
                                           const char* what, const char* suffix) {
  QString sourceName = source.title();
  if (source.pageCount() > 1)
    sourceName += QStringLiteral(", page %1").arg(source.currentPage() + 1);
  CTarnelDoc::Origin origin;
  // A result of a result goes beside the file the first one came from.
  origin.sourcePath =
      source.origin().suffix.isEmpty() ? source.pathName() : source.origin().sourcePath;
  origin.sourceTitle =
      source.origin().suffix.isEmpty() ? source.title() : source.origin().sourceTitle;
  origin.suffix = QString::fromUtf8(suffix);

  CTarnelDoc& result = AddDocument();
  result.SetImage(std::move(image));
  result.SetTitle(QStringLiteral("%1 - %2").arg(sourceName, QString::fromUtf8(what)));
  result.SetOrigin(std::move(origin));
  result.SetModified(true);
  CChildFrame* frame = MakeFrame(result);
  result.UpdateAllViews(kHintNewImage);
  frame->show();
  frame->view()->OnInitialUpdate();
  mainFrame_->ActivateChildFrame(frame);
  mainFrame_->RefreshUserInterface();
  return &result;
}

void CTarnelApp::OnDecreaseColorDepth() {
  CTarnelDoc* source = mainFrame_->activeDocument();
  if (source == nullptr || !source->HasImage() || source->image().bitsPerPixel == 1) return;
  const WaitCursor wait;
  imagekit::Image mono = imagekit::ReduceTo1Bit(source->image());
  mono.dpiX = source->image().dpiX;
  mono.dpiY = source->image().dpiY;
  mono.info.resolutionUnit = source->image().info.resolutionUnit;
  OpenResultDocument(*source, std::move(mono), kMonoImageWhat, kResultSuffixMono);
}

void CTarnelApp::OnRemoveBoxes() {
  CTarnelDoc* source = mainFrame_->activeDocument();
  if (source == nullptr || !source->HasImage() || source->image().bitsPerPixel != 1) return;
  const bool enhanced = mainFrame_->action(kRemoveBoxesEnhanced)->isChecked();
  std::optional<RemovalResult> run;
  {
    const WaitCursor wait;
    run = RunRemoveBoxes(source->image(), enhanced);
    ReturnFreedMemory();  // the run's working copies
  }
  if (!run) {
    // The run failed: nothing is shown but the reason.
    mainFrame_->ShowStatusMessage(QString::fromUtf8(kRemoveBoxesFailed));
    return;
  }
  const QString summary = RemovalSummary(run->findings);
  CTarnelDoc* result =
      OpenResultDocument(*source, std::move(run->image), kRemoveBoxesWhat, kResultSuffixClean);
  result->SetFindings(std::move(run->findings));
  result->UpdateAllViews(kHintFindings);
  mainFrame_->ShowStatusMessage(summary);
}

void CTarnelApp::OnEditCopy() {
  CTarnelDoc* document = mainFrame_->activeDocument();
  if (document == nullptr || !document->HasImage()) return;
  const WaitCursor wait;
  QGuiApplication::clipboard()->setImage(ToQImage(document->image()));
}

void CTarnelApp::OnNextPage() {
  CTarnelDoc* document = mainFrame_->activeDocument();
  if (document != nullptr) document->SetCurrentPage(document->currentPage() + 1);
}

void CTarnelApp::OnPreviousPage() {
  CTarnelDoc* document = mainFrame_->activeDocument();
  if (document != nullptr) document->SetCurrentPage(document->currentPage() - 1);
}
