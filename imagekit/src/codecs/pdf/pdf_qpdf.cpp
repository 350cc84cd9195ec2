// SPDX-License-Identifier: Apache-2.0
#include "codecs/pdf/pdf_qpdf.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFExc.hh>
#include <stdexcept>

namespace imagekit::detail {
namespace {

// Collects decoded bytes and gives up once there are more than the limit.
class LimitedSink final : public Pipeline {
 public:
  LimitedSink(std::vector<std::uint8_t>& data, std::size_t limit)
      : Pipeline("limited sink", nullptr), data_(data), limit_(limit) {}

  void write(unsigned char const* bytes, std::size_t length) override {
    // Written as a subtraction so that `size + length` cannot overflow; `data_` never grows past
    // `limit_`, so it cannot underflow. With a limit of 100 and 90 bytes held, a 20-byte write
    // throws.
    if (length > limit_ - data_.size()) {
      exceeded_ = true;
      // The throw aborts pipeStreamData. The bytes of this write are never appended, and
      // ReadStream uses `exceeded_` to tell kTooLarge from kFailed.
      throw std::length_error("stream data beyond the limit");
    }
    data_.insert(data_.end(), bytes, bytes + length);
  }
  void finish() override {}
  bool exceeded() const { return exceeded_; }

 private:
  std::vector<std::uint8_t>& data_;
  std::size_t limit_;
  bool exceeded_ = false;
};

}  // namespace

std::unique_ptr<QPDF> OpenPdf(const std::uint8_t* data, std::size_t size, std::string& error) {
  auto pdf = std::make_unique<QPDF>();
  // Warnings are still recorded, and DamageOf reads them.
  pdf->setSuppressWarnings(true);
  // Without recovery, a broken cross-reference table throws instead of being rebuilt.
  pdf->setAttemptRecovery(false);
  try {
    pdf->processMemoryFile("PDF", reinterpret_cast<const char*>(data), size);
    // Every object is parsed now, those no page refers to included: writing
    // the file back parses them all, and damage found there or here refuses
    // the file alike, whatever is made of it.
    if (!pdf->isEncrypted()) {
      // getTypeCode forces each object to be resolved, so its parse errors surface now.
      for (QPDFObjectHandle& object : pdf->getAllObjects()) object.getTypeCode();
    }
  } catch (const QPDFExc& failure) {
    error = failure.getErrorCode() == qpdf_e_password
                ? "the PDF is encrypted (decrypt it first)"
                : "the PDF is damaged: " + failure.getMessageDetail();
    return nullptr;
  } catch (const std::exception& failure) {
    error = std::string("the PDF is damaged: ") + failure.what();
    return nullptr;
  }
  // A file can open without throwing and still be encrypted; it is refused here.
  if (pdf->isEncrypted()) {
    error = "the PDF is encrypted (decrypt it first)";
    return nullptr;
  }
  if (std::string damage = DamageOf(*pdf); !damage.empty()) {
    error = std::move(damage);
    return nullptr;
  }
  return pdf;
}

std::string DamageOf(QPDF& pdf) {
  // Any warning recorded so far counts as damage.
  if (!pdf.anyWarnings()) return {};
  const std::vector<QPDFExc> warnings = pdf.getWarnings();
  return "the PDF is damaged: " +
         (warnings.empty() ? std::string("unreadable data") : warnings.front().getMessageDetail());
}

StreamRead ReadStream(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, std::size_t limit,
                      std::vector<std::uint8_t>& data) {
  data.clear();
  LimitedSink sink(data, limit);
  bool attempted = false;
  bool ok = false;
  try {
    // The arguments are no re-encoding, the requested decode level, suppressed warnings and no
    // retry. `attempted` reports whether filters were applied.
    ok = stream.pipeStreamData(&sink, &attempted, 0, level, true, false);
  } catch (const std::exception&) {
    ok = false;
  }
  // A filter that cannot be decoded at this level leaves the data raw.
  if (ok && !attempted && level != qpdf_dl_none &&
      !NamesOf(stream.getDict().getKey("/Filter")).empty()) {
    return StreamRead::kUnsupported;
  }
  // This is checked before `ok`, since exceeding the limit throws and leaves `ok` false.
  if (sink.exceeded()) return StreamRead::kTooLarge;
  return ok ? StreamRead::kOk : StreamRead::kFailed;
}

std::vector<std::string> NamesOf(QPDFObjectHandle value) {
  std::vector<std::string> names;
  if (value.isName()) {
    names.push_back(value.getName());
  } else if (value.isArray()) {
    for (QPDFObjectHandle item : value.aitems()) {
      // A non-name entry keeps its slot as an empty string, so positions still match ParametersOf.
      names.push_back(item.isName() ? item.getName() : std::string());
    }
  }
  return names;
}

std::vector<QPDFObjectHandle> ParametersOf(QPDFObjectHandle value, std::size_t count) {
  // Exactly `count` entries. A lone dictionary belongs to the first filter, extra array items are
  // ignored, and missing ones stay null.
  std::vector<QPDFObjectHandle> parameters(count, QPDFObjectHandle::newNull());
  if (value.isDictionary() && count > 0) {
    parameters.front() = value;
  } else if (value.isArray()) {
    for (std::size_t i = 0; i < count && i < static_cast<std::size_t>(value.getArrayNItems());
         ++i) {
      parameters[i] = value.getArrayItem(static_cast<int>(i));
    }
  }
  return parameters;
}

}  // namespace imagekit::detail
