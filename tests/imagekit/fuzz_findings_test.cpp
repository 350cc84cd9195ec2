// Inputs found by fuzzing the loader, kept as regression cases.
#include <cstdint>
#include <string>

#include "gtest/gtest.h"
#include "imagekit/imagekit.h"

namespace imagekit {
namespace {

// A PGX header whose width and height have ten digits each: their product
// does not fit in 64 bits, and the size check must not overflow forming it.
TEST(FuzzFindings, PgxSidesWhoseProductOverflowsAreRefusedBySize) {
  for (const std::string header : {"PG ML + 8 9559555555 5555555555\n", "PG ML + 8 1 9999999999\n",
                                   "PG LM + 8 9999999999 1\n", "PG ML + 8 16385 16385\n"}) {
    const std::string file = header + std::string(64, '\x7F');
    const LoadResult loaded = LoadFromMemory(reinterpret_cast<const std::uint8_t*>(file.data()),
                                             file.size(), Format::kPgx);
    EXPECT_FALSE(loaded.ok()) << header;
    EXPECT_NE(loaded.error.find("larger than the limit"), std::string::npos)
        << header << ": " << loaded.error;
  }
}

}  // namespace
}  // namespace imagekit
