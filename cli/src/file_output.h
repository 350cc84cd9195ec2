// Writing outputs so that a crash or a full disk never leaves a half-written
// or lost file: the bytes go to a temporary file in the target's folder,
// which is flushed to disk and then renamed over the target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::cli {

// Writes `bytes` to `path` ("-": standard output). Empty string on success,
// else the reason.
std::string WriteFileSafely(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Reads all of standard input.
bool ReadStandardInput(std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace ostrel::cli
