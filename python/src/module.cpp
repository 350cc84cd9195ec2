// SPDX-License-Identifier: Apache-2.0
// The compiled part of the Python package `ostrel` (imported as
// ostrel._ostrel): removal on 2-D numpy arrays, detection, and file-to-file
// removal when the image layer is built. The interpreter lock is released
// while pixels are packed, a removal runs and the result is written, so
// removals on several threads proceed at once.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "ostrel/ostrel.hpp"
#include "page_image.h"
#ifdef OSTREL_PY_HAVE_IMAGEKIT
#include "file_removal.h"
#include "imagekit/imagekit.h"
#endif

namespace py = pybind11;

namespace ostrel::python {
namespace {

// Formats a shape the way Python prints a tuple, for ViewOf's messages. For example, one dimension
// of 5 gives "(5,)" and two dimensions give "(3, 4)".
std::string ShapeText(const py::array& array) {
  std::string text = "(";
  for (py::ssize_t i = 0; i < array.ndim(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(array.shape(i));
  }
  return text + (array.ndim() == 1 ? ",)" : ")");
}

// Checks that `image` is a non-empty 2-D bool or uint8 numpy array the engine
// can take, and returns a view of its pixels.
PixelView ViewOf(const py::handle& image) {
  // Anything that is not a numpy array is refused with TypeError naming its Python type; no
  // conversion is tried.
  if (!py::isinstance<py::array>(image)) {
    throw py::type_error("expected a 2-D numpy array of bool or uint8, got " +
                         std::string(py::str(py::type::handle_of(image).attr("__name__"))));
  }
  const auto array = py::reinterpret_borrow<py::array>(image);
  const py::dtype dtype = array.dtype();
  PixelView view;
  // Only one-byte dtypes pass: kind 'b' is bool and kind 'u' is uint8. An int8 array (kind 'i') or
  // a uint16 array (itemsize 2) falls to the TypeError.
  if (dtype.kind() == 'b' && dtype.itemsize() == 1) {
    view.kind = PixelKind::kBool;
  } else if (dtype.kind() == 'u' && dtype.itemsize() == 1) {
    view.kind = PixelKind::kGrey;
  } else {
    throw py::type_error("expected dtype bool or uint8, got " +
                         std::string(py::str(static_cast<const py::handle&>(dtype))));
  }
  // The dtype is checked before the dimensions, so a 3-D float array is reported for its dtype
  // first.
  if (array.ndim() != 2) {
    throw py::value_error("expected a 2-D array (height, width), got shape " + ShapeText(array));
  }
  view.height = array.shape(0);
  view.width = array.shape(1);
  if (view.height == 0 || view.width == 0) {
    throw py::value_error("the image is empty: shape " + ShapeText(array));
  }
  // Refuses pages whose packed bits the engine's 32-bit byte count cannot hold; zero sides were
  // already rejected above.
  if (!FitsEngine(view.width, view.height)) {
    throw py::value_error("the image is too large: shape " + ShapeText(array) +
                          " needs more than 2**31 - 1 bytes at 1 bit per pixel");
  }
  view.data = static_cast<const std::uint8_t*>(array.data());
  // The strides are taken as numpy reports them, in bytes and possibly negative, so slices and
  // transposed views are read in place rather than first made contiguous.
  view.rowStride = array.strides(0);
  view.columnStride = array.strides(1);
  return view;
}

// Sets the Python error itself and throws error_already_set, so pybind11 raises exactly
// MemoryError or ValueError with these texts. Any status other than kNoMemory counts as a refused
// image.
[[noreturn]] void RaiseFor(Status status) {
  if (status == Status::kNoMemory) {
    PyErr_SetString(PyExc_MemoryError, "no memory for the removal");
  } else {
    PyErr_SetString(PyExc_ValueError, "the engine refused the image");
  }
  throw py::error_already_set();
}

using WallTuple = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>;
using PointTuple = std::tuple<std::int32_t, std::int32_t>;
using CellTuple = std::tuple<std::int32_t, std::int32_t, std::vector<PointTuple>, std::int32_t,
                             std::int32_t, std::int32_t, std::int32_t, bool>;
using RowTuple = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                            double, std::vector<WallTuple>, std::vector<CellTuple>>;

// Builds the nested tuples that pybind11's stl casters turn into Python tuples and lists, in the
// field order the detect docstring gives. Each cell's corners become four (x, y) pairs, in
// PageCell's corner order.
std::vector<RowTuple> AsTuples(const std::vector<PageRow>& rows) {
  std::vector<RowTuple> tuples;
  for (const PageRow& row : rows) {
    std::vector<WallTuple> walls;
    for (const PageWall& wall : row.walls) {
      walls.emplace_back(wall.firstX, wall.lastX, wall.length, wall.columns);
    }
    std::vector<CellTuple> cells;
    for (const PageCell& cell : row.cells) {
      std::vector<PointTuple> corners;
      for (int k = 0; k < 4; ++k) corners.emplace_back(cell.cornerX[k], cell.cornerY[k]);
      cells.emplace_back(cell.index, cell.field, std::move(corners), cell.left, cell.top,
                         cell.right, cell.bottom, cell.inferred);
    }
    tuples.emplace_back(row.leftX, row.leftY, row.rightX, row.rightY, row.height, row.angle,
                        std::move(walls), std::move(cells));
  }
  return tuples;
}

// The removal rules a call asks for by name.
constexpr const char* kDefaultMode = "enhanced";
// Matching is exact, so a differently cased name such as "Classic" raises ValueError quoting what
// was passed.
RemovalMode ModeNamed(const std::string& mode) {
  if (mode == "classic") return RemovalMode::kClassic;
  if (mode == "enhanced") return RemovalMode::kEnhanced;
  throw py::value_error("mode must be \"classic\" or \"enhanced\", got \"" + mode + "\"");
}

#ifdef OSTREL_PY_HAVE_IMAGEKIT
// How a colour or grey page of a file becomes 1 bit, by name (as the tool's
// --binarize).
imagekit::Binarization BinarizationNamed(const std::string& name) {
  // Uses the same exact matching for the binarization method; an unknown name raises ValueError
  // before any file is read.
  if (name == "otsu") return imagekit::Binarization::kOtsu;
  if (name == "sauvola") return imagekit::Binarization::kSauvola;
  if (name == "nearest") return imagekit::Binarization::kNearest;
  throw py::value_error("binarize must be \"otsu\", \"sauvola\" or \"nearest\", got \"" + name +
                        "\"");
}
#endif

// Removes the boxes and returns the cleaned page as a new C-ordered array of
// the input's shape and dtype, with the rows found.
std::tuple<py::array, std::vector<RowTuple>> Run(const py::object& image, bool wantImage,
                                                 RemovalMode mode) {
  // ViewOf and the allocation of out touch Python objects, so they run while the interpreter lock
  // is still held.
  const PixelView view = ViewOf(image);
  py::array out;
  std::uint8_t* outData = nullptr;
  // detect passes wantImage false: no output array is made, and outData stays null, which skips
  // unpacking below.
  if (wantImage) {
    // The new array has the input's dtype and a dense (height, width) shape whatever the input's
    // strides. That is the layout UnpackBottomUp writes, with row y at outData + y * width.
    out = py::array(py::reinterpret_borrow<py::array>(image).dtype(),
                    std::vector<py::ssize_t>{view.height, view.width});
    outData = static_cast<std::uint8_t*>(out.mutable_data());
  }
  Status status = Status::kOk;
  std::vector<PageRow> rows;
  {
    // With the lock released, only plain memory is touched: the view's pixels and outData, both
    // owned by arrays that image and out keep alive.
    py::gil_scoped_release release;
    RemovalOptions options;
    options.mode = mode;
    options.reportEvidenceMaps = false;
    const RemovalOutcome outcome = RemoveBoxes(PackBottomUp(view), options);
    status = outcome.status;
    // On failure nothing is unpacked and rows stays empty. The exception is raised only after the
    // lock is back, since RaiseFor sets a Python error.
    if (status == Status::kOk) {
      if (outData) UnpackBottomUp(view, outcome.image, outData);
      rows = RowsOnPage(outcome.report, static_cast<std::int32_t>(view.height));
    }
  }
  if (status != Status::kOk) RaiseFor(status);
  return {out, AsTuples(rows)};
}

}  // namespace
}  // namespace ostrel::python

PYBIND11_MODULE(_ostrel, module) {
  using namespace ostrel::python;
  module.doc() = "Compiled core of the ostrel package; use the functions of `ostrel` instead.";

  // ModeNamed runs before Run starts, so a bad mode name fails before the image is examined.
  module.def(
      "remove_boxes",
      [](const py::object& image, const std::string& mode) {
        return std::get<0>(Run(image, true, ModeNamed(mode)));
      },
      py::arg("image"), py::arg("mode") = kDefaultMode,
      "Returns a new array of the same shape and dtype with the rows of boxes removed.");
  module.def(
      "detect",
      [](const py::object& image, const std::string& mode) {
        // Only the rows are returned, but Run still performs the full removal; it just skips
        // making and filling an output array.
        return std::get<1>(Run(image, false, ModeNamed(mode)));
      },
      py::arg("image"), py::arg("mode") = kDefaultMode,
      "Returns the rows of boxes found as tuples "
      "(left_x, left_y, right_x, right_y, height, angle, walls, cells).");
  module.def(
      "remove_boxes_with_rows",
      [](const py::object& image, const std::string& mode) {
        return Run(image, true, ModeNamed(mode));
      },
      py::arg("image"), py::arg("mode") = kDefaultMode,
      "Returns (cleaned array, rows as in detect).");

#ifdef OSTREL_PY_HAVE_IMAGEKIT
  module.def(
      "remove_boxes_file",
      [](const std::string& input, const std::string& output, const std::string& written,
         bool acceptPartial, const std::string& mode, const std::string& binarize) {
        // Both names are resolved before the lock is released, so a bad name fails before any file
        // is read.
        const ostrel::RemovalMode removalMode = ModeNamed(mode);
        const imagekit::Binarization binarization = BinarizationNamed(binarize);
        FileRemoval removal;
        {
          // The arguments are already C++ strings, so the whole load, removal and save runs
          // without the interpreter lock.
          py::gil_scoped_release release;
          removal =
              RemoveBoxesFromFile(input, output, written, acceptPartial, removalMode, binarization);
        }
        // Both outcomes are 2-tuples, told apart by the first element: a bool on failure, a list
        // of rows on success.
        if (!removal.error.empty()) {
          // (True when the output failed, reason); the package raises its
          // own exception with the file's name.
          return py::make_tuple(removal.outputFailed, removal.error);
        }
        return py::make_tuple(AsTuples(removal.rows), removal.pageOfRow);
      },
      py::arg("path"), py::arg("out"), py::arg("written"), py::arg("accept_partial") = false,
      py::arg("mode") = kDefaultMode, py::arg("binarize") = "otsu",
      "Removes the boxes from every page of the image file `path` and writes them to "
      "`written` in the format of `out`'s extension. Returns (rows, page of each row), or "
      "(output failed, reason) on failure.");
  module.def("is_writable_extension", &IsWritableExtension, py::arg("out"),
             "Whether the extension of `out` names a format that remove_boxes_file writes.");
  // HAS_IMAGE_LAYER and BUILD_PARTS exist in both builds; without the image layer, BUILD_PARTS is
  // an empty dict.
  module.attr("HAS_IMAGE_LAYER") = true;
  // Reports which optional libraries this image layer was built with, one dict entry per library
  // name.
  const imagekit::BuildParts parts = imagekit::PartsOfThisBuild();
  py::dict built;
  built["qpdf"] = parts.qpdf;
  built["poppler"] = parts.poppler;
  built["jbig2dec"] = parts.jbig2dec;
  built["libemf2svg"] = parts.libemf2svg;
  module.attr("BUILD_PARTS") = built;
#else
  module.attr("HAS_IMAGE_LAYER") = false;
  module.attr("BUILD_PARTS") = py::dict();
#endif
}
