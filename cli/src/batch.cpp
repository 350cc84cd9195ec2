#include "batch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "file_output.h"
#include "output_plan.h"
#include "page_removal.h"
#include "report_text.h"
#include "work_queue.h"

namespace ostrel::cli {
namespace {

using Clock = std::chrono::steady_clock;

// One input on its way through the batch.
struct FileJob {
  std::string input;
  imagekit::PagesResult loaded;
  OutputPlan plan;
  std::vector<PageOutcome> outcomes;
  std::atomic<std::size_t> pagesLeft{0};
  Clock::time_point start;
  FileRecord record;
  std::vector<std::uint8_t> standardOutput;  // the output, when it goes to stdout
  PendingFile output;                        // the output file until it is committed
};

class Batch {
 public:
  Batch(const ToolOptions& options, Progress& progress)
      : options_(options), progress_(progress), jobs_(options.inputs.size()) {}

  std::vector<FileRecord> Run() {
    {
      // Committing an output mostly waits for the disk; it runs beside the
      // workers, which go on with the next pages meanwhile.
      WorkQueue commits(options_.jobs + 1);
      commits_ = &commits;
      maxPendingCommits_ = 4 * (options_.jobs + 1);
      WorkQueue queue(options_.jobs);
      queue_ = &queue;
      std::map<std::string, std::string> claimedOutputs;  // output path -> input
      for (std::size_t i = 0; i < jobs_.size(); ++i) {
        jobs_[i] = std::make_unique<FileJob>();
        FileJob& job = *jobs_[i];
        job.input = options_.inputs[i];
        if (const std::string other = ClaimOutput(job.input, claimedOutputs); !other.empty()) {
          job.start = Clock::now();
          job.record.input = job.input;
          Fail(job, "its output would also be the output of " + other);
          continue;
        }
        queue.PushBack([this, &job] { Guarded(job, [this, &job] { LoadFile(job); }); });
      }
      std::unique_lock<std::mutex> lock(doneMutex_);
      while (filesDone_ < jobs_.size()) {
        doneChanged_.wait_for(lock, std::chrono::milliseconds(250));
        lock.unlock();
        progress_.Draw();
        lock.lock();
      }
    }
    // Standard output is written here, after the workers are done: a decoder
    // that briefly captures the console (libwmf's) cannot take these bytes.
    for (auto& job : jobs_) {
      if (job->standardOutput.empty()) continue;
      if (const std::string error = WriteFileSafely("-", job->standardOutput); !error.empty()) {
        job->record.error = error;
        job->record.output.clear();
        progress_.Message("ostrel: " + error);
      }
    }
    std::vector<FileRecord> records;
    for (auto& job : jobs_) records.push_back(std::move(job->record));
    return records;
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

  // Two inputs must not write the same file (the same name in two folders
  // with -d, say): the later one in the list fails. The output is foreseen
  // from the input's extension. Returns the input that has the output already.
  std::string ClaimOutput(const std::string& input,
                          std::map<std::string, std::string>& claimed) const {
    if (options_.command != Command::kRemove || input == "-") return {};
    const OutputPlan plan =
        PlanOutput(options_, input, imagekit::FormatFromExtension(imagekit::ExtensionOf(input)));
    if (plan.path == "-") return {};
    std::error_code ignored;
    const std::string key = std::filesystem::weakly_canonical(plan.path, ignored).string();
    const auto [entry, added] = claimed.emplace(key, input);
    return added ? std::string() : entry->second;
  }

  void LoadFile(FileJob& job) {
    job.start = Clock::now();
    job.record.input = job.input;
    if (job.input == "-") {
      std::vector<std::uint8_t> bytes;
      std::string error;
      if (!ReadStandardInput(bytes, error)) return Fail(job, error);
      job.loaded = imagekit::LoadPagesFromMemory(bytes.data(), bytes.size());
    } else {
      job.loaded = imagekit::LoadPages(
          job.input, imagekit::FormatFromExtension(imagekit::ExtensionOf(job.input)));
    }
    if (!job.loaded.ok()) return Fail(job, job.loaded.error);
    if (options_.command == Command::kRemove) {
      job.plan = PlanOutput(options_, job.input, job.loaded.format);
      if (!job.plan.error.empty()) return Fail(job, job.plan.error);
      const bool tiff = job.plan.format == imagekit::OutputFormat::kTiffG4 ||
                        job.plan.format == imagekit::OutputFormat::kTiff;
      if (job.loaded.pages.size() > 1 && !tiff) {
        return Fail(job, "has " + std::to_string(job.loaded.pages.size()) +
                             " pages; only TIFF output holds several (use --format tiff-g4)");
      }
    }
    const std::size_t count = job.loaded.pages.size();
    job.outcomes.resize(count);
    job.pagesLeft = count;
    for (std::size_t page = count; page-- > 0;) {
      queue_->PushFront([this, &job, page] { DoPage(job, page); });
    }
  }

  // A failed page is noted in its outcome; the file fails once all of its
  // pages are done.
  void DoPage(FileJob& job, std::size_t page) {
    try {
      job.outcomes[page] = RemoveBoxesFromPage(job.loaded.pages[page], options_.binarize,
                                               !options_.overlayDir.empty());
    } catch (const std::exception& error) {
      job.outcomes[page].error = std::string("internal error: ") + error.what();
    }
    job.loaded.pages[page] = imagekit::Image{};  // free the input page early
    progress_.PageDone();
    if (--job.pagesLeft == 0) Guarded(job, [this, &job] { FinishFile(job); });
  }

  void FinishFile(FileJob& job) {
    std::vector<imagekit::Image> cleaned;
    for (std::size_t i = 0; i < job.outcomes.size(); ++i) {
      PageOutcome& outcome = job.outcomes[i];
      if (!outcome.error.empty()) {
        return Fail(job, "page " + std::to_string(i + 1) + ": " + outcome.error);
      }
      job.record.pages.push_back({outcome.cleaned.width, outcome.cleaned.height,
                                  std::move(outcome.report), outcome.removalSeconds});
      cleaned.push_back(std::move(outcome.cleaned));
    }
    if (options_.command == Command::kRemove) {
      imagekit::EncodeResult encoded = imagekit::Encode(cleaned, job.plan.format);
      if (!encoded.error.empty()) return Fail(job, encoded.error);
      if (job.plan.path == "-") {
        job.standardOutput = std::move(encoded.bytes);
        job.record.output = job.plan.path;
        if (!options_.overlayDir.empty()) return FinishOverlays(job);
        return Done(job);
      }
      if (std::string error = job.output.Write(job.plan.path, encoded.bytes); !error.empty()) {
        return Fail(job, job.plan.path + ": " + error);
      }
      encoded.bytes = {};
      WaitForCommitRoom();
      commits_->PushBack([this, &job] { Guarded(job, [this, &job] { CommitOutput(job); }); });
      return;
    }
    Done(job);
  }

  // The output is flushed to disk and renamed into place; the overlays, when
  // asked for, are written after it on a worker.
  void CommitOutput(FileJob& job) {
    std::string error;
    {
      const CommitRoom room(*this);
      error = job.output.Commit();
    }
    if (!error.empty()) return Fail(job, job.plan.path + ": " + error);
    job.record.output = job.plan.path;
    if (!options_.overlayDir.empty()) {
      queue_->PushFront([this, &job] { Guarded(job, [this, &job] { FinishOverlays(job); }); });
      return;
    }
    Done(job);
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
    const std::string stem =
        job.input == "-" ? "stdin" : std::filesystem::path(job.input).stem().string();
    for (std::size_t i = 0; i < job.outcomes.size(); ++i) {
      const std::string name = job.outcomes.size() == 1
                                   ? stem + ".overlay.png"
                                   : stem + ".overlay-" + std::to_string(i + 1) + ".png";
      const std::string path = (std::filesystem::path(options_.overlayDir) / name).string();
      const imagekit::EncodeResult png =
          imagekit::Encode({job.outcomes[i].overlay}, imagekit::OutputFormat::kPng);
      if (!png.error.empty()) return "overlay: " + png.error;
      if (std::string error = WriteFileSafely(path, png.bytes); !error.empty()) {
        return path + ": " + error;
      }
    }
    return {};
  }

  void Fail(FileJob& job, const std::string& reason) {
    job.record.error = reason;
    job.record.pages.clear();
    progress_.Message("ostrel: " + (job.input == "-" ? std::string("standard input") : job.input) +
                      ": " + reason);
    Done(job);
  }

  void Done(FileJob& job) {
    job.record.seconds = std::chrono::duration<double>(Clock::now() - job.start).count();
    // The report's entry is written now, while the other workers go on, and
    // the pages' reports are let go. A record whose output goes to standard
    // output may still change, and keeps its pages.
    const bool reported = options_.command == Command::kDetect || !options_.reportPath.empty();
    if (reported && job.plan.path != "-") {
      job.record.entryText = FileEntryText(job.record);
      job.record.pages = {};
    }
    job.outcomes.clear();
    job.loaded = imagekit::PagesResult{};
    progress_.FileDone();
    {
      std::lock_guard<std::mutex> lock(doneMutex_);
      ++filesDone_;
    }
    doneChanged_.notify_all();
  }

  const ToolOptions& options_;
  Progress& progress_;
  std::vector<std::unique_ptr<FileJob>> jobs_;
  WorkQueue* queue_ = nullptr;
  WorkQueue* commits_ = nullptr;
  std::mutex commitMutex_;
  std::condition_variable commitRoomChanged_;
  int pendingCommits_ = 0;
  int maxPendingCommits_ = 1;
  std::mutex doneMutex_;
  std::condition_variable doneChanged_;
  std::size_t filesDone_ = 0;
};

}  // namespace

std::vector<FileRecord> RunBatch(const ToolOptions& options, Progress& progress) {
  return Batch(options, progress).Run();
}

}  // namespace ostrel::cli
