// SPDX-License-Identifier: Apache-2.0
#include "codecs/tiff/tiff_memory.h"

#include <algorithm>
#include <cstring>

#include "limits/library_messages.h"

namespace imagekit::detail {
namespace {

// A file being written is read back too: libtiff reads the previous
// directory when it links the next one to it.
tmsize_t ReadMemory(thandle_t handle, void* buffer, tmsize_t count) {
  auto* file = static_cast<MemoryFile*>(handle);
  // Reads come from `input` when it is given, otherwise from the buffer being written.
  const std::uint8_t* bytes = file->input    ? file->input
                              : file->output ? file->output->data()
                                             : nullptr;
  // A position past the end reads nothing, and 0 bytes tells libtiff that the data has ended.
  if (!bytes || count < 0 || file->position > file->size) return 0;
  // Clipped to the bytes left: with size 100 and position 90, a read of 16 gives 10.
  const std::size_t n = std::min(static_cast<std::size_t>(count), file->size - file->position);
  std::memcpy(buffer, bytes + file->position, n);
  file->position += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t WriteMemory(thandle_t handle, void* buffer, tmsize_t count) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (!file->output || count < 0) return -1;
  const std::size_t n = static_cast<std::size_t>(count);
  // Writing past the vector's end grows it. Earlier bytes are overwritten in place.
  if (file->position + n > file->output->size()) file->output->resize(file->position + n);
  std::memcpy(file->output->data() + file->position, buffer, n);
  file->position += n;
  // `size` is the furthest byte ever written, so rewriting earlier bytes never shortens the file.
  file->size = std::max(file->size, file->position);
  return count;
}

toff_t SeekMemory(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  std::uint64_t base = 0;
  // SEEK_SET keeps a base of 0.
  if (whence == SEEK_CUR) base = file->position;
  if (whence == SEEK_END) base = file->size;
  const std::uint64_t target = base + offset;
  // When writing, a seek past the end grows the buffer to the target and counts those bytes in
  // `size`. When reading, the position may pass `size`, and ReadMemory then returns 0.
  if (file->output && target > file->output->size()) {
    file->output->resize(target);
    file->size = target;
  }
  file->position = static_cast<std::size_t>(target);
  return target;
}

// The caller owns the buffer, so there is nothing to release.
int CloseMemory(thandle_t) {
  return 0;
}
toff_t SizeOfMemory(thandle_t handle) {
  return static_cast<MemoryFile*>(handle)->size;
}
// Returning 0 refuses mapping, so libtiff reads through ReadMemory.
int MapNothing(thandle_t, void**, toff_t*) {
  return 0;
}
void UnmapNothing(thandle_t, void*, toff_t) {}

}  // namespace

TiffPtr OpenMemory(MemoryFile& file, const char* mode) {
  struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
  };
  // The options are freed when OpenMemory returns, after TIFFClientOpenExt has taken its handlers
  // from them.
  std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), TiffHandleError, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), TiffHandleWarning, nullptr);
  // `&file` is the client handle passed to every callback, which is why the file must outlive the
  // TIFF handle.
  return TiffPtr(TIFFClientOpenExt("memory", mode, &file, ReadMemory, WriteMemory, SeekMemory,
                                   CloseMemory, SizeOfMemory, MapNothing, UnmapNothing,
                                   options.get()));
}

}  // namespace imagekit::detail
