// SPDX-License-Identifier: Apache-2.0
#include "engine/engine_params.h"

#include <gtest/gtest.h>

namespace ostrel::engine {
namespace {

// Each case holds a parameter code, the 4-byte value written, SetEngineParam's expected return,
// and the value GetEngineParam reads back afterwards.
struct SetCase {
  std::int32_t code;
  std::int32_t value;
  int expectedResult;
  std::int32_t expectedStored;  // value read back afterwards
};

class SetEngineParamTable : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetEngineParamTable, StoresClampsOrRefuses) {
  const SetCase& c = GetParam();
  EngineParams params;
  EXPECT_EQ(SetEngineParam(params, c.code, 4, &c.value), c.expectedResult);
  // The sentinel makes sure the read really writes into stored.
  std::int32_t stored = -12345;
  ASSERT_EQ(GetEngineParam(params, c.code, 4, &stored), 0);
  EXPECT_EQ(stored, c.expectedStored);
}

// A return of 0 means the value was stored as given; -2 means it was out of range and something
// else was stored. What is stored then depends on the code: for 4096, 16 stores the upper limit 15
// but 1 stores the default 6. For the selection bits, any nonzero value stores 1.
INSTANTIATE_TEST_SUITE_P(
    Codes, SetEngineParamTable,
    ::testing::Values(
        // maxRunHeight: above 15 clamps, below 2 falls back to the default 6.
        SetCase{4096, 16, -2, 15}, SetCase{4096, 1, -2, 6}, SetCase{4096, 0, -2, 6},
        SetCase{4096, -7, -2, 6}, SetCase{4096, 2, 0, 2}, SetCase{4096, 15, 0, 15},
        // densityThreshold: 1 to 8.
        SetCase{2048, 0, -2, 8}, SetCase{2048, 9, -2, 8}, SetCase{2048, 1, 0, 1},
        SetCase{2048, 8, 0, 8},
        // gap, touch length, min length: 2 or more, no upper limit.
        SetCase{256, 1, -2, 20}, SetCase{256, 2, 0, 2}, SetCase{256, 100000, 0, 100000},
        SetCase{512, 1, -2, 3}, SetCase{512, 2, 0, 2}, SetCase{1024, 1, -2, 8},
        SetCase{1024, 3, 0, 3},
        // short pieces: 0 or more.
        SetCase{8192, -1, -2, 1}, SetCase{8192, 0, 0, 0}, SetCase{8192, 5, 0, 5},
        // erase-selection bits read back as 0 or 1.
        SetCase{1, 0, 0, 0}, SetCase{2, 7, 0, 1}, SetCase{8, 0, 0, 0}, SetCase{16, -1, 0, 1}));

// The default eraseSelection of 31 has the bits 1, 2, 4, 8 and 16 all set. Codes 1, 2, 8 and 16
// each read back as 1.
TEST(EngineParams, DefaultsMatchTheTable) {
  const EngineParams params;
  const std::pair<std::int32_t, std::int32_t> expected[] = {
      {1, 1},   {2, 1},    {8, 1},    {16, 1},   {256, 20},
      {512, 3}, {1024, 8}, {2048, 8}, {4096, 6}, {8192, 1}};
  for (const auto& [code, value] : expected) {
    std::int32_t got = 0;
    EXPECT_EQ(GetEngineParam(params, code, 4, &got), 0) << code;
    EXPECT_EQ(got, value) << code;
  }
  EXPECT_EQ(params.eraseSelection, 31);
}

// Clearing code 8 takes 8 away from 31, leaving 23, while code 1 still reads back 1.
TEST(EngineParams, ClearingOneSelectionBitLeavesTheOthers) {
  EngineParams params;
  const std::int32_t zero = 0;
  EXPECT_EQ(SetEngineParam(params, 8, 4, &zero), 0);
  EXPECT_EQ(params.eraseSelection, 23);
  std::int32_t v = -1;
  GetEngineParam(params, 8, 4, &v);
  EXPECT_EQ(v, 0);
  GetEngineParam(params, 1, 4, &v);
  EXPECT_EQ(v, 1);
}

// Code 4 is refused with -1 even though the default 31 includes that bit. A refused read leaves
// its output untouched, and a refused write leaves the parameters equal to the defaults.
TEST(EngineParams, UnknownCodesChangeNothing) {
  for (std::int32_t code : {0, 3, 4, 4097, 32, -1}) {
    EngineParams params;
    const std::int32_t value = 5;
    std::int32_t untouched = 77;
    EXPECT_EQ(SetEngineParam(params, code, 4, &value), -1) << code;
    EXPECT_EQ(GetEngineParam(params, code, 4, &untouched), -1) << code;
    EXPECT_EQ(untouched, 77);
    EXPECT_TRUE(params == kDefaultEngineParams);
  }
}

}  // namespace
}  // namespace ostrel::engine
