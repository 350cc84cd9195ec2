#include "remove_boxes.h"

#include <memory>

#include "ostrel/ostrel.h"

namespace demo {

namespace {

struct FreeBlock {
  void operator()(gmem_block_tag* block) const { gmem_free(block); }
};
struct EndSession {
  void operator()(OSR_Session* session) const { OSR_Done(session); }
};
struct DestroyResult {
  void operator()(gmem_block_tag* block) const { OSR_DestroyRemoveBoxesImage(block); }
};

}  // namespace

std::optional<imagekit::Image> RemoveBoxesWithLibrary(const imagekit::Image& image) {
  // Declared in the reverse of their release order, so that an exception
  // releases them in the same order as the normal path below.
  std::unique_ptr<gmem_block_tag, FreeBlock> input;
  std::unique_ptr<OSR_Session, EndSession> session(OSR_Init());
  input.reset(imagekit::CopyToDib(image));

  // The result code is not examined: a failed run leaves no result block, and
  // reading an image from a null block fails below.
  OSR_Run(session.get(), input.get(), nullptr);
  std::unique_ptr<gmem_block_tag, DestroyResult> result(OSR_GetRemoveBoxesImage(session.get()));
  imagekit::LoadResult created = imagekit::CreateFromDib(result.get());

  result.reset();
  session.reset();
  input.reset();

  if (created.image.height > 0 && created.ok()) return std::move(created.image);
  return std::nullopt;
}

}  // namespace demo
