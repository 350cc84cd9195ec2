#include "file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

namespace ostrel::cli {
namespace {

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

}  // namespace

PendingFile::~PendingFile() {
  Abandon();
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      temporary_(std::move(other.temporary_)),
      target_(std::move(other.target_)) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
    Abandon();
    fd_ = std::exchange(other.fd_, -1);
    temporary_ = std::move(other.temporary_);
    target_ = std::move(other.target_);
  }
  return *this;
}

void PendingFile::Abandon() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temporary_.c_str());
  fd_ = -1;
}

std::string PendingFile::Write(const std::string& path, std::span<const std::uint8_t> bytes) {
  Abandon();
  const std::filesystem::path target(path);
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  std::string hiddenName = ".";
  hiddenName.append(target.filename().string()).append(".XXXXXX");
  std::string temporary = (folder / hiddenName).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return Reason("cannot create a file in the output folder");
  // Permissions as a newly created file would get them (mkstemp gives 0600).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  fd_ = fd;
  temporary_ = std::move(temporary);
  target_ = path;
  if (!WriteAll(fd_, bytes.data(), bytes.size())) {
    const std::string reason = Reason("cannot write the output");
    Abandon();
    return reason;
  }
  return {};
}

std::string PendingFile::Commit() {
  if (fd_ < 0) return "cannot write the output: nothing was written";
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

bool ReadStandardInput(std::vector<std::uint8_t>& bytes, std::string& error) {
  std::uint8_t buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = Reason("cannot read standard input");
      return false;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
}

}  // namespace ostrel::cli
