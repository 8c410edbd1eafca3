"""Bake pictures of cylinders, cones and spheres into unwrapped textures.

The bake runs the Orbisfold filter module through its host, behind the same
shared-library boundary as the ``orbisfold`` command, so an array baked here
holds the same bytes as the file the command writes for the same picture
and options::

    import numpy as np
    import orbisfold

    texture = orbisfold.bake(picture, type="sphere", resample="bicubic")

Pictures are ``uint8`` arrays of shape (H, W) or (H, W, planes): NumPy
arrays, or anything ``numpy.asarray`` takes as one (a PIL image, ...).
"""

import json as _json
import operator as _operator
import os as _os

import numpy as _np

from . import _orbisfold

__all__ = ["bake", "bake_photo", "bake_around", "info", "module_path", "BakeError", "TYPES", "RESAMPLINGS", "MODES", "__version__"]

__version__ = _orbisfold.__version__

#: Bake types: a straight cylinder, a cone (a cylinder with a taper, which must be
#: given), a sphere, a globe map.
TYPES = ("cylinder", "cone", "sphere", "globe")
#: Resampling modes.
RESAMPLINGS = ("none", "bilinear", "bicubic")
#: Image modes and their colour planes (multichannel: every plane).
MODES = {"gray": 1, "rgb": 3, "cmyk": 4, "multichannel": None}


def __dir__():
    # The module's names are its API; its helpers and imports stay out.
    return sorted(__all__)


_MAX_SIDE = 32767
_MAX_PLANES = 64
_DEFAULT_MEMORY = 256 << 20


class BakeError(RuntimeError):
    """The filter module failed. ``code`` is its result code (-128: cancelled,
    -108: out of memory), ``result`` the code as text, e.g. ``"userCanceledErr (-128)"``."""

    def __init__(self, message, code):
        super().__init__(message)
        self.code = code
        self.result = _orbisfold._describe_result(code)


def _choice(name, value, allowed):
    if value is None:
        return None
    if not isinstance(value, str):
        raise TypeError(f"orbisfold.bake: {name} must be a string, one of {', '.join(allowed)}; "
                        f"got {type(value).__name__}")
    if value.lower() not in allowed:
        raise ValueError(f"orbisfold.bake: {name} {value!r} is not one of {', '.join(allowed)}")
    return value.lower()


def _integer(name, value, low, high):
    if value is None:
        return None
    if isinstance(value, bool):
        raise TypeError(f"orbisfold.bake: {name} must be an integer, not a bool")
    try:
        number = _operator.index(value)
    except TypeError:
        raise TypeError(f"orbisfold.bake: {name} must be an integer {low} to {high}; "
                        f"got {type(value).__name__} {value!r}") from None
    if not low <= number <= high:
        raise ValueError(f"orbisfold.bake: {name} is {number}; it must be {low} to {high}")
    return number


def _flag(name, value):
    if value is None:
        return None
    if not isinstance(value, (bool, _np.bool_)):
        raise TypeError(f"orbisfold.bake: {name} must be True or False; got {type(value).__name__}")
    return bool(value)


def _as_array(name, value):
    """A NumPy array of `value`, as numpy.asarray takes it (the array
    protocol: a PIL image, another library's array, ...)."""
    if isinstance(value, _np.ndarray):
        return value
    if isinstance(value, (str, bytes)) or not (
            hasattr(value, "__array__") or hasattr(value, "__array_interface__")
            or hasattr(value, "__array_struct__") or isinstance(value, (list, tuple, memoryview))):
        raise TypeError(f"orbisfold.bake: {name} must be an array (a NumPy array, a PIL image or anything "
                        f"numpy.asarray takes), not {type(value).__name__}")
    try:
        return _np.asarray(value)
    except Exception as error:  # what the object's own conversion raised
        raise TypeError(f"orbisfold.bake: {name} cannot be taken as an array: {error}") from None


def _picture(image):
    image = _as_array("the picture", image)
    if image.dtype != _np.uint8:
        raise TypeError(f"orbisfold.bake: the picture must have dtype uint8, not {image.dtype}; "
                        "convert it first (for 0..1 floats: (a * 255).round().astype(numpy.uint8))")
    if image.ndim == 2:
        image = image[:, :, _np.newaxis]
    elif image.ndim != 3:
        raise ValueError(f"orbisfold.bake: the picture must be H x W or H x W x planes, "
                         f"not of shape {image.shape}")
    height, width, planes = image.shape
    if not (1 <= height <= _MAX_SIDE and 1 <= width <= _MAX_SIDE):
        raise ValueError(f"orbisfold.bake: the picture is {width} x {height} pixels; "
                         f"each side must be 1 to {_MAX_SIDE}")
    if not 1 <= planes <= _MAX_PLANES:
        raise ValueError(f"orbisfold.bake: the picture has {planes} planes; the filter takes 1 to {_MAX_PLANES}")
    return _np.ascontiguousarray(image)


def _layout(planes, mode, alpha):
    """Mode name, colour planes and transparency for a picture of `planes` planes."""
    if mode is None:
        # As the command reads files: 2 and 4 planes end in transparency.
        if planes in (1, 2):
            mode = "gray"
        elif planes in (3, 4):
            mode = "rgb"
        else:
            mode = "multichannel"
        if alpha is None:
            alpha = planes in (2, 4)
    else:
        mode = _choice("mode", mode, tuple(MODES))
    colour = MODES[mode]
    if colour is None:
        transparency = bool(alpha) and planes > 1
        return mode, planes - (1 if transparency else 0), transparency
    if alpha is None:
        alpha = planes == colour + 1
    wanted = colour + (1 if alpha else 0)
    if planes != wanted:
        raise ValueError(f"orbisfold.bake: mode {mode!r} {'with' if alpha else 'without'} transparency "
                         f"needs {wanted} planes; the picture has {planes}")
    return mode, colour, bool(alpha)


def _selection(selection, height, width):
    if selection is None:
        return None
    selection = _as_array("selection", selection)
    if selection.dtype == _np.bool_:
        selection = selection.astype(_np.uint8)
    if selection.dtype != _np.uint8:
        raise TypeError(f"orbisfold.bake: selection must have dtype uint8 or bool, not {selection.dtype}")
    if selection.ndim == 3 and selection.shape[2] == 1:
        selection = selection[:, :, 0]
    if selection.shape != (height, width):
        raise ValueError(f"orbisfold.bake: selection has shape {selection.shape}; "
                         f"the picture needs ({height}, {width})")
    if not selection.any():
        raise ValueError("orbisfold.bake: the selection selects no pixel")
    return _np.ascontiguousarray(selection)


def _background(background, colour_planes, transparency):
    if background is None:
        return None
    if isinstance(background, str):
        # The command's syntax: "R,G,B[,A]", "#RRGGBB", a CSS colour name, ...
        try:
            values = _orbisfold._parse_color(background)
        except ValueError as error:
            raise ValueError(f"orbisfold.bake: background: {error}") from None
    elif isinstance(background, (int, _np.integer)):
        values = [background]
    else:
        values = list(background)
    allowed = {colour_planes, colour_planes + (1 if transparency else 0)}
    if len(values) not in allowed or len(values) > 4:
        raise ValueError(f"orbisfold.bake: background has {len(values)} values; the picture has "
                         f"{colour_planes} colour plane{'s' if colour_planes != 1 else ''}")
    checked = []
    for value in values:
        number = _integer("a background value", value, 0, 255)
        checked.append(number)
    return checked


def _number(name, value, low, high, below_high=False):
    if value is None:
        return None
    if isinstance(value, bool) or not isinstance(value, (int, float, _np.integer, _np.floating)):
        raise TypeError(f"orbisfold.bake: {name} must be a number; got {type(value).__name__} {value!r}")
    number = float(value)
    if not (low <= number < high if below_high else low <= number <= high):
        raise ValueError(f"orbisfold.bake: {name} is {value}; it must be {low} to "
                         f"{'below ' if below_high else ''}{high}")
    return number


def _text(name, value, syntax):
    if value is None:
        return ""
    if not isinstance(value, str):
        raise TypeError(f"orbisfold.bake: {name} must be a string {syntax}, not {type(value).__name__}")
    return value


def _params(param):
    if param is None:
        return []
    assignments = [param] if isinstance(param, str) else list(param)
    for assignment in assignments:
        if not isinstance(assignment, str) or "=" not in assignment:
            raise ValueError(f"orbisfold.bake: param takes 'name=value' texts (e.g. 'taperratio=40'), "
                             f"not {assignment!r}")
    return assignments


def _framing(crop, auto_crop, fuzz, select, scale, size, world_map):
    framing = _orbisfold._Framing()
    framing.crop = _text("crop", crop, "WIDTHxHEIGHT+X+Y")
    framing.auto_crop = bool(_flag("auto_crop", auto_crop))
    if isinstance(fuzz, str) and fuzz.endswith("%"):
        try:
            fuzz = float(fuzz[:-1])
        except ValueError:
            raise ValueError(f"orbisfold.bake: fuzz takes a percentage such as 10 or '10%', not {fuzz!r}") from None
    framing.fuzz = _number("fuzz", fuzz, 0, 100, below_high=True)
    framing.select = _text("select", select, "WIDTHxHEIGHT+X+Y")
    framing.scale = _number("scale", scale, 0.001, 100)
    framing.size = _text("size", size, "WIDTHxHEIGHT")
    framing.world_map = bool(_flag("world_map", world_map))
    given = [name for name, value in (("crop", framing.crop), ("auto_crop", framing.auto_crop),
                                      ("select", framing.select), ("scale", framing.scale is not None),
                                      ("size", framing.size), ("world_map", framing.world_map)) if value]
    for first, second in (("crop", "auto_crop"), ("scale", "size"), ("select", "crop"), ("select", "auto_crop"),
                          ("select", "scale"), ("select", "size"), ("select", "world_map")):
        if first in given and second in given:
            raise ValueError(f"orbisfold.bake: {first} and {second} exclude each other")
    if framing.fuzz is not None and not framing.auto_crop:
        raise ValueError("orbisfold.bake: fuzz is the tolerance of auto_crop: give auto_crop=True")
    return framing


def bake(image, type=None, resample=None, taper=None, subdivide=None, wrap=None, template=None,
         selection=None, background=None, entire_image=None, mode=None, alpha=None, play=None,
         record=None, memory=_DEFAULT_MEMORY, cancel=None, *, top_ratio=None, param=None, crop=None,
         auto_crop=None, fuzz=None, select=None, scale=None, size=None, world_map=None):
    """Bake a picture into the unwrapped texture of a cylinder, cone or sphere.

    The arguments are the options of ``orbisfold bake`` with ``_`` for ``-``, with the
    same values and defaults.

    image:        uint8 array, H x W or H x W x planes (1 to 64 planes): a NumPy array, or
                  anything numpy.asarray takes (a PIL image, ...). Not changed.
    type:         "cylinder" (straight), "cone" (give taper or top_ratio as well), "sphere"
                  or "globe".
    resample:     "none", "bilinear" or "bicubic".
    taper:        taper in percent, 0 to 100: 0 a straight cylinder, 100 a cone with its apex
                  at the top.
    top_ratio:    instead of taper: the cone's top width over its bottom width, 0 to 100;
                  above 1 (a cup, wider at the top) the picture is baked upside down and
                  the texture turned back.
    subdivide:    segments across the width of the texture, 1 to 24.
    wrap:         resampling wraps around the left and right border.
    template:     produce the template image (where the bake reads the picture).
    selection:    uint8 or bool array H x W, nonzero selected; only the selection is filtered
                  unless entire_image is True.
    background:   fill colour in the picture's colour planes: a sequence, one gray value, or
                  a text as the command takes it ("#FF00FF", "purple", "10,20,30"); white
                  (no ink for CMYK) when None.
    entire_image: filter the entire picture, not only the selection.
    mode:         "gray", "rgb", "cmyk" or "multichannel"; None: from the planes as the
                  command reads files (1 gray, 2 gray + transparency, 3 RGB, 4 RGB +
                  transparency, more multichannel).
    alpha:        whether the last plane is transparency; None: as for mode.
    play:         an action file (written by ``orbisfold bake --record`` or ``record``, keys and
                  values by code or by name) whose parameters are played first; the
                  parameters given here override it.
    record:       an action file to write the run's parameters to (with the module's names
                  beside its codes, as ``orbisfold bake --record`` writes them).
    param:        parameters by the module's scripting names, "name=value" (one text or a
                  list): "taperratio=40", "primtype=sphere".
    crop:         "WIDTHxHEIGHT+X+Y": bake only this box; the texture has its size.
    auto_crop:    crop to the object, found from the transparency plane or a uniform
                  background.
    fuzz:         the tolerance of auto_crop, in per cent (20 by default).
    select:       "WIDTHxHEIGHT+X+Y": bake only this box, in place.
    scale:        resize the picture by this factor first; 1.571 (pi/2) keeps the centre of
                  a cylinder or sphere at full resolution.
    size:         "WIDTHxHEIGHT": resize the picture to this size first.
    world_map:    for a sphere: the texture in the middle of a 2:1 canvas filled with the
                  background.
    memory:       the memory budget offered to the filter, in bytes.
    cancel:       a function polled during the bake; when it returns True the bake stops.

    A parameter left None has the command's default, as ``orbisfold bake`` without the
    option: a straight cylinder (taper 0) of one segment, no resampling, no wrap, no
    template, only the selection filtered. Returns a new uint8 array of the picture's shape
    (of the framed picture's size with crop, auto_crop, scale, size or world_map).

    Raises TypeError or ValueError for a wrong argument, BakeError (with the module's
    result code) when the filter fails or is cancelled, and KeyboardInterrupt when Ctrl-C
    is pressed during the bake: the bake is then cancelled and nothing is returned or
    recorded. The GIL is released while the module runs, so other threads go on.
    """
    image = _as_array("the picture", image)
    original_ndim = image.ndim
    pixels = _picture(image)
    height, width, planes = pixels.shape
    mode_name, colour_planes, transparency = _layout(planes, mode, alpha)
    parameters = _orbisfold._Parameters()
    parameters.type = _choice("type", type, TYPES)
    if parameters.type == "cone" and taper is None and top_ratio is None:
        raise ValueError("orbisfold.bake: type 'cone' needs the taper: give taper=0 to 100 or top_ratio "
                         "(the top width over the bottom width)")
    if taper is not None and top_ratio is not None:
        raise ValueError("orbisfold.bake: give taper or top_ratio, not both")
    parameters.resample = _choice("resample", resample, RESAMPLINGS)
    parameters.taper = _integer("taper", taper, 0, 100)
    parameters.top_ratio = _number("top_ratio", top_ratio, 0, 100)
    parameters.named = _params(param)
    framing = _framing(crop, auto_crop, fuzz, select, scale, size, world_map)
    parameters.subdivide = _integer("subdivide", subdivide, 1, 24)
    parameters.wrap = _flag("wrap", wrap)
    parameters.make_template = _flag("template", template)
    parameters.entire_image = _flag("entire_image", entire_image)
    mask = _selection(selection, height, width)
    fill = _background(background, colour_planes, transparency)
    budget = _integer("memory", memory, 1, 2**31 - 1)
    if cancel is not None and not callable(cancel):
        raise TypeError("orbisfold.bake: cancel must be a function that returns True to stop")
    play_path = _os.fspath(play) if play is not None else None
    record_path = _os.fspath(record) if record is not None else None
    result, code, message, recorded = _orbisfold._bake(
        pixels, mode_name, colour_planes, transparency, mask, fill, parameters, framing, play_path,
        record_path, budget, cancel)
    if result is None:
        if code == 0:
            raise ValueError(f"orbisfold.bake: {message}")
        raise BakeError(f"orbisfold.bake: {message}", code)
    if original_ndim == 2:
        result = result[:, :, 0]
    return result


def _photo_settings(function, type, lens, distance, elevation, top_ratio, object, even_light):
    photo = _orbisfold._PhotoSettings()
    photo.type = _choice("type", type or "cylinder", ("cylinder", "cone", "sphere"))
    if not isinstance(lens, (int, float)) or isinstance(lens, bool) or not lens > 0:
        raise ValueError(f"orbisfold.{function}: lens is the 35 mm equivalent focal length in mm, above 0")
    photo.lens = float(lens)
    for name, value in (("distance", distance), ("elevation", elevation), ("top_ratio", top_ratio)):
        if value is not None and (not isinstance(value, (int, float)) or isinstance(value, bool)):
            raise TypeError(f"orbisfold.{function}: {name} must be a number")
    photo.distance = None if distance is None else float(distance)
    photo.elevation = None if elevation is None else float(elevation)
    photo.top_ratio = None if top_ratio is None else float(top_ratio)
    if object is not None:
        if len(object) != 4:
            raise ValueError(f"orbisfold.{function}: object is a box (width, height, x, y)")
        photo.object = tuple(int(v) for v in object)
    photo.even_light = _flag("even_light", even_light) or False
    return photo


def _bake_photos(function, images, type, resample, wrap, lens, distance, elevation, top_ratio, object,
                 even_light, memory):
    photo = _photo_settings(function, type, lens, distance, elevation, top_ratio, object, even_light)
    arrays = []
    for image in images:
        pixels = _picture(image)
        if pixels.shape[2] not in (1, 3, 4):
            raise ValueError(f"orbisfold.{function}: a photo is gray or RGB (with or without transparency)")
        arrays.append(pixels)
    if len({a.shape[2] for a in arrays}) > 1:
        raise ValueError(f"orbisfold.{function}: the photos must have the same planes")
    mode_name, colour_planes, transparency = _layout(arrays[0].shape[2], None, None)
    parameters = _orbisfold._Parameters()
    parameters.resample = _choice("resample", resample, RESAMPLINGS)
    parameters.wrap = _flag("wrap", wrap)
    budget = _integer("memory", memory, 1, 2**31 - 1)
    result, code, message, found = _orbisfold._bake_photos(
        arrays, mode_name, colour_planes, transparency, parameters, photo, budget)
    if result is None:
        if code == 0:
            raise ValueError(f"orbisfold.{function}: {message}")
        raise BakeError(f"orbisfold.{function}: {message}", code)
    return result, found


def bake_photo(image, type="cylinder", resample=None, wrap=None, lens=26, distance=None, elevation=None,
               top_ratio=None, object=None, even_light=False, memory=_DEFAULT_MEMORY):
    """Bake a phone's photo of a can, a cup or a ball, as ``orbisfold bake --photo`` does:
    find the object, fit the camera, correct the perspective into the front view and bake it.

    image:      uint8 array H x W x 3 (or 1, or 4 with transparency), the photo upright.
    type:       "cylinder", "cone" (its taper is fitted) or "sphere".
    lens:       the lens as a 35 mm equivalent focal length in mm (the photo's EXIF
                FocalLengthIn35mmFormat; 26 is the most common phone lens).
    distance, elevation, top_ratio: what is known of the view (radii from the axis, degrees
                above the middle, a cup's top width over its bottom width); None: fitted (a
                ball's elevation is 0 unless given).
    object:     a box (width, height, x, y) around the object; None: the one in the middle.
    even_light: divide out a smooth shading across the object.

    Returns (texture, estimate): an H x W x 4 uint8 array, transparent where the photo does
    not show the object, and a dict of the fit (distance, elevation, roll, top_ratio, taper).
    Raises ValueError for a photo without one whole object in it.
    """
    return _bake_photos("bake_photo", [image], type, resample, wrap, lens, distance, elevation, top_ratio,
                        object, even_light, memory)


def bake_around(images, type="cylinder", resample=None, wrap=None, lens=26, distance=None, elevation=None,
                top_ratio=None, even_light=False, memory=_DEFAULT_MEMORY):
    """Bake 2 to 8 photos of one object turned between shots (any order, some overlap) into
    one texture all the way round, as ``orbisfold bake --photo --around`` does. The options
    are bake_photo's, for every photo. Returns (texture, turns): an H x W x 4 uint8 array 360
    degrees wide, and each photo's turn in degrees (the first's is 0).
    Raises ValueError for photos that do not overlap.
    """
    images = list(images)
    if not 2 <= len(images) <= 8:
        raise ValueError(f"orbisfold.bake_around: give 2 to 8 photos, not {len(images)}")
    return _bake_photos("bake_around", images, type, resample, wrap, lens, distance, elevation, top_ratio,
                        None, even_light, memory)


def info():
    """What the filter module declares about itself, as ``orbisfold info --json`` prints it:
    its menu name and category, entry point, supported modes, filter cases, and its
    scripting event with the parameters (names, keys, types and enumerated values)."""
    return _json.loads(_orbisfold._info_json())


def module_path():
    """The filter module this package runs (installed beside its host library)."""
    return _orbisfold._module_path()
