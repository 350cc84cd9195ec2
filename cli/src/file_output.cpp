// SPDX-License-Identifier: Apache-2.0
#include "file_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <utility>

namespace ostrel::cli {
namespace {

constexpr const char* kTemporaryMark = ".ostrel-tmp-";

// Writes everything, retrying short writes.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

std::string Reason(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// Symbolic links followed before the name is taken as a loop, as the kernel does.
constexpr int kMaxLinks = 40;

// Why a file of this kind cannot be an output; empty for the kinds that can.
std::string RefusalFor(mode_t mode) {
  const char* kind = S_ISDIR(mode)    ? "a directory"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                                      : nullptr;
  if (!kind) return {};
  return std::string("it is ") + kind +
         "; an output must be a regular file, a FIFO or a character device";
}

// Whether `info` is the file that standard output is open on.
bool IsStandardOutput(const struct stat& info) {
  struct stat out {};
  return ::fstat(1, &out) == 0 && out.st_dev == info.st_dev && out.st_ino == info.st_ino;
}

// The six characters that end a temporary name, at random.
std::string RandomSuffix() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string suffix(6, ' ');
  for (char& letter : suffix) letter = kLetters[pick(random)];
  return suffix;
}

// Creates a new file (open to read back too, see CopyOverTarget) under `pattern` (ending in
// "XXXXXX", replaced by random letters) with the permissions any new file gets here: the kernel
// applies the umask (or the folder's default ACL) to 0666. The process's umask is never changed, as
// other threads create files meanwhile.
int CreateTemporary(std::string& pattern) {
  const std::size_t at = pattern.size() - 6;
  for (int attempt = 0; attempt < 100; ++attempt) {
    pattern.replace(at, 6, RandomSuffix());
    const int fd = ::open(pattern.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Whether a process with this id runs (or may run: one of another user).
bool ProcessRuns(long pid) {
  if (pid <= 0) return true;  // not ours to judge
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::filesystem::path target(path);
  return target.has_parent_path() ? target.parent_path().string() : std::string(".");
}

std::string ResolveOutputTarget(const std::string& path, OutputTarget& target) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (std::string refusal = RefusalFor(info.st_mode); !refusal.empty()) return refusal;
    target = OutputTarget{path};
    target.standardOutput = IsStandardOutput(info);
    target.writeThrough = target.standardOutput || S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode);
    if (target.writeThrough) return {};  // opened by its name: the kernel follows the links
    std::error_code error;
    target.path = std::filesystem::canonical(path, error).string();
    return error ? "cannot follow the output's name: " + error.message() : std::string();
  }
  if (errno == ELOOP) return "cannot follow the output's name: too many symbolic links";
  if (errno != ENOENT) return Reason("cannot look at the output");
  // A new file, perhaps named by a symbolic link whose target is missing:
  // the file is made where the last link points.
  std::filesystem::path name(path);
  for (int links = 0; ::lstat(name.c_str(), &info) == 0 && S_ISLNK(info.st_mode); ++links) {
    if (links == kMaxLinks) return "cannot follow the output's name: too many symbolic links";
    std::error_code error;
    const std::filesystem::path next = std::filesystem::read_symlink(name, error);
    if (error) return "cannot follow the output's name: " + error.message();
    name = next.is_absolute() ? next : name.parent_path() / next;
  }
  target = OutputTarget{name.string()};
  return {};
}

bool ParseTemporaryName(const std::string& name, long& pid) {
  if (name.empty() || name[0] != '.') return false;
  const std::size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string::npos) return false;
  const char* digits = name.c_str() + mark + std::strlen(kTemporaryMark);
  char* end = nullptr;
  errno = 0;
  pid = std::strtol(digits, &end, 10);
  // The pid, a dash and the six characters of mkstemp end the name.
  return end != digits && errno == 0 && *end == '-' && std::strlen(end + 1) == 6;
}

int RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    long pid = 0;
    if (!ParseTemporaryName(entry->d_name, pid) || ProcessRuns(pid)) continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
      continue;
    }
    removed += ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0;
  }
  ::closedir(dir);
  return removed;
}

void StaleTemporarySweeper::Sweep(const std::string& folder) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!swept_.insert(folder).second) return;
  }
  RemoveStaleTemporaries(folder);
}

PendingFile::~PendingFile() {
  Abandon();
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      temporary_(std::move(other.temporary_)),
      target_(std::move(other.target_)),
      overwriteTarget_(other.overwriteTarget_),
      writeThrough_(other.writeThrough_) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
    Abandon();
    fd_ = std::exchange(other.fd_, -1);
    temporary_ = std::move(other.temporary_);
    target_ = std::move(other.target_);
    overwriteTarget_ = other.overwriteTarget_;
    writeThrough_ = other.writeThrough_;
  }
  return *this;
}

void PendingFile::Abandon() {
  if (fd_ < 0) return;
  ::close(fd_);
  if (!writeThrough_) ::unlink(temporary_.c_str());
  fd_ = -1;
}

std::string PendingFile::Write(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (std::string reason = Open(path); !reason.empty()) return reason;
  return Append(bytes);
}

std::string PendingFile::Open(const std::string& path) {
  Abandon();
  OutputTarget output;
  if (std::string reason = ResolveOutputTarget(path, output); !reason.empty()) return reason;
  if (output.writeThrough) {
    // No O_TRUNC: a FIFO or a device has nothing to cut, and standard output
    // redirected to a file was cut (or appended to) by the shell already.
    const int fd = output.standardOutput
                       ? ::fcntl(1, F_DUPFD_CLOEXEC, 0)
                       : ::open(output.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Reason("cannot open the output");
    fd_ = fd;
    temporary_.clear();
    target_ = output.path;
    overwriteTarget_ = false;
    writeThrough_ = true;
    return {};
  }
  const std::filesystem::path target(output.path);
  const std::string tail = kTemporaryMark + std::to_string(::getpid()) + "-XXXXXX";
  // A name near the longest a folder takes leaves no room for the mark: the
  // temporary name then takes as much of it as fits.
  std::string name = target.filename().string();
  name.resize(std::min(name.size(), static_cast<std::size_t>(NAME_MAX) - 1 - tail.size()));
  const std::string hiddenName = "." + name + tail;
  std::string temporary = (std::filesystem::path(FolderOf(output.path)) / hiddenName).string();
  const int fd = CreateTemporary(temporary);
  if (fd < 0) return Reason("cannot create a file in the output folder");
  fd_ = fd;
  temporary_ = std::move(temporary);
  target_ = output.path;
  overwriteTarget_ = false;
  writeThrough_ = false;
  return {};
}

std::string PendingFile::Append(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return "cannot write the output: the file is not open";
  if (!WriteAll(fd_, bytes.data(), bytes.size())) {
    const std::string reason = Reason("cannot write the output");
    Abandon();
    return reason;
  }
  return {};
}

std::string PendingFile::WriteReplacing(const std::string& path,
                                        std::span<const std::uint8_t> bytes) {
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::canonical(path, error);
  if (error) return "cannot follow the file's name: " + error.message();
  struct stat original {};
  if (::stat(resolved.c_str(), &original) != 0) return Reason("cannot read the file's mode");
  if (std::string reason = Write(resolved.string(), bytes); !reason.empty()) return reason;
  if (writeThrough_) return {};
  // Best effort for owner and group: root can give the file back to its
  // owner; others can keep a group they belong to.
  if (::fchown(fd_, original.st_uid, original.st_gid) != 0) {
    [[maybe_unused]] const int ignored = ::fchown(fd_, static_cast<uid_t>(-1), original.st_gid);
  }
  if (::fchmod(fd_, original.st_mode & 07777) != 0) {
    const std::string reason = Reason("cannot keep the file's mode");
    Abandon();
    return reason;
  }
  overwriteTarget_ = original.st_nlink > 1;
  return {};
}

// Copies the temporary file's bytes over the target's and cuts it to their
// length, keeping the target's inode (and so its other hard links).
std::string PendingFile::CopyOverTarget() {
  const int target = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  if (target < 0) return Reason("cannot open the file to rewrite it");
  std::string reason;
  std::vector<std::uint8_t> buffer(1 << 16);
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = Reason("cannot read back the output");
      break;
    }
    if (n == 0) break;
    if (::pwrite(target, buffer.data(), static_cast<std::size_t>(n), offset) != n) {
      reason = Reason("cannot rewrite the file");
      break;
    }
    offset += n;
  }
  if (reason.empty() && (::ftruncate(target, offset) != 0 || ::fsync(target) != 0)) {
    reason = Reason("cannot rewrite the file");
  }
  ::close(target);
  return reason;
}

std::string PendingFile::Commit() {
  if (fd_ < 0) return "cannot write the output: nothing was written";
  if (writeThrough_) {
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed ? std::string() : Reason("cannot write the output");
  }
  if (overwriteTarget_) {
    std::string reason = CopyOverTarget();
    Abandon();
    return reason;
  }
  const bool flushed = ::fsync(fd_) == 0;
  const int flushError = errno;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!flushed || !closed) {
    errno = flushed ? errno : flushError;
    const std::string reason = Reason("cannot write the output");
    ::unlink(temporary_.c_str());
    return reason;
  }
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const std::string reason = Reason("cannot rename the output into place");
    ::unlink(temporary_.c_str());
    return reason;
  }
  return {};
}

std::string WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path == "-") {
    if (!WriteAll(1, bytes.data(), bytes.size())) return Reason("cannot write standard output");
    return {};
  }
  PendingFile file;
  if (std::string error = file.Write(path, bytes); !error.empty()) return error;
  return file.Commit();
}

// The input is read in blocks of a fixed size and joined once at the end, each
// block freed as it is copied: the memory in use stays near the input's size
// plus one block, where a doubling buffer holds up to twice the limit. The
// blocks are larger than any size the C library keeps in its heap after a
// free (32 MiB at most), so each goes back to the system when it is freed.
bool ReadStandardInput(std::vector<std::uint8_t>& bytes, std::string& error, std::size_t limit) {
  constexpr std::size_t kBlock = std::size_t{64} << 20;
  struct Block {
    std::unique_ptr<std::uint8_t[]> data = std::make_unique_for_overwrite<std::uint8_t[]>(kBlock);
    std::size_t used = 0;
  };
  std::vector<Block> blocks;
  std::size_t total = 0;
  for (;;) {
    if (blocks.empty() || blocks.back().used == kBlock) blocks.emplace_back();
    Block& block = blocks.back();
    const ssize_t n = ::read(0, block.data.get() + block.used, kBlock - block.used);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = Reason("cannot read standard input");
      return false;
    }
    block.used += static_cast<std::size_t>(n);
    total += static_cast<std::size_t>(n);
    if (total > limit) {
      error = "the data is larger than the limit of " + std::to_string(limit) + " bytes";
      bytes = {};
      return false;
    }
  }
  bytes.clear();
  bytes.reserve(total);
  for (Block& block : blocks) {
    bytes.insert(bytes.end(), block.data.get(), block.data.get() + block.used);
    block.data.reset();
  }
  return true;
}

}  // namespace ostrel::cli
