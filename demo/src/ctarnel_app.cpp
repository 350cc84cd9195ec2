#include "ctarnel_app.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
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
#include "message_box.h"
#include "remove_boxes.h"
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
    : prompts_(std::move(prompts)), recentFiles_(kRecentFileCount) {}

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
  // Shown before a file is opened, so that the new child frame is fitted to
  // the window's real size.
  mainFrame_->show();

  // No arguments: no document. One path: that file is opened.
  if (!arguments.isEmpty() && !arguments.constFirst().isEmpty()) {
    if (OpenDocumentFile(arguments.constFirst()) == nullptr) return false;
  }
  mainFrame_->RefreshUserInterface();
  return true;
}

CTarnelDoc& CTarnelApp::AddDocument() {
  documents_.push_back(std::make_unique<CTarnelDoc>());
  CTarnelDoc& document = *documents_.back();
  connect(&document, &CTarnelDoc::lastViewRemoved, this, &CTarnelApp::ReleaseDocument,
          Qt::QueuedConnection);
  connect(&document, &CTarnelDoc::imageChanged, this, &CTarnelApp::RefreshUserInterfaceLater);
  connect(&document, &CTarnelDoc::titleChanged, this, &CTarnelApp::RefreshUserInterfaceLater);
  return document;
}

CChildFrame* CTarnelApp::MakeFrame(CTarnelDoc& document) {
  QMdiArea* area = mainFrame_->mdiArea();
  auto* frame = new CChildFrame(document, *prompts_);  // owned by the MDI area
  area->addSubWindow(frame);
  frame->resize(area->viewport()->size() * kNewFrameShare);
  return frame;
}

void CTarnelApp::ReleaseDocument(CTarnelDoc* document) {
  if (!document->views().empty()) return;  // a window was added in the meantime
  const auto found =
      std::find_if(documents_.begin(), documents_.end(),
                   [document](const auto& owned) { return owned.get() == document; });
  if (found != documents_.end()) documents_.erase(found);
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
  // The window exists, still hidden, while the file is read, so that its view
  // gets the new image and fits the window to it.
  CChildFrame* frame = MakeFrame(document);
  if (!document.OnOpenDocument(path, *prompts_, mainFrame_.get())) {
    frame->close();  // the document goes with its last window
    return nullptr;
  }
  document.SetPathName(path);
  AddToRecentFiles(path);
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
    error = WriteDocument(document, QFile::encodeName(path).toStdString(), *format);
  }
  if (!error.empty()) {
    prompts_->ShowMessage(mainFrame_.get(), AboutFile(path, QString::fromStdString(error)));
    return false;
  }
  document.SetSavedPathName(path);
  AddToRecentFiles(path);
  return true;
}

void CTarnelApp::OnFileSave() {
  CTarnelDoc* document = mainFrame_->activeDocument();
  if (document == nullptr) return;
  // Only a file this program wrote is written again in place; any other
  // document, including one just read from a file, asks for a name.
  if (document->SavesInPlace() && document->HasImage() &&
      SaveFormatFor(document->pathName(), document->image())) {
    SaveDocument(*document, document->pathName());
    return;
  }
  OnFileSaveAs();
}

void CTarnelApp::OnFileSaveAs() {
  CTarnelDoc* document = mainFrame_->activeDocument();
  if (document == nullptr) return;
  if (!document->HasImage()) {
    prompts_->ShowMessage(mainFrame_.get(), QString::fromUtf8(kNothingToSave));
    return;
  }
  const SaveTarget target =
      prompts_->ChooseFileToSave(mainFrame_.get(), SuggestedSavePath(*document));
  if (target.path.isEmpty()) return;
  QString path = target.path;
  const auto& filters = SaveFilters();
  if (target.filterIndex >= 0 && static_cast<std::size_t>(target.filterIndex) < filters.size()) {
    path = WithDefaultExtension(path, filters[static_cast<std::size_t>(target.filterIndex)]);
  }
  if (QFileInfo::exists(path) && !prompts_->ConfirmReplace(mainFrame_.get(), path)) return;
  SaveDocument(*document, path);
}

void CTarnelApp::OnDecreaseColorDepth() {
  CTarnelDoc* source = mainFrame_->activeDocument();
  if (source == nullptr || !source->HasImage() || source->image().bitsPerPixel == 1) return;
  const WaitCursor wait;
  imagekit::Image mono = imagekit::ReduceTo1Bit(source->image());
  CTarnelDoc* result = OpenNewDocument();
  result->SetImage(std::move(mono));
  result->SetTitle(QString::fromUtf8(kMonoImageTitle));
  result->UpdateAllViews(kHintNewImage);
}

void CTarnelApp::OnRemoveBoxes() {
  CTarnelDoc* source = mainFrame_->activeDocument();
  if (source == nullptr || !source->HasImage() || source->image().bitsPerPixel != 1) return;
  std::optional<imagekit::Image> cleaned = RemoveBoxesWithLibrary(source->image());
  if (!cleaned) return;  // the run failed: nothing is shown
  CTarnelDoc* result = OpenNewDocument();
  result->SetImage(std::move(*cleaned));
  result->SetTitle(QString::fromUtf8(kRemoveBoxesTitle));
  result->UpdateAllViews(kHintNewImage);
}
