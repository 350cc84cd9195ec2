// SPDX-License-Identifier: Apache-2.0
#include <ostrel/ostrel.hpp>

#include <cstdio>

int main() {
  // A white page with one full row of ink: nothing to erase that is a box.
  ostrel::MonoImage page = ostrel::MonoImage::Blank(64, 32);
  for (int x = 0; x < 64; ++x) page.SetInk(x, 10, true);
  const ostrel::RemovalOutcome outcome = ostrel::RemoveBoxes(page);
  const bool ok = outcome.status == ostrel::Status::kOk && outcome.image.width == 64;
  std::puts(ok ? "consumer_cxx: ok" : "consumer_cxx: unexpected result");
  return ok ? 0 : 1;
}
