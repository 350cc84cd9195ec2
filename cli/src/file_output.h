/* SPDX-License-Identifier: Apache-2.0 */
// Writing outputs so that a crash or a full disk never leaves a half-written
// or lost file: the bytes go to a temporary file in the target's folder,
// which is flushed to disk and then renamed over the target.
//
// Only regular files are replaced that way. An output name that is a
// symbolic link is followed and the file it names replaced; one that names a
// FIFO, a character device or the process's standard output is written
// through (opened and written, never renamed over); any other kind of file
// (a folder, a block device, a socket) is refused.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace ostrel::cli {

// Largest standard input read, as for files: 1 GiB.
inline constexpr std::size_t kMaxInputBytes = std::size_t{1} << 30;

// An output written under a hidden temporary name beside its target, not yet
// flushed to disk nor renamed. Commit() finishes it; a PendingFile that is
// dropped uncommitted removes its temporary file, leaving the target as it was.
//
// Temporary names are ".NAME.ostrel-tmp-PID-XXXXXX": a process killed before
// it could clean up (kill -9) leaves files that a later run recognises by
// name and removes (see RemoveStaleTemporaries).
class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile();
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&& other) noexcept;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Writes `bytes` to a new temporary file for `path`. Empty string on
  // success, else the reason (and nothing is left behind).
  std::string Write(const std::string& path, std::span<const std::uint8_t> bytes);

  // Write in steps: Open creates the temporary file (or opens a FIFO or a
  // device to write through, see ResolveOutputTarget), Append adds bytes to
  // it. Empty string on success, else the reason (and nothing is left behind).
  std::string Open(const std::string& path);
  std::string Append(std::span<const std::uint8_t> bytes);

  // As Write, for an output that replaces the existing file `path`: a
  // symbolic link is followed and its target replaced; the file's mode (and
  // owner and group, as far as the process may set them) is kept. A file
  // with several hard links is rewritten in place at Commit, so that every
  // link sees the new bytes.
  std::string WriteReplacing(const std::string& path, std::span<const std::uint8_t> bytes);

  // Flushes the file to disk, closes it and renames it over the target, in
  // that order, so the target is only ever replaced by complete, durable
  // bytes (an output written through is only closed). Empty string on success, else the reason (the
  // temporary file is then removed).
  std::string Commit();

  bool pending() const { return fd_ >= 0; }

 private:
  void Abandon();
  std::string CopyOverTarget();

  int fd_ = -1;
  std::string temporary_;
  std::string target_;
  bool overwriteTarget_ = false;  // hard-linked target: rewrite its bytes, keep its inode
  bool writeThrough_ = false;     // fd_ is the target itself (FIFO, device)
};

// Where the bytes for an output named `path` go.
struct OutputTarget {
  std::string path;             // the file itself, symbolic links followed
  bool writeThrough = false;    // a FIFO or a character device: written as it is
  bool standardOutput = false;  // the process's standard output (fd 1)
};

// Follows the symbolic links of `path` (the last may name a file that does
// not exist yet) and tells how the output is written. Empty string on
// success, else the reason the output cannot be written there.
std::string ResolveOutputTarget(const std::string& path, OutputTarget& target);

// Whether `name` (a file name without folder) is a temporary name of this
// tool, and the process id in it.
bool ParseTemporaryName(const std::string& name, long& pid);

// Removes from `folder` the temporary files of this tool left by processes
// that no longer run. Returns how many were removed.
int RemoveStaleTemporaries(const std::string& folder);

// Calls RemoveStaleTemporaries once per folder, from any thread.
class StaleTemporarySweeper {
 public:
  void Sweep(const std::string& folder);

 private:
  std::mutex mutex_;
  std::set<std::string> swept_;
};

// The folder of an output path ("." for a bare name).
std::string FolderOf(const std::string& path);

// Writes `bytes` to `path` ("-": standard output) and commits it at once.
// Empty string on success, else the reason.
std::string WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes);

// Reads all of standard input, at most `limit` bytes.
bool ReadStandardInput(std::vector<std::uint8_t>& bytes, std::string& error,
                       std::size_t limit = kMaxInputBytes);

}  // namespace ostrel::cli
