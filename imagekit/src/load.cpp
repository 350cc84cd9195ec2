// Loading: the asked format first, then the format found from the content.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "decode.h"
#include "detect.h"
#include "imagekit/imagekit.h"

namespace imagekit {
namespace {

// Files beyond this size are refused before they are read.
constexpr long long kMaxFileBytes = 1LL << 30;

// This deleter lets unique_ptr close the file on every early return.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The size comes from seeking to the end, so files over the limit are refused before any memory is
// allocated. An empty file reads successfully, and LoadPagesImpl then reports it as empty.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = std::string("cannot open the file: ") + std::strerror(errno);
    return false;
  }
  if (std::fseek(file.get(), 0, SEEK_END) != 0) {
    error = std::string("cannot read the file: ") + std::strerror(errno);
    return false;
  }
  const long long size = std::ftell(file.get());
  if (size < 0) {
    error = std::string("cannot read the file: ") + std::strerror(errno);
    return false;
  }
  if (size > kMaxFileBytes) {
    error = "the file is larger than the limit of " + std::to_string(kMaxFileBytes) + " bytes";
    return false;
  }
  std::rewind(file.get());
  bytes.resize(static_cast<std::size_t>(size));
  if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    error = "cannot read the file";
    return false;
  }
  return true;
}

// The asked format is tried first. If it fails, the content decides: a different detected format
// is decoded and its result returned, its error prefixed as in "not a PNG file; as GIF: ...".
// Photo CD is tried only when detection finds nothing.
PagesResult LoadPagesImpl(const std::uint8_t* data, std::size_t size, Format format,
                          bool allPages) {
  if (!data || size == 0) {
    PagesResult empty;
    empty.error = "the file is empty";
    return empty;
  }
  PagesResult asked;
  if (format != Format::kUnknown) {
    asked = detail::DecodeAs(format, data, size, allPages);
    if (asked.ok()) return asked;
  }
  const Format detected = DetectFormat(data, size);
  if (detected != Format::kUnknown && detected != format) {
    PagesResult found = detail::DecodeAs(detected, data, size, allPages);
    if (!found.ok() && format != Format::kUnknown) {
      found.error = "not a " + std::string(detail::FormatName(format)) + " file; as " +
                    detail::FormatName(detected) + ": " + found.error;
    }
    return found;
  }
  if (detected == Format::kUnknown && detail::IsPhotoCd(data, size)) {
    return detail::DecodePhotoCd(data, size);
  }
  // Reached when detection agreed with the asked format, or found nothing that is Photo CD; the
  // error of the asked attempt stands.
  if (format != Format::kUnknown) return asked;
  PagesResult unknown;
  unknown.error = "unknown image format";
  return unknown;
}

// Only the first page is kept; on failure the error is moved over.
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

PagesResult LoadPagesFromMemory(const std::uint8_t* data, std::size_t size, Format format) {
  return LoadPagesImpl(data, size, format, true);
}

PagesResult LoadPages(const std::string& path, Format format) {
  std::vector<std::uint8_t> bytes;
  PagesResult result;
  if (!ReadWholeFile(path, bytes, result.error)) return result;
  return LoadPagesImpl(bytes.data(), bytes.size(), format, true);
}

// allPages is false here, so the decoders are asked for the first page only.
LoadResult LoadFromMemory(const std::uint8_t* data, std::size_t size, Format format) {
  return FirstPage(LoadPagesImpl(data, size, format, false));
}

LoadResult Load(const std::string& path, Format format) {
  std::vector<std::uint8_t> bytes;
  LoadResult result;
  if (!ReadWholeFile(path, bytes, result.error)) return result;
  return FirstPage(LoadPagesImpl(bytes.data(), bytes.size(), format, false));
}

}  // namespace imagekit
