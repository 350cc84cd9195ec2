// Writing outputs so that a crash or a full disk never leaves a half-written
// or lost file: the bytes go to a temporary file in the target's folder,
// which is flushed to disk and then renamed over the target.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ostrel::cli {

// An output written under a hidden temporary name beside its target, not yet
// flushed to disk nor renamed. Commit() finishes it; a PendingFile that is
// dropped uncommitted removes its temporary file, leaving the target as it was.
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

  // Flushes the file to disk, closes it and renames it over the target, in
  // that order, so the target is only ever replaced by complete, durable
  // bytes. Empty string on success, else the reason (the temporary file is
  // then removed).
  std::string Commit();

  bool pending() const { return fd_ >= 0; }

 private:
  void Abandon();

  int fd_ = -1;
  std::string temporary_;
  std::string target_;
};

// Writes `bytes` to `path` ("-": standard output) and commits it at once.
// Empty string on success, else the reason.
std::string WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes);

// Reads all of standard input.
bool ReadStandardInput(std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace ostrel::cli
