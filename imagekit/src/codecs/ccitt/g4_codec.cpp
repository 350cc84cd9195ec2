// SPDX-License-Identifier: Apache-2.0
#include "codecs/ccitt/g4_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "codecs/ccitt/g4_codes.h"

namespace imagekit::detail {
namespace {

// Bytes of zero padding after a row copy, so that a 64-bit read at any
// pixel of the row stays inside the copy.
constexpr std::size_t kRowSlack = 8;

std::uint64_t LoadBigEndian64(const std::uint8_t* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

// A row copied with black as 1 and every bit from `width` on cleared.
class PaddedRow {
 public:
  explicit PaddedRow(std::int32_t width)
      : width_(width), bytes_(static_cast<std::size_t>(width + 7) / 8 + kRowSlack, 0) {}

  void Fill(const std::uint8_t* source, std::uint8_t whiteBit) {
    const std::size_t count = static_cast<std::size_t>(width_ + 7) / 8;
    const std::uint8_t flip = whiteBit ? 0xff : 0x00;
    for (std::size_t i = 0; i < count; ++i) bytes_[i] = source[i] ^ flip;
    if (width_ % 8) bytes_[count - 1] &= static_cast<std::uint8_t>(0xff00 >> (width_ % 8));
  }
  void Clear() { std::fill(bytes_.begin(), bytes_.end(), 0); }
  void Swap(PaddedRow& other) { bytes_.swap(other.bytes_); }

  int Pixel(std::int32_t x) const { return (bytes_[x >> 3] >> (7 - (x & 7))) & 1; }

  // Writes the row's changing elements (pixels unlike their left neighbour,
  // the first pixel against an imaginary white one) in order, then three
  // copies of `width`. `changes` needs room for width + 3.
  void CollectChanges(std::int32_t* changes) const {
    const std::size_t bytes = static_cast<std::size_t>(width_ + 7) / 8;
    std::size_t count = 0;
    std::uint64_t previous = 0;  // the last pixel of the word before
    for (std::size_t i = 0; i < bytes; i += 8) {
      const std::uint64_t word = LoadBigEndian64(&bytes_[i]);
      std::uint64_t differences = word ^ (word >> 1 | previous << 63);
      previous = word & 1;
      while (differences != 0) {
        const int bit = std::countl_zero(differences);
        const auto x = static_cast<std::int32_t>(8 * i) + bit;
        if (x >= width_) break;  // a black last pixel's end: no element of the row
        changes[count++] = x;
        differences ^= std::uint64_t{1} << (63 - bit);
      }
    }
    changes[count] = changes[count + 1] = changes[count + 2] = width_;
  }

  // The first position at or after `start` whose pixel is not `colour`;
  // `width` when there is none.
  std::int32_t NextChange(std::int32_t start, int colour) const {
    const std::uint64_t flip = colour ? ~std::uint64_t{0} : 0;
    std::int32_t x = start;
    while (x < width_) {
      const std::uint64_t word = (LoadBigEndian64(&bytes_[x >> 3]) ^ flip) << (x & 7);
      if (word) return std::min(width_, x + std::countl_zero(word));
      x += 64 - (x & 7);
    }
    return width_;
  }

 private:
  std::int32_t width_;
  std::vector<std::uint8_t> bytes_;
};

// Collects codes most significant bit first.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void Put(FaxCode code) {
    buffer_ = buffer_ << code.length | code.value;
    count_ += code.length;
    while (count_ >= 8) {
      count_ -= 8;
      out_.push_back(static_cast<std::uint8_t>(buffer_ >> count_));
    }
  }
  // Pads the last byte with 0 bits.
  void Flush() {
    if (count_ > 0) out_.push_back(static_cast<std::uint8_t>(buffer_ << (8 - count_)));
    count_ = 0;
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint64_t buffer_ = 0;
  int count_ = 0;
};

void PutRun(BitWriter& writer, std::int32_t run, bool black) {
  while (run >= 2624) {
    writer.Put(MakeUpCode(black, 40));
    run -= 2560;
  }
  if (run >= 64) {
    writer.Put(MakeUpCode(black, run >> 6));
    run &= 63;
  }
  writer.Put(black ? kBlackTerminating[run] : kWhiteTerminating[run]);
}

// One coding row against its reference row, choosing pass, vertical or
// horizontal mode at each changing element.
void EncodeRow(BitWriter& writer, const PaddedRow& line, const PaddedRow& reference,
               std::int32_t width) {
  std::int32_t a0 = 0;
  std::int32_t a1 = line.Pixel(0) ? 0 : line.NextChange(0, 0);
  std::int32_t b1 = reference.Pixel(0) ? 0 : reference.NextChange(0, 0);
  for (;;) {
    const std::int32_t b2 = b1 < width ? reference.NextChange(b1, reference.Pixel(b1)) : width;
    if (b2 >= a1) {
      const std::int32_t d = a1 - b1;
      if (d < -3 || d > 3) {
        const std::int32_t a2 = a1 < width ? line.NextChange(a1, line.Pixel(a1)) : width;
        writer.Put(kHorizontalCode);
        const bool blackFirst = a0 + a1 != 0 && line.Pixel(a0) != 0;
        PutRun(writer, a1 - a0, blackFirst);
        PutRun(writer, a2 - a1, !blackFirst);
        a0 = a2;
      } else {
        writer.Put(kVerticalCodes[d + 3]);
        a0 = a1;
      }
    } else {
      writer.Put(kPassCode);
      a0 = b2;
    }
    if (a0 >= width) break;
    const int colour = line.Pixel(a0);
    a1 = line.NextChange(a0, colour);
    b1 = reference.NextChange(a0, !colour);
    b1 = reference.NextChange(b1, colour);
  }
}

// ---- Decoding ----

// What a code read from the stream stands for.
enum class Mode : std::uint8_t { kInvalid, kPass, kHorizontal, kVertical };
struct ModeEntry {
  Mode mode = Mode::kInvalid;
  std::int8_t offset = 0;  // a1 - b1 for a vertical code
  std::uint8_t length = 0;
};
struct RunEntry {
  std::uint16_t run = 0;
  std::uint8_t length = 0;  // 0: no code starts with these bits
};

constexpr int kModeBits = 7;
constexpr int kRunBits = 13;

struct DecodeTables {
  std::array<ModeEntry, 1 << kModeBits> modes{};
  std::array<RunEntry, 1 << kRunBits> white{}, black{};

  DecodeTables() {
    AddMode(kPassCode, Mode::kPass, 0);
    AddMode(kHorizontalCode, Mode::kHorizontal, 0);
    for (int d = -3; d <= 3; ++d) AddMode(kVerticalCodes[d + 3], Mode::kVertical, d);
    for (int isBlack = 0; isBlack < 2; ++isBlack) {
      auto& table = isBlack ? black : white;
      for (int run = 0; run < 64; ++run) {
        AddRun(table, isBlack ? kBlackTerminating[run] : kWhiteTerminating[run], run);
      }
      for (int k = 1; k <= 40; ++k) AddRun(table, MakeUpCode(isBlack != 0, k), 64 * k);
    }
  }
  void AddMode(FaxCode code, Mode mode, int offset) {
    const int spare = kModeBits - code.length;
    for (int low = 0; low < 1 << spare; ++low) {
      modes[static_cast<std::size_t>(code.value << spare | low)] = {
          mode, static_cast<std::int8_t>(offset), code.length};
    }
  }
  static void AddRun(std::array<RunEntry, 1 << kRunBits>& table, FaxCode code, int run) {
    const int spare = kRunBits - code.length;
    for (int low = 0; low < 1 << spare; ++low) {
      table[static_cast<std::size_t>(code.value << spare | low)] = {static_cast<std::uint16_t>(run),
                                                                    code.length};
    }
  }
};

const DecodeTables& Tables() {
  static const DecodeTables tables;
  return tables;
}

// Reads the strip most significant bit first; bits past the end read as 0
// and are noticed by Overrun().
class BitReader {
 public:
  BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // The next `bits` bits (at most 32).
  std::uint32_t Peek(int bits) {
    if (count_ < 32) Refill();
    return static_cast<std::uint32_t>(buffer_ >> (64 - bits));
  }
  void Skip(int bits) {
    buffer_ <<= bits;
    count_ -= bits;
    consumed_ += static_cast<std::size_t>(bits);
  }
  bool Overrun() const { return consumed_ > 8 * size_; }

 private:
  void Refill() {
    if (next_ + 8 <= size_) {
      // Whole bytes up to the buffer's end. Bits of the byte after them land
      // in the buffer too; the next refill puts the same bits in the same place.
      buffer_ |= LoadBigEndian64(data_ + next_) >> count_;
      const int bytes = (64 - count_) / 8;
      next_ += static_cast<std::size_t>(bytes);
      count_ += 8 * bytes;
      return;
    }
    while (count_ <= 56) {
      const std::uint64_t byte = next_ < size_ ? data_[next_] : 0;
      ++next_;
      buffer_ |= byte << (56 - count_);
      count_ += 8;
    }
  }
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
  std::uint64_t buffer_ = 0;
  int count_ = 0;
  std::size_t consumed_ = 0;
};

// A whole run of one colour: make-up codes, then a terminating code. -1 on
// a code that is not a run code.
std::int32_t ReadRun(BitReader& reader, const std::array<RunEntry, 1 << kRunBits>& table) {
  std::int32_t total = 0;
  for (;;) {
    const RunEntry entry = table[reader.Peek(kRunBits)];
    if (entry.length == 0) return -1;
    reader.Skip(entry.length);
    total += entry.run;
    if (entry.run < 64) return total;
    if (total > (1 << 30)) return -1;
  }
}

void SetBlack(std::uint8_t* row, std::int32_t from, std::int32_t to) {
  if (from >= to) return;
  const std::int32_t firstByte = from >> 3, lastByte = (to - 1) >> 3;
  const auto head = static_cast<std::uint8_t>(0xff >> (from & 7));
  const auto tail = static_cast<std::uint8_t>(0xff00 >> (((to - 1) & 7) + 1));
  if (firstByte == lastByte) {
    row[firstByte] |= head & tail;
    return;
  }
  row[firstByte] |= head;
  std::memset(row + firstByte + 1, 0xff, static_cast<std::size_t>(lastByte - firstByte - 1));
  row[lastByte] |= tail;
}

// Decodes one row. `reference` holds the changing elements of the row above
// followed by at least two copies of `width`; `changes` receives this row's,
// followed by the same sentinels. The first change of a row is always a
// start of black.
bool DecodeRow(BitReader& reader, const std::int32_t* reference, std::int32_t* changes,
               std::uint8_t* row, std::int32_t width) {
  const DecodeTables& tables = Tables();
  std::int32_t a0 = -1;  // before the first pixel: an imaginary white
  int colour = 0;
  std::size_t count = 0;  // changes of this row so far
  std::size_t b = 0;      // index of b1 in `reference`
  while (a0 < width) {
    // b1: the first change of the reference row right of a0 whose colour is
    // the opposite of a0's (even indices start black, odd ones white).
    // A vertical code left of b1 can make an earlier change the next b1.
    while (b > 0 && reference[b - 1] > a0) --b;
    while (reference[b] <= a0 && reference[b] < width) ++b;
    if ((b & 1) != static_cast<std::size_t>(colour)) ++b;
    const std::int32_t b1 = reference[b];
    const std::int32_t b2 = b1 < width ? reference[b + 1] : width;
    const ModeEntry mode = tables.modes[reader.Peek(kModeBits)];
    if (mode.mode == Mode::kInvalid) return false;
    reader.Skip(mode.length);
    const std::int32_t start = a0 < 0 ? 0 : a0;
    if (mode.mode == Mode::kPass) {
      // A pass is coded only when b2 lies left of a1, and a1 is at most the
      // row's end: a pass to the end codes no row. (libtiff takes b2 there
      // from whatever its run buffer holds past the reference row, and reads
      // such a row as too long or not, by chance.)
      if (b2 >= width) return false;
      if (colour) SetBlack(row, start, b2);
      a0 = b2;
    } else if (mode.mode == Mode::kVertical) {
      const std::int32_t a1 = b1 + mode.offset;
      if (a1 < start || (a1 == start && a0 >= 0) || a1 > width) return false;
      if (colour) SetBlack(row, start, a1);
      if (a1 < width) changes[count++] = a1;
      a0 = a1;
      colour ^= 1;
    } else {
      // Runs past the row end are refused before they are added up.
      const std::int32_t first = ReadRun(reader, colour ? tables.black : tables.white);
      if (first < 0 || first > width - start) return false;
      const std::int32_t a1 = start + first;
      const std::int32_t second = ReadRun(reader, colour ? tables.white : tables.black);
      if (second < 0 || second > width - a1) return false;
      const std::int32_t a2 = a1 + second;
      // A run of 0 only where the encoder writes one: first at the row start,
      // second at the row end.
      if ((first == 0 && a0 >= 0) || (second == 0 && a2 != width)) return false;
      SetBlack(row, colour ? start : a1, colour ? a1 : a2);
      if (a1 < width) changes[count++] = a1;
      if (a2 < width) changes[count++] = a2;
      a0 = a2;
    }
    if (reader.Overrun()) return false;
  }
  if (a0 != width) return false;
  changes[count] = width;
  changes[count + 1] = width;
  changes[count + 2] = width;
  return true;
}

// EncodeRow on the rows' lists of changing elements (as CollectChanges
// writes them) instead of their pixels: the same choices, with a1, a2, b1
// and b2 found by stepping along the lists. The first index of each list
// right of a0 only moves forward, as a0 does; changes alternate in colour,
// the even ones starting black, so b1's colour is a matter of its index.
void EncodeRowFromChanges(BitWriter& writer, const std::int32_t* line,
                          const std::int32_t* reference, std::int32_t width) {
  std::int32_t a0 = -1;  // before the first pixel: an imaginary white
  int colour = 0;        // of a0
  std::size_t ia = 0, kf = 0;
  for (;;) {
    while (line[ia] <= a0) ++ia;
    const std::int32_t a1 = line[ia];
    while (reference[kf] <= a0) ++kf;
    const std::size_t kb = kf + ((kf & 1) != static_cast<std::size_t>(colour));
    const std::int32_t b1 = reference[kb];
    const std::int32_t b2 = b1 < width ? reference[kb + 1] : width;
    if (b2 < a1) {
      writer.Put(kPassCode);
      a0 = b2;
    } else if (const std::int32_t d = a1 - b1; d < -3 || d > 3) {
      const std::int32_t a2 = a1 < width ? line[ia + 1] : width;
      writer.Put(kHorizontalCode);
      PutRun(writer, a1 - std::max(a0, 0), colour != 0);
      PutRun(writer, a2 - a1, colour == 0);
      a0 = a2;
    } else {
      writer.Put(kVerticalCodes[d + 3]);
      a0 = a1;
      colour ^= 1;
    }
    if (a0 >= width) break;
  }
}

template <typename EncodeOneRow>
std::vector<std::uint8_t> EncodeStrip(const std::uint8_t* rows, std::size_t stride,
                                      std::int32_t width, std::int32_t height,
                                      std::uint8_t whiteBit, EncodeOneRow encodeRow) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(height) * 16 + 16);
  BitWriter writer(out);
  PaddedRow reference(width), line(width);
  for (std::int32_t y = 0; y < height; ++y) {
    line.Fill(rows + static_cast<std::size_t>(y) * stride, whiteBit);
    encodeRow(writer, line, reference);
    line.Swap(reference);
  }
  writer.Put(kEndOfLine);
  writer.Put(kEndOfLine);
  writer.Flush();
  return out;
}

}  // namespace

std::vector<std::uint8_t> EncodeG4Strip(const std::uint8_t* rows, std::size_t stride,
                                        std::int32_t width, std::int32_t height,
                                        std::uint8_t whiteBit) {
  // The reference row's list is the one made for the row before.
  const std::size_t room = static_cast<std::size_t>(width) + 3;
  std::vector<std::int32_t> referenceChanges(room, width), lineChanges(room, width);
  return EncodeStrip(rows, stride, width, height, whiteBit,
                     [&](BitWriter& writer, const PaddedRow& line, const PaddedRow&) {
                       line.CollectChanges(lineChanges.data());
                       EncodeRowFromChanges(writer, lineChanges.data(), referenceChanges.data(),
                                            width);
                       referenceChanges.swap(lineChanges);
                     });
}

std::vector<std::uint8_t> EncodeG4StripPlain(const std::uint8_t* rows, std::size_t stride,
                                             std::int32_t width, std::int32_t height,
                                             std::uint8_t whiteBit) {
  return EncodeStrip(rows, stride, width, height, whiteBit,
                     [width](BitWriter& writer, const PaddedRow& line, const PaddedRow& reference) {
                       EncodeRow(writer, line, reference, width);
                     });
}

bool DecodeG4Strip(const std::uint8_t* data, std::size_t size, const G4Rows& rows,
                   std::int32_t* wholeRows) {
  if (wholeRows) *wholeRows = 0;
  if (rows.width <= 0 || rows.height < 0) return false;
  // A row has at most `width` changes, then three sentinels.
  const std::size_t room = static_cast<std::size_t>(rows.width) + 3;
  std::vector<std::int32_t> reference(room, rows.width), changes(room, rows.width);
  BitReader reader(data, size);
  for (std::int32_t y = 0; y < rows.height; ++y) {
    std::uint8_t* row = rows.data + static_cast<std::size_t>(y) * rows.stride;
    if (!DecodeRow(reader, reference.data(), changes.data(), row, rows.width)) return false;
    if (wholeRows) *wholeRows = y + 1;
    reference.swap(changes);
  }
  return true;
}

}  // namespace imagekit::detail
