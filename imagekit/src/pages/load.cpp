// SPDX-License-Identifier: Apache-2.0
// Loading: the asked format first, then the format found from the content.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "imagekit/imagekit.h"
#include "pages/decode.h"
#include "pages/detect.h"

namespace imagekit {
namespace {

// Closes a file descriptor.
class FileDescriptor {
 public:
  // Takes ownership of a descriptor returned by open. A negative value marks a failed open and is
  // never closed, and copying is deleted so the descriptor is closed exactly once.
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Why a file that is not a regular file cannot be loaded. Reading a FIFO or a
// device could block for ever or never end.
std::string NotARegularFile(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a directory, not an image file";
  if (S_ISFIFO(mode)) return "it is a FIFO (named pipe), not a regular file";
  if (S_ISCHR(mode)) return "it is a character device, not a regular file";
  if (S_ISBLK(mode)) return "it is a block device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  // Non-blocking, so that opening a FIFO without a writer returns at once.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    // errno is saved at once because the stat call below may overwrite it.
    const int reason = errno;
    // A socket cannot be opened at all: say what it is, not the error.
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
      error = NotARegularFile(status.st_mode);
    } else {
      error = std::string("cannot open the file: ") + std::strerror(reason);
    }
    return false;
  }
  struct stat status {};
  // The opened descriptor is checked, not the path, so the type and size tested belong to the file
  // that will actually be read.
  if (::fstat(file.get(), &status) != 0) {
    error = std::string("cannot read the file: ") + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error = NotARegularFile(status.st_mode);
    return false;
  }
  // The limit is tested before the resize, so an oversized file allocates nothing.
  if (status.st_size > kMaxFileBytes) {
    error = "the file is larger than the limit of " + std::to_string(kMaxFileBytes) + " bytes";
    return false;
  }
  bytes.resize(static_cast<std::size_t>(status.st_size));
  std::size_t done = 0;
  // Reads until the size from fstat is reached. EINTR retries the read, and zero means end of
  // file; bytes appended after the fstat are not read.
  while (done < bytes.size()) {
    const ssize_t n = ::read(file.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("cannot read the file: ") + std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  // A file that shrank while it was read is taken as it now is.
  bytes.resize(done);
  return true;
}

PagesResult LoadPagesImpl(const std::uint8_t* data, std::size_t size, Format format, bool allPages,
                          const LoadOptions& options) {
  // Empty or null input fails here, so no decoder or detector ever sees zero bytes.
  if (!data || size == 0) {
    PagesResult empty;
    empty.error = "the file is empty";
    return empty;
  }
  // The asked format is tried first and its result kept; if it fails and detection adds nothing,
  // that failure is what the caller gets.
  PagesResult asked;
  if (format != Format::kUnknown) {
    asked = detail::DecodeAs(format, data, size, allPages, kMaxPagesBytes, options);
    if (asked.ok()) return asked;
  }
  const Format detected = DetectFormat(data, size);
  // Example: a PNG passed as kJpeg fails as JPEG, is detected as kPng and decodes, and the PNG
  // pages come back with no error. If the PNG decode also failed, the error would name the asked
  // format, then "as PNG: " and the PNG decoder's text.
  if (detected != Format::kUnknown && detected != format) {
    PagesResult found = detail::DecodeAs(detected, data, size, allPages, kMaxPagesBytes, options);
    if (!found.ok() && format != Format::kUnknown) {
      found.error = "not a " + std::string(detail::FormatName(format)) + " file; as " +
                    detail::FormatName(detected) + ": " + found.error;
    }
    return found;
  }
  // Photo CD has no format code, so it is tried only when detection found nothing.
  if (detected == Format::kUnknown && detail::IsPhotoCd(data, size)) {
    return detail::DecodePhotoCd(data, size);
  }
  // Reached when detection agrees with the asked format or finds nothing, so the asked decode's
  // error stands.
  if (format != Format::kUnknown) return asked;
  PagesResult unknown;
  unknown.error = "unknown image format";
  return unknown;
}

// On success the first page is moved out and any further pages are dropped; on failure only the
// error is passed on.
LoadResult FirstPage(PagesResult pages) {
  LoadResult result;
  if (pages.ok()) {
    result.image = std::move(pages.pages.front());
  } else {
    result.error = std::move(pages.error);
  }
  return result;
}

}  // namespace

PagesResult LoadPagesFromMemory(const std::uint8_t* data, std::size_t size, Format format,
                                const LoadOptions& options) {
  // allPages is true here and in LoadPages. The single-image loaders pass false, so a multi-page
  // TIFF decodes only its first page.
  return LoadPagesImpl(data, size, format, true, options);
}

PagesResult LoadPages(const std::string& path, Format format, const LoadOptions& options) {
  std::vector<std::uint8_t> bytes;
  PagesResult result;
  // A read failure writes its text straight into the result's error and skips decoding.
  if (!ReadWholeFile(path, bytes, result.error)) return result;
  return LoadPagesImpl(bytes.data(), bytes.size(), format, true, options);
}

LoadResult LoadFromMemory(const std::uint8_t* data, std::size_t size, Format format,
                          const LoadOptions& options) {
  return FirstPage(LoadPagesImpl(data, size, format, false, options));
}

LoadResult Load(const std::string& path, Format format, const LoadOptions& options) {
  std::vector<std::uint8_t> bytes;
  LoadResult result;
  if (!ReadWholeFile(path, bytes, result.error)) return result;
  return FirstPage(LoadPagesImpl(bytes.data(), bytes.size(), format, false, options));
}

}  // namespace imagekit
