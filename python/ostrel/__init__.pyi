import os
from dataclasses import dataclass
from typing import List, Literal, Optional, Tuple, TypeVar, Union, overload

import numpy as np
import numpy.typing as npt
from PIL.Image import Image as _PillowImage

__version__: str
BUILD_PARTS: dict[str, bool]

_Page = TypeVar("_Page", npt.NDArray[np.bool_], npt.NDArray[np.uint8])
_Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

@dataclass(frozen=True)
class Wall:
    first_x: int
    last_x: int
    length: int
    columns: int

@dataclass(frozen=True)
class Cell:
    index: int
    field: int
    corners: Tuple[Tuple[int, int], ...]
    left: int
    top: int
    right: int
    bottom: int
    inferred: bool

@dataclass(frozen=True)
class BoxRow:
    left_x: int
    left_y: int
    right_x: int
    right_y: int
    height: int
    angle: float
    walls: Tuple[Wall, ...]
    page: int = ...
    cells: Tuple[Cell, ...] = ...

@dataclass(frozen=True)
class CellImage:
    row: int
    cell: Cell
    image: npt.NDArray[np.bool_]
    ink: int
    empty: bool
    square: Optional[npt.NDArray[np.bool_]] = ...

class FileError(OSError): ...
class MissingFileError(FileError, FileNotFoundError): ...

_Mode = Literal["classic", "enhanced"]

@overload
def remove_boxes(image: _Page, mode: _Mode = ...) -> _Page: ...
@overload
def remove_boxes(image: _PillowImage, mode: _Mode = ...) -> _PillowImage: ...
def detect(
    image: Union[npt.NDArray[np.bool_], npt.NDArray[np.uint8], _PillowImage], mode: _Mode = ...
) -> List[BoxRow]: ...
@overload
def remove_boxes_with_rows(image: _Page, mode: _Mode = ...) -> Tuple[_Page, List[BoxRow]]: ...
@overload
def remove_boxes_with_rows(
    image: _PillowImage, mode: _Mode = ...
) -> Tuple[_PillowImage, List[BoxRow]]: ...
def remove_boxes_file(
    path: _Path,
    out: _Path,
    mode: _Mode = ...,
    *,
    accept_partial: bool = ...,
    binarize: Literal["otsu", "sauvola", "nearest"] = ...,
) -> List[BoxRow]: ...
def cells(
    image: Union[npt.NDArray[np.bool_], npt.NDArray[np.uint8], _PillowImage],
    size: Optional[int] = ...,
    mode: _Mode = ...,
) -> List[CellImage]: ...
