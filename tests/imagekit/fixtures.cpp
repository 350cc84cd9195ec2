// SPDX-License-Identifier: Apache-2.0
#include "fixtures.h"

#include <leptonica/allheaders.h>
#include <magick/api.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>

#include "raster/pix_bridge.h"

namespace imagekit::testing {
namespace {

// Appends the low byte first, then the next byte, so only the low 16 bits survive: 0x0300 becomes
// 00 03, and 0xffff becomes ff ff.
void PutLe16(Bytes& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
// Writes four bytes, least significant first, and drops anything above bit 31. The 64-bit
// parameter lets callers pass constants such as 0x9AC6CDD7 and record sizes without narrowing
// first.
void PutLe32(Bytes& out, std::int64_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// std::call_once initialises GraphicsMagick only once per process, however many fixtures call
// WithMagick. The option passed keeps the library from installing its own signal handlers.
void InitialiseMagick() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Any error reported during initialisation is discarded along with the exception record.
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, &exception);
    DestroyExceptionInfo(&exception);
  });
}

}  // namespace

// Pixels start zeroed, and the image is given 300 dpi on both axes. For 1 bit, palette index 0 is
// white and index 1 is black, so a set bit is ink. For 8 bits, the palette is an identity grey
// ramp, so an index equals its grey level. 24-bit images get no palette.
Image PatternImage(int bitsPerPixel, int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  image.bitsPerPixel = bitsPerPixel;
  image.stride = Image::StrideFor(width, bitsPerPixel);
  image.pixels.assign(static_cast<std::size_t>(image.stride) * height, 0);
  image.dpiX = image.dpiY = 300;
  if (bitsPerPixel == 1) image.palette = {Rgb{255, 255, 255}, Rgb{0, 0, 0}};
  if (bitsPerPixel == 8) {
    for (int i = 0; i < 256; ++i) {
      const auto v = static_cast<std::uint8_t>(i);
      image.palette.push_back(Rgb{v, v, v});
    }
  }
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.stride;
    for (int x = 0; x < width; ++x) {
      if (bitsPerPixel == 1) {
        // Ink falls on diagonal bands, the left column and the bottom row. For example, x=6, y=2
        // gives 2+1=3, which is ink, while x=3, y=0 gives 1, which is not.
        const bool ink = (x / 3 + y / 2) % 3 == 0 || x == 0 || y == height - 1;
        // Bits are packed most significant first: x=10 lands in byte 1 with the mask 0x80>>2 =
        // 0x20.
        if (ink) row[x >> 3] = static_cast<std::uint8_t>(row[x >> 3] | (0x80 >> (x & 7)));
      } else if (bitsPerPixel == 8) {
        // The grey level wraps modulo 256: x=2, y=1 gives 14+13 = 27.
        row[x] = static_cast<std::uint8_t>((x * 7 + y * 13) & 0xff);
      } else {
        // 24-bit pixels are stored blue, green, red, and the casts wrap each value modulo 256.
        row[3 * x] = static_cast<std::uint8_t>((x + y) * 4);  // blue
        row[3 * x + 1] = static_cast<std::uint8_t>(y * 8);    // green
        row[3 * x + 2] = static_cast<std::uint8_t>(x * 8);    // red
      }
    }
  }
  return image;
}

// The image goes through PixFromImage and is then encoded with the Leptonica IFF_ code. The output
// buffer belongs to Leptonica, so it is copied and then released with lept_free. The function
// throws if either the conversion or the write fails.
Bytes WithLeptonica(const Image& image, int iffFormat) {
  detail::PixPtr pix = detail::PixFromImage(image);
  l_uint8* data = nullptr;
  std::size_t size = 0;
  if (!pix || pixWriteMem(&data, &size, pix.get(), iffFormat) != 0) {
    throw std::runtime_error("Leptonica cannot write the fixture");
  }
  Bytes bytes(data, data + size);
  lept_free(data);
  return bytes;
}

// L_J2K_CODEC asks for a bare code stream rather than a JP2 file. The stream is written to a
// temporary file and then read back.
Bytes Jpeg2000CodeStream(const Image& image) {
  detail::PixPtr pix = detail::PixFromImage(image);
  std::FILE* file = std::tmpfile();
  if (!pix || !file || pixWriteStreamJp2k(file, pix.get(), 100, 0, L_J2K_CODEC, 0, 0) != 0) {
    // On failure only the file needs closing here, because the pix is released by its PixPtr.
    if (file) std::fclose(file);
    throw std::runtime_error("Leptonica cannot write the code stream");
  }
  // The write leaves the position at the end of the file, so the read would find nothing without
  // rewinding first.
  std::rewind(file);
  Bytes bytes;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    bytes.push_back(static_cast<std::uint8_t>(c));
  }
  std::fclose(file);
  return bytes;
}

// Every depth is flattened through ColorAt into packed 8-bit RGB, so palettes are resolved before
// GraphicsMagick sees the pixels. The coder name is set as the magick and as a "CODER:out"
// filename on both the info and the frame, so ImageToBlob picks that writer. The frame, info and
// exception are destroyed before any throw, and an empty result throws whatever the cause.
Bytes WithMagick(const Image& image, const char* coder) {
  InitialiseMagick();
  std::vector<unsigned char> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = image.ColorAt(x, y);
      // The offset is (row * width + column) * 3, so in a width of 8, x=2, y=1 starts at byte 30.
      unsigned char* p = &rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
      p[0] = c.red;
      p[1] = c.green;
      p[2] = c.blue;
    }
  }
  ExceptionInfo exception;
  GetExceptionInfo(&exception);
  ::Image* frame = ConstituteImage(static_cast<unsigned long>(image.width),
                                   static_cast<unsigned long>(image.height), "RGB", CharPixel,
                                   rgb.data(), &exception);
  ImageInfo* info = CloneImageInfo(nullptr);
  Bytes bytes;
  if (frame && info) {
    std::snprintf(info->magick, sizeof info->magick, "%s", coder);
    std::snprintf(frame->magick, sizeof frame->magick, "%s", coder);
    std::snprintf(info->filename, sizeof info->filename, "%s:out", coder);
    std::snprintf(frame->filename, sizeof frame->filename, "%s:out", coder);
    // A 1-bit or 8-bit source asks the writer for bilevel or grey output. 24-bit sources keep the
    // library default.
    if (image.bitsPerPixel == 1) {
      info->type = BilevelType;
    } else if (image.bitsPerPixel == 8) {
      info->type = GrayscaleType;
    }
    std::size_t length = 0;
    void* blob = ImageToBlob(info, frame, &length, &exception);
    if (blob) {
      const auto* begin = static_cast<const std::uint8_t*>(blob);
      bytes.assign(begin, begin + length);
      MagickFree(blob);
    }
  }
  if (frame) DestroyImage(frame);
  if (info) DestroyImageInfo(info);
  DestroyExceptionInfo(&exception);
  if (bytes.empty()) throw std::runtime_error(std::string("GraphicsMagick cannot write ") + coder);
  return bytes;
}

// The layout is a 6-byte directory and one 16-byte entry, which puts the image at offset 22. That
// image is a 40-byte bitmap header, colour rows stored bottom row first in BGR padded to
// xorStride, then a 1-bit mask of andStride bytes per row. Width and height keep only their low 8
// bits in the entry.
Bytes IcoFile(const Image& colour) {
  const int w = colour.width, h = colour.height;
  const int xorStride = Image::StrideFor(w, 24), andStride = Image::StrideFor(w, 1);
  const int imageBytes = 40 + (xorStride + andStride) * h;
  Bytes out;
  PutLe16(out, 0);  // reserved
  PutLe16(out, 1);  // icon
  PutLe16(out, 1);  // one image
  out.push_back(static_cast<std::uint8_t>(w));
  out.push_back(static_cast<std::uint8_t>(h));
  out.push_back(0);  // no palette
  out.push_back(0);
  PutLe16(out, 1);   // planes
  PutLe16(out, 24);  // bits per pixel
  PutLe32(out, imageBytes);
  PutLe32(out, 22);  // offset of the image
  // The 40-byte header is: size, width, doubled height, planes and bits (12 bytes), followed by
  // six zero dwords (24 bytes).
  PutLe32(out, 40);
  PutLe32(out, w);
  PutLe32(out, 2 * h);  // colour rows and mask rows
  PutLe16(out, 1);
  PutLe16(out, 24);
  for (int i = 0; i < 6; ++i) PutLe32(out, 0);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const Rgb c = colour.ColorAt(x, y);
      out.insert(out.end(), {c.blue, c.green, c.red});
    }
    for (int pad = 3 * w; pad < xorStride; ++pad) out.push_back(0);
  }
  // A zero mask bit marks an opaque pixel, so zeroed rows make every pixel opaque.
  out.insert(out.end(), static_cast<std::size_t>(andStride) * h, 0);  // all opaque
  return out;
}

// The records are built first because the header needs their total size. Each record is a 32-bit
// size in 16-bit words, counting its 3 words of size and function plus one word per parameter,
// followed by the function and the parameters.
Bytes WmfFile(int width, int height) {
  Bytes records;
  auto record = [&records](int function, std::vector<int> params) {
    PutLe32(records, 3 + static_cast<std::int64_t>(params.size()));
    PutLe16(records, function);
    for (int p : params) PutLe16(records, p);
  };
  record(0x020B, {0, 0});                  // SetWindowOrg
  record(0x020C, {height, width});         // SetWindowExt
  record(0x02FC, {0, 0xffff, 0x00ff, 0});  // CreateBrushIndirect: solid white, object 0
  record(0x012D, {0});                     // SelectObject
  record(0x041B, {height, width, 0, 0});   // Rectangle over the frame (bottom, right, top, left)
  record(0x02FC, {0, 0, 0, 0});            // solid black, object 1
  record(0x012D, {1});
  // This draws the middle third: width 90 and height 60 give bottom 40, right 60, top 20 and left
  // 30.
  record(0x041B, {2 * height / 3, 2 * width / 3, height / 3, width / 3});
  record(0x0000, {});  // end of file
  Bytes out;
  // Placeable header: key, handle, bounds, units per inch, reserved, checksum.
  PutLe32(out, 0x9AC6CDD7);
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe16(out, width);
  PutLe16(out, height);
  PutLe16(out, 96);
  PutLe32(out, 0);
  // The checksum is the XOR of the ten 16-bit words that precede it in the placeable header.
  int checksum = 0;
  for (int i = 0; i < 20; i += 2) checksum ^= out[i] | out[i + 1] << 8;
  PutLe16(out, checksum);
  // The count covers the 18-byte standard header plus the records, but not the 22-byte placeable
  // header. The nine records total 49 words, or 98 bytes, so words = (18+98)/2 = 58.
  const std::int64_t words = (18 + static_cast<std::int64_t>(records.size())) / 2;
  PutLe16(out, 1);       // in memory
  PutLe16(out, 9);       // header words
  PutLe16(out, 0x0300);  // version
  PutLe32(out, words);
  PutLe16(out, 2);  // objects
  // The largest record is 7 words: both CreateBrushIndirect and Rectangle have 4 parameters plus 3
  // words.
  PutLe32(out, 7);  // largest record, in words
  PutLe16(out, 0);
  out.insert(out.end(), records.begin(), records.end());
  return out;
}

// Each record is a type and a byte size of 8 + 4 per parameter, followed by 32-bit parameters. The
// four records here come to 24+12+24+20 = 80 bytes, so the total is 168.
Bytes EmfFile(int width, int height) {
  Bytes records;
  auto record = [&records](int type, std::vector<std::int64_t> params) {
    PutLe32(records, type);
    PutLe32(records, 8 + 4 * static_cast<std::int64_t>(params.size()));
    for (std::int64_t p : params) PutLe32(records, p);
  };
  // The parameters are object index 1, style 0 (solid), colour 0 (black) and hatch 0.
  record(39, {1, 0, 0x000000, 0});  // CreateBrushIndirect: solid black
  record(37, {1});                  // SelectObject
  record(43, {width / 3, height / 3, 2 * width / 3, 2 * height / 3});  // Rectangle
  // The end record has 0 palette entries, a palette offset of 16, and a final size of 20, which is
  // its own length.
  record(14, {0, 16, 20});                                             // end of file
  Bytes out;
  const std::int64_t total = 88 + static_cast<std::int64_t>(records.size());
  PutLe32(out, 1);                                                       // EMR_HEADER
  PutLe32(out, 88);                                                      // its size
  // Bounds are inclusive, hence width-1 and height-1.
  for (std::int64_t v : {0, 0, width - 1, height - 1}) PutLe32(out, v);  // bounds, pixels
  // Frame in 0.01 mm at 96 dpi.
  for (std::int64_t v : {0, 0, (width * 2540) / 96, (height * 2540) / 96}) PutLe32(out, v);
  PutLe32(out, 0x464D4520);  // " EMF"
  PutLe32(out, 0x10000);
  PutLe32(out, total);
  PutLe32(out, 5);  // records, the header included
  PutLe16(out, 2);  // handles
  PutLe16(out, 0);
  PutLe32(out, 0);  // no description
  PutLe32(out, 0);
  PutLe32(out, 0);  // no palette
  PutLe32(out, 1024);
  PutLe32(out, 768);  // device size in pixels
  PutLe32(out, 271);
  PutLe32(out, 203);  // and in millimetres (96 dpi)
  out.insert(out.end(), records.begin(), records.end());
  return out;
}

// The header is "PG ML" for big-endian or "PG LM" for little-endian, then "+" for unsigned
// samples, the depth, the width and the height. Each sample is shifted left by depth-8: at depth
// 12, grey 200 becomes 3200 (0x0C80), written 0C 80 or 80 0C. Depths of 8 or less take one byte
// per sample.
Bytes PgxFile(const Image& grey, int depth, bool bigEndian) {
  const std::string header = std::string("PG ") + (bigEndian ? "ML" : "LM") + " +" +
                             std::to_string(depth) + " " + std::to_string(grey.width) + " " +
                             std::to_string(grey.height) + "\n";
  Bytes out(header.begin(), header.end());
  for (int y = 0; y < grey.height; ++y) {
    for (int x = 0; x < grey.width; ++x) {
      const int v = grey.IndexAt(x, y) << (depth - 8);
      if (depth <= 8) {
        out.push_back(static_cast<std::uint8_t>(v));
      } else if (bigEndian) {
        out.insert(out.end(), {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
      } else {
        out.insert(out.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
      }
    }
  }
  return out;
}

// The comparison goes through ColorAt, so images of different depths or palettes compare by
// colour. The 1000 returned for a size mismatch exceeds any real channel difference (at most 255),
// so it fails every tolerance. Empty images of equal size give 0.
int MaxColourDifference(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) return 1000;
  int worst = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const Rgb p = a.ColorAt(x, y), q = b.ColorAt(x, y);
      worst = std::max(
          {worst, std::abs(p.red - q.red), std::abs(p.green - q.green), std::abs(p.blue - q.blue)});
    }
  }
  return worst;
}

double MeanColourDifference(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) return 1000;
  double sum = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const Rgb p = a.ColorAt(x, y), q = b.ColorAt(x, y);
      sum += std::abs(p.red - q.red) + std::abs(p.green - q.green) + std::abs(p.blue - q.blue);
    }
  }
  // The sum covers three channels per pixel, hence the divisor of 3 * width * height.
  return sum / (3.0 * a.width * a.height);
}

// The folder is created once per process and named by the pid, so separate test processes do not
// share it. At exit it is removed with its contents, and the error_code overload keeps that
// removal from throwing. The same name always gives the same path within a process.
std::string TempPath(const std::string& name) {
  static const std::filesystem::path folder = [] {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("imagekit-tests-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(
          std::filesystem::temp_directory_path() / ("imagekit-tests-" + std::to_string(::getpid())),
          ignored);
    });
    return path;
  }();
  return (folder / name).string();
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Binary mode keeps the bytes unchanged. A file that cannot be opened yields an empty result.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace imagekit::testing
