/* SPDX-License-Identifier: Apache-2.0 */
// Opening PDF files with qpdf and reading their streams within limits; shared
// by the reader and the writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <vector>

namespace imagekit::detail {

// Opens a PDF held in memory; `data` must outlive the document. Encrypted
// and damaged files (any repair qpdf would have to make) are refused: null
// and `error` says why.
std::unique_ptr<QPDF> OpenPdf(const std::uint8_t* data, std::size_t size, std::string& error);

// "the PDF is damaged: ..." with qpdf's first warning, or empty when it has
// given none: a stream that did not decode, an object that had to be
// guessed.
std::string DamageOf(QPDF& pdf);

enum class StreamRead {
  kOk,
  kUnsupported,  // a filter qpdf does not decode at this level
  kTooLarge,     // the decoded data would exceed the limit
  kFailed,       // the data is damaged
};

// The decoded data of `stream`, up to `limit` bytes: decoding stops as soon
// as more would come, so a small stream cannot expand without bound.
StreamRead ReadStream(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, std::size_t limit,
                      std::vector<std::uint8_t>& data);

// A name or an array of names (/Filter) as a list; also the matching list
// of parameter dictionaries (/DecodeParms), null where there is none.
std::vector<std::string> NamesOf(QPDFObjectHandle value);
std::vector<QPDFObjectHandle> ParametersOf(QPDFObjectHandle value, std::size_t count);

}  // namespace imagekit::detail
