import os
from typing import Any, Callable, Dict, Literal, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

__version__: str

BakeType = Literal["cylinder", "cone", "sphere", "globe"]
Resampling = Literal["none", "bilinear", "bicubic"]
ImageMode = Literal["gray", "rgb", "cmyk", "multichannel"]

TYPES: Tuple[str, ...]
RESAMPLINGS: Tuple[str, ...]
MODES: Dict[str, Optional[int]]

class BakeError(RuntimeError):
    code: int
    result: str
    def __init__(self, message: str, code: int) -> None: ...

def bake(
    image: npt.ArrayLike,
    type: Optional[BakeType] = ...,
    resample: Optional[Resampling] = ...,
    taper: Optional[int] = ...,
    subdivide: Optional[int] = ...,
    wrap: Optional[bool] = ...,
    template: Optional[bool] = ...,
    selection: Optional[npt.ArrayLike] = ...,
    background: Optional[Union[int, Sequence[int], str]] = ...,
    entire_image: Optional[bool] = ...,
    mode: Optional[ImageMode] = ...,
    alpha: Optional[bool] = ...,
    play: Optional[Union[str, os.PathLike[str]]] = ...,
    record: Optional[Union[str, os.PathLike[str]]] = ...,
    memory: int = ...,
    cancel: Optional[Callable[[], bool]] = ...,
    *,
    top_ratio: Optional[float] = ...,
    param: Optional[Union[str, Sequence[str]]] = ...,
    crop: Optional[str] = ...,
    auto_crop: Optional[bool] = ...,
    fuzz: Optional[Union[float, str]] = ...,
    select: Optional[str] = ...,
    scale: Optional[float] = ...,
    size: Optional[str] = ...,
    world_map: Optional[bool] = ...,
) -> npt.NDArray[np.uint8]: ...

PhotoType = Literal["cylinder", "cone", "sphere"]

def bake_photo(
    image: npt.NDArray[np.uint8],
    type: PhotoType = ...,
    resample: Optional[Resampling] = ...,
    wrap: Optional[bool] = ...,
    lens: float = ...,
    distance: Optional[float] = ...,
    elevation: Optional[float] = ...,
    top_ratio: Optional[float] = ...,
    object: Optional[Tuple[int, int, int, int]] = ...,
    even_light: bool = ...,
    memory: int = ...,
) -> Tuple[npt.NDArray[np.uint8], Dict[str, float]]: ...

def bake_around(
    images: Sequence[npt.NDArray[np.uint8]],
    type: PhotoType = ...,
    resample: Optional[Resampling] = ...,
    wrap: Optional[bool] = ...,
    lens: float = ...,
    distance: Optional[float] = ...,
    elevation: Optional[float] = ...,
    top_ratio: Optional[float] = ...,
    even_light: bool = ...,
    memory: int = ...,
) -> Tuple[npt.NDArray[np.uint8], list[float]]: ...

def info() -> Dict[str, Any]: ...
def module_path() -> str: ...
