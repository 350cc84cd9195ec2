#include "file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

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

std::string WriteFileSafely(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  if (path == "-") {
    if (!WriteAll(1, bytes.data(), bytes.size())) return Reason("cannot write standard output");
    return {};
  }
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
  const bool written = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(temporary.c_str());
    errno = written ? errno : writeError;
    return Reason("cannot write the output");
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = Reason("cannot rename the output into place");
    ::unlink(temporary.c_str());
    return reason;
  }
  return {};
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
