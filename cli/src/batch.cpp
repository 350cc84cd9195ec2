// SPDX-License-Identifier: Apache-2.0
#include "batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "cell_output.h"
#include "file_output.h"
#include "interruption.h"
#include "output_plan.h"
#include "page_removal.h"
#include "quoted_name.h"
#include "work_queue.h"

namespace ostrel::cli {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// One input on its way through the batch.
struct FileJob {
  std::string input;
  imagekit::PagesResult loaded;
  std::vector<std::size_t> pageNumbers;  // 1-based numbers of the loaded pages in the file
  OutputPlan plan;
  std::vector<PageOutcome> outcomes;
  std::atomic<std::size_t> pagesLeft{0};
  Clock::time_point start;
  FileRecord record;
  std::vector<std::uint8_t> standardOutput;         // the output, when it goes to stdout
  PendingFile output;                               // the output file until it is committed
  std::vector<std::vector<std::string>> cellLines;  // per page: the index lines of its boxes
  bool done = false;                                // guarded by the batch's doneMutex_
};

// The format an input's extension names; the PNM family by any of its names.
imagekit::Format FormatOfInputName(const std::string& input) {
  const std::string extension = imagekit::ExtensionOf(input);
  if (extension == "pbm" || extension == "pgm" || extension == "ppm") return imagekit::Format::kPnm;
  return imagekit::FormatFromExtension(extension);
}

constexpr const char* kInterruptedReason = "not processed: the batch was interrupted";

std::string DisplayName(const std::string& input) {
  return input == "-" ? std::string("standard input") : QuotedName(input);
}

class Batch {
 public:
  Batch(const ToolOptions& options, Progress& progress, ReportStream& report)
      : options_(options), progress_(progress), report_(report) {}

  BatchSummary Run() {
    // Files whose pages may be in memory at once, and files whose records
    // may wait for an earlier, slower file.
    const std::size_t maxInFlight = 2 * static_cast<std::size_t>(options_.jobs) + 2;
    const std::size_t maxWaiting = 8 * static_cast<std::size_t>(options_.jobs) + 8;
    std::size_t next = 0;  // the next input to start
    {
      // Committing an output mostly waits for the disk; it runs beside the
      // workers, which go on with the next pages meanwhile.
      WorkQueue commits(options_.jobs + 1);
      commits_ = &commits;
      maxPendingCommits_ = 4 * (options_.jobs + 1);
      WorkQueue queue(options_.jobs);
      queue_ = &queue;
      std::unique_lock<std::mutex> lock(doneMutex_);
      for (;;) {
        while (next < options_.inputs.size() && next - filesDone_ < maxInFlight &&
               window_.size() < maxWaiting && !InterruptSignal()) {
          lock.unlock();
          Start(next++);
          lock.lock();
        }
        while (!window_.empty() && window_.front()->done) {
          std::unique_ptr<FileJob> job = std::move(window_.front());
          window_.pop_front();
          lock.unlock();
          Emit(*job);
          job.reset();
          lock.lock();
        }
        const bool noMore = next == options_.inputs.size() || InterruptSignal();
        if (noMore && window_.empty()) break;
        doneChanged_.wait_for(lock, std::chrono::milliseconds(250));
        lock.unlock();
        progress_.Draw();
        lock.lock();
      }
      lock.unlock();
      // Every file is done; the pools stop before either is destroyed, as a
      // commit may still be returning from a push to the workers' queue.
      commits.Join();
      queue.Join();
    }
    // An interrupted batch lists the files it never started, as skipped.
    for (; next < options_.inputs.size(); ++next) {
      FileRecord record;
      record.input = options_.inputs[next];
      record.status = FileStatus::kSkipped;
      record.error = kInterruptedReason;
      Record(record);
    }
    summary_.interruptSignal = InterruptSignal();
    return summary_;
  }

 private:
  // Runs a step of a file; an exception (no memory) fails the file.
  template <typename Step>
  void Guarded(FileJob& job, Step step) {
    try {
      step();
    } catch (const std::exception& error) {
      Fail(job, std::string("internal error: ") + error.what());
    }
  }

  void Start(std::size_t index) {
    auto owned = std::make_unique<FileJob>();
    FileJob& job = *owned;
    job.input = options_.inputs[index];
    job.start = Clock::now();
    job.record.input = job.input;
    {
      std::lock_guard<std::mutex> lock(doneMutex_);
      window_.push_back(std::move(owned));
    }
    if (const std::string reason = SkipReason(job.input); !reason.empty()) {
      return Skip(job, reason);
    }
    if (const std::string clash = ClaimOutputs(job.input); !clash.empty()) return Fail(job, clash);
    if (options_.dryRun) return Plan(job);
    queue_->PushBack([this, &job] { Guarded(job, [this, &job] { LoadFile(job); }); });
  }

  // The output foreseen from the input's extension.
  OutputPlan ForeseenPlan(const std::string& input) const {
    return PlanOutput(options_, input, FormatOfInputName(input));
  }

  bool NamedBesideInput() const {
    return options_.output.empty() && options_.outputDir.empty() && !options_.inPlace;
  }

  // Why an input is not processed at all; empty when it is.
  std::string SkipReason(const std::string& input) const {
    if (options_.command != Command::kRemove || input == "-") return {};
    // An output of an earlier run beside its input would become NAME.clean.clean.EXT.
    if (NamedBesideInput() && !options_.suffix.empty()) {
      const std::string stem = fs::path(input).stem().string();
      if (stem.size() > options_.suffix.size() &&
          stem.compare(stem.size() - options_.suffix.size(), std::string::npos, options_.suffix) ==
              0) {
        return "its name ends in " + options_.suffix + ", as the outputs of this tool do";
      }
    }
    if (options_.skipExisting && !options_.inPlace) {
      const OutputPlan plan = ForeseenPlan(input);
      std::error_code ignored;
      if (plan.error.empty() && plan.path != "-" && fs::exists(plan.path, ignored)) {
        return "its output " + plan.path + " exists";
      }
    }
    return {};
  }

  // Two inputs must not write the same file (the same name in two folders
  // with -d, say), nor the same overlay: the later one in the list fails.
  // The output is foreseen from the input's extension. Returns the reason
  // when the input cannot have its outputs.
  std::string ClaimOutputs(const std::string& input) {
    if (options_.command != Command::kRemove) return {};
    if (input != "-") {
      const OutputPlan plan = ForeseenPlan(input);
      if (plan.path != "-") {
        std::error_code ignored;
        const std::string key = fs::weakly_canonical(plan.path, ignored).string();
        const auto [entry, added] = claimedOutputs_.emplace(key, input);
        if (!added) return "its output would also be the output of " + entry->second;
      }
    }
    if (!options_.overlayDir.empty()) {
      const auto [entry, added] = claimedOverlays_.emplace(OverlayStem(input), input);
      if (!added) return "its overlays would also be the overlays of " + entry->second;
    }
    if (!options_.cellsDir.empty()) {
      const auto [entry, added] = claimedCells_.emplace(OverlayStem(input), input);
      if (!added) return "its box images would also be those of " + entry->second;
    }
    return {};
  }

  static std::string OverlayStem(const std::string& input) {
    return input == "-" ? "stdin" : fs::path(input).stem().string();
  }

  // The pages asked for with --pages, in the order of the file.
  std::string SelectPages(FileJob& job) {
    const std::size_t count = job.loaded.pages.size();
    if (options_.pages.empty()) {
      for (std::size_t i = 1; i <= count; ++i) job.pageNumbers.push_back(i);
      return {};
    }
    std::vector<imagekit::Image> kept;
    for (const std::size_t number : options_.pages) {
      if (number > count) break;
      kept.push_back(std::move(job.loaded.pages[number - 1]));
      job.pageNumbers.push_back(number);
    }
    if (kept.empty()) {
      return "has " + std::to_string(count) + (count == 1 ? " page" : " pages") +
             ", none of those asked for with --pages";
    }
    job.loaded.pages = std::move(kept);
    return {};
  }

  void LoadFile(FileJob& job) {
    if (InterruptSignal()) return Skip(job, kInterruptedReason);
    job.start = Clock::now();
    if (job.input == "-") {
      std::vector<std::uint8_t> bytes;
      std::string error;
      if (!ReadStandardInput(bytes, error)) return Fail(job, error);
      job.loaded = imagekit::LoadPagesFromMemory(bytes.data(), bytes.size(),
                                                 imagekit::Format::kUnknown, options_.load);
    } else {
      job.loaded = imagekit::LoadPages(job.input, FormatOfInputName(job.input), options_.load);
    }
    if (!job.loaded.ok()) return Fail(job, job.loaded.error);
    if (std::string error = SelectPages(job); !error.empty()) return Fail(job, error);
    if (options_.command == Command::kRemove) {
      job.plan = PlanOutput(options_, job.input, job.loaded.format);
      if (!job.plan.error.empty()) return Fail(job, job.plan.error);
      const bool multiPage = job.plan.format == imagekit::OutputFormat::kTiffG4 ||
                             job.plan.format == imagekit::OutputFormat::kTiff ||
                             job.plan.format == imagekit::OutputFormat::kPdf;
      if (job.loaded.pages.size() > 1 && !multiPage) {
        return Fail(job,
                    "has " + std::to_string(job.loaded.pages.size()) +
                        " pages; only TIFF and PDF output hold several (use --format tiff-g4)");
      }
    }
    NoteRenderedPages(job);
    const std::size_t count = job.loaded.pages.size();
    job.outcomes.resize(count);
    job.cellLines.resize(count);
    job.pagesLeft = count;
    for (std::size_t page = count; page-- > 0;) {
      queue_->PushFront([this, &job, page] { DoPage(job, page); });
    }
  }

  // What a page of a PDF came from, for the report; empty for other files.
  std::string PdfPageSource(const FileJob& job, std::size_t page) const {
    if (!job.loaded.pdf || page >= job.loaded.pdf->pages.size()) return {};
    const imagekit::PdfSource::Page& info = job.loaded.pdf->pages[page];
    if (info.kind == imagekit::PdfPageKind::kScanImage) return "scan image";
    return "rendered at " + std::to_string(job.loaded.pdf->renderDpi) + " dpi";
  }

  // PDF pages without a scan image are rendered and, when a PDF is written,
  // become image-only pages: the user is told, page by page.
  void NoteRenderedPages(const FileJob& job) {
    if (!job.loaded.pdf || options_.quiet) return;
    const bool toPdf =
        options_.command == Command::kRemove && job.plan.format == imagekit::OutputFormat::kPdf;
    for (const std::size_t number : job.pageNumbers) {
      if (number > job.loaded.pdf->pages.size()) continue;
      const imagekit::PdfSource::Page& info = job.loaded.pdf->pages[number - 1];
      if (info.kind != imagekit::PdfPageKind::kRendered) continue;
      progress_.Message("ostrel: " + DisplayName(job.input) + ": page " + std::to_string(number) +
                        ": " + info.renderReason + "; rendered at " +
                        std::to_string(job.loaded.pdf->renderDpi) + " dpi" +
                        (toPdf ? ", written as an image-only page" : ""));
    }
  }

  // A failed page is noted in its outcome; the file fails once all of its
  // pages are done.
  void DoPage(FileJob& job, std::size_t page) {
    try {
      job.outcomes[page] = RemoveBoxesFromPage(job.loaded.pages[page], options_.binarize,
                                               !options_.overlayDir.empty(), options_.mode);
    } catch (const std::exception& error) {
      job.outcomes[page].error = std::string("internal error: ") + error.what();
    }
    job.loaded.pages[page] = imagekit::Image{};  // free the input page early
    if (WantsCells() && job.outcomes[page].error.empty()) {
      try {
        job.outcomes[page].error =
            PageCells(job.outcomes[page].cleaned, job.outcomes[page].report, job.input,
                      OverlayStem(job.input), job.pageNumbers[page],
                      {options_.cellsDir, options_.cellSize}, job.cellLines[page]);
      } catch (const std::exception& error) {
        job.outcomes[page].error = std::string("internal error: ") + error.what();
      }
    }
    progress_.PageDone();
    if (--job.pagesLeft == 0) Guarded(job, [this, &job] { FinishFile(job); });
  }

  void FinishFile(FileJob& job) {
    std::vector<imagekit::Image> cleaned;
    for (std::size_t i = 0; i < job.outcomes.size(); ++i) {
      PageOutcome& outcome = job.outcomes[i];
      if (!outcome.error.empty()) {
        return Fail(job, "page " + std::to_string(job.pageNumbers[i]) + ": " + outcome.error);
      }
      // What the report shows of the page; nothing is kept without a report.
      if (report_.enabled()) {
        job.record.pages.push_back(MakePageRecord(outcome.cleaned.width, outcome.cleaned.height,
                                                  outcome.report, outcome.removalSeconds,
                                                  report_.withLines()));
        job.record.pages.back().number = job.pageNumbers[i];
        job.record.pages.back().source = PdfPageSource(job, job.pageNumbers[i] - 1);
      }
      outcome.report = RemovalReport{};
      cleaned.push_back(std::move(outcome.cleaned));
    }
    if (std::string error = FinishCells(job); !error.empty()) return Fail(job, error);
    if (options_.command == Command::kRemove) {
      // A PDF takes its cleaned pages back when all of them were kept;
      // pages picked with --pages make a new PDF of their own.
      const imagekit::PdfSource* pdf =
          job.loaded.pdf && cleaned.size() == job.loaded.pdf->pages.size() ? job.loaded.pdf.get()
                                                                           : nullptr;
      imagekit::EncodeResult encoded = imagekit::Encode(cleaned, job.plan.format, pdf);
      cleaned = {};
      if (!encoded.error.empty()) return Fail(job, encoded.error);
      if (job.plan.path == "-") {
        job.standardOutput = std::move(encoded.bytes);
        job.record.output = job.plan.path;
        if (!options_.overlayDir.empty()) {
          commits_->PushBack([this, &job] { Guarded(job, [this, &job] { FinishOverlays(job); }); });
          return;
        }
        return Done(job);
      }
      sweeper_.Sweep(FolderOf(job.plan.path));
      const std::string error = options_.inPlace
                                    ? job.output.WriteReplacing(job.plan.path, encoded.bytes)
                                    : job.output.Write(job.plan.path, encoded.bytes);
      if (!error.empty()) return Fail(job, job.plan.path + ": " + error);
      encoded.bytes = {};
      WaitForCommitRoom();
      commits_->PushBack([this, &job] { Guarded(job, [this, &job] { CommitOutput(job); }); });
      return;
    }
    Done(job);
  }

  // The output is flushed to disk and renamed into place; the overlays, when
  // asked for, are encoded and written after it, on the same writer thread.
  void CommitOutput(FileJob& job) {
    std::string error;
    {
      const CommitRoom room(*this);
      error = job.output.Commit();
    }
    if (!error.empty()) return Fail(job, job.plan.path + ": " + error);
    job.record.output = job.plan.path;
    if (!options_.overlayDir.empty()) return FinishOverlays(job);
    Done(job);
  }

  bool WantsCells() const {
    return options_.command == Command::kCells || !options_.cellsDir.empty();
  }

  // The index of the file's boxes: STEM.cells.jsonl beside their images, or
  // the lines kept for standard output (`cells` command).
  std::string FinishCells(FileJob& job) {
    if (!WantsCells()) return {};
    std::string text;
    for (const std::vector<std::string>& page : job.cellLines) {
      for (const std::string& line : page) text += line + "\n";
    }
    job.cellLines.clear();
    if (options_.command == Command::kCells) {
      job.standardOutput.assign(text.begin(), text.end());
      return {};
    }
    const std::string path =
        (fs::path(options_.cellsDir) / (OverlayStem(job.input) + ".cells.jsonl")).string();
    sweeper_.Sweep(options_.cellsDir);
    if (std::string error = WriteFileSafely(
            path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                text.size()));
        !error.empty()) {
      return path + ": " + error;
    }
    return {};
  }

  void FinishOverlays(FileJob& job) {
    if (std::string overlayError = WriteOverlays(job); !overlayError.empty()) {
      return Fail(job, overlayError);
    }
    Done(job);
  }

  // At most maxPendingCommits_ outputs wait for their commit (each holds an
  // open file); a worker that would exceed it waits.
  void WaitForCommitRoom() {
    std::unique_lock<std::mutex> lock(commitMutex_);
    commitRoomChanged_.wait(lock, [this] { return pendingCommits_ < maxPendingCommits_; });
    ++pendingCommits_;
  }

  // Gives the room back when a commit is over, however it ended.
  class CommitRoom {
   public:
    explicit CommitRoom(Batch& batch) : batch_(batch) {}
    ~CommitRoom() {
      {
        std::lock_guard<std::mutex> lock(batch_.commitMutex_);
        --batch_.pendingCommits_;
      }
      batch_.commitRoomChanged_.notify_one();
    }
    CommitRoom(const CommitRoom&) = delete;
    CommitRoom& operator=(const CommitRoom&) = delete;

   private:
    Batch& batch_;
  };

  std::string WriteOverlays(FileJob& job) {
    const std::string stem = OverlayStem(job.input);
    sweeper_.Sweep(options_.overlayDir);
    for (std::size_t i = 0; i < job.outcomes.size(); ++i) {
      const bool several = job.outcomes.size() > 1 || job.pageNumbers.front() != 1;
      const std::string name =
          several ? stem + ".overlay-" + std::to_string(job.pageNumbers[i]) + ".png"
                  : stem + ".overlay.png";
      const std::string path = (fs::path(options_.overlayDir) / name).string();
      const imagekit::EncodeResult png = imagekit::EncodeFastPng(job.outcomes[i].overlay);
      if (!png.error.empty()) return "overlay: " + png.error;
      if (std::string error = WriteFileSafely(path, png.bytes); !error.empty()) {
        return path + ": " + error;
      }
      job.outcomes[i].overlay = imagekit::Image{};
    }
    return {};
  }

  void Fail(FileJob& job, const std::string& reason) {
    job.record.error = reason;
    job.record.status = FileStatus::kError;
    job.record.pages.clear();
    progress_.Message("ostrel: " + DisplayName(job.input) + ": " + reason);
    Done(job);
  }

  // A dry run names the output that each input would get.
  void Plan(FileJob& job) {
    if (std::string reason = UnreadableReason(job.input); !reason.empty()) {
      return Fail(job, reason);
    }
    if (options_.command == Command::kRemove) {
      const OutputPlan plan = ForeseenPlan(job.input);
      if (!plan.error.empty()) return Fail(job, plan.error);
      OutputTarget target;
      if (std::string reason = ResolveOutputTarget(plan.path, target);
          plan.path != "-" && !reason.empty()) {
        return Fail(job, QuotedName(plan.path) + ": " + reason);
      }
      Say(DisplayName(job.input) + " -> " +
          (plan.path == "-" ? "standard output" : QuotedName(plan.path)));
    } else {
      Say(DisplayName(job.input));
    }
    Done(job);
  }

  // Why a dry run could not read `input`: it is missing, unreadable or not a
  // regular file. Empty when it looks readable.
  static std::string UnreadableReason(const std::string& input) {
    if (input == "-") return {};
    struct stat info {};
    if (::stat(input.c_str(), &info) != 0 || ::access(input.c_str(), R_OK) != 0) {
      return std::string("cannot open the file: ") + std::strerror(errno);
    }
    if (!S_ISREG(info.st_mode)) return "it is not a regular file";
    return {};
  }

  void Say(const std::string& line) {
    const auto streams = imagekit::LockStandardStreams();
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }

  void Skip(FileJob& job, const std::string& reason) {
    job.record.error = reason;
    job.record.status = FileStatus::kSkipped;
    if (options_.dryRun) {
      Say(DisplayName(job.input) + ": skipped: " + reason);
    } else if (options_.verbose) {
      progress_.Message("ostrel: " + DisplayName(job.input) + ": skipped: " + reason);
    }
    Done(job);
  }

  void Done(FileJob& job) {
    job.record.seconds = std::chrono::duration<double>(Clock::now() - job.start).count();
    job.outcomes.clear();
    job.loaded = imagekit::PagesResult{};
    progress_.FileDone();
    {
      std::lock_guard<std::mutex> lock(doneMutex_);
      job.done = true;
      ++filesDone_;
    }
    doneChanged_.notify_all();
  }

  // On the main thread, in the order of the inputs: the image for standard
  // output, the file's entry of the report, the count of failures.
  void Emit(FileJob& job) {
    if (!job.standardOutput.empty()) {
      std::string error;
      {
        const auto streams = imagekit::LockStandardStreams();
        error = WriteFileSafely("-", job.standardOutput);
      }
      if (!error.empty()) {
        job.record.error = error;
        job.record.status = FileStatus::kError;
        job.record.output.clear();
        job.record.pages.clear();
        progress_.Message("ostrel: " + error);
      }
    }
    // A dry run said what it would do in Plan.
    if (job.record.status == FileStatus::kOk && options_.verbose && !options_.dryRun) {
      progress_.Message(DisplayName(job.input) + (job.record.output.empty()
                                                      ? std::string(": done")
                                                      : " -> " + job.record.output));
    }
    Record(job.record);
  }

  // Counts a file's outcome and adds its entry to the report.
  void Record(const FileRecord& record) {
    summary_.done += record.status == FileStatus::kOk;
    summary_.failed += record.status == FileStatus::kError;
    summary_.skipped += record.status == FileStatus::kSkipped;
    if (const std::string error = report_.Add(record); !error.empty() && !reportFailed_) {
      reportFailed_ = true;
      progress_.Message("ostrel: " + report_.path() + ": " + error);
    }
  }

  const ToolOptions& options_;
  Progress& progress_;
  ReportStream& report_;
  WorkQueue* queue_ = nullptr;
  WorkQueue* commits_ = nullptr;
  std::map<std::string, std::string> claimedOutputs_;   // output path -> input
  std::map<std::string, std::string> claimedOverlays_;  // overlay stem -> input
  std::map<std::string, std::string> claimedCells_;     // stem of the box images -> input
  StaleTemporarySweeper sweeper_;
  std::mutex commitMutex_;
  std::condition_variable commitRoomChanged_;
  int pendingCommits_ = 0;
  int maxPendingCommits_ = 1;
  std::mutex doneMutex_;
  std::condition_variable doneChanged_;
  std::deque<std::unique_ptr<FileJob>> window_;  // started and not yet emitted, in input order
  std::size_t filesDone_ = 0;
  BatchSummary summary_;
  bool reportFailed_ = false;
};

}  // namespace

BatchSummary RunBatch(const ToolOptions& options, Progress& progress, ReportStream& report) {
  return Batch(options, progress, report).Run();
}

}  // namespace ostrel::cli
