"""orbisfold.bake on NumPy arrays: the bytes of the command, clear errors,
cancelling, and other threads running while a bake runs."""
import _thread
import json
import threading
import time

import numpy as np
import pytest
from PIL import Image

import orbisfold
from conftest import SAMPLES, pattern

PIL_MODES = {1: "L", 2: "LA", 3: "RGB", 4: "RGBA"}

# Each case: planes of the picture, keyword arguments of bake, the command's
# options for the same run.
SAME_AS_COMMAND = [
    pytest.param(3, {}, [], id="defaults"),
    pytest.param(3, {"type": "cylinder", "taper": 0, "subdivide": 3, "resample": "bilinear", "wrap": True},
                 ["--type", "cylinder", "--taper", "0", "--subdivide", "3", "--resample", "bilinear", "--wrap"],
                 id="cylinder-bilinear-wrap"),
    pytest.param(3, {"type": "cone", "taper": 40, "resample": "bicubic"},
                 ["--type", "cone", "--taper", "40", "--resample", "bicubic"], id="cone-bicubic"),
    pytest.param(3, {"taper": 100}, ["--taper", "100"], id="cylinder-full-taper"),
    pytest.param(4, {"type": "sphere", "resample": "bicubic"}, ["--type", "sphere", "--resample", "bicubic"],
                 id="sphere-rgba"),
    pytest.param(1, {"type": "sphere", "resample": "none", "subdivide": 2},
                 ["--type", "sphere", "--resample", "none", "--subdivide", "2"], id="sphere-gray"),
    pytest.param(2, {"type": "globe", "resample": "bilinear", "wrap": True},
                 ["--type", "globe", "--resample", "bilinear", "--wrap"], id="globe-gray-alpha"),
    pytest.param(3, {"type": "globe", "template": True}, ["--type", "globe", "--template"], id="globe-template"),
    pytest.param(3, {"type": "cylinder", "taper": 60, "template": True, "background": (10, 20, 30)},
                 ["--type", "cylinder", "--taper", "60", "--template", "--background", "10,20,30"],
                 id="cone-template-background"),
]


@pytest.mark.parametrize("planes, arguments, options", SAME_AS_COMMAND)
def test_same_bytes_as_the_command(run_command, tmp_path, planes, arguments, options):
    picture = pattern(37, 53, planes)
    Image.fromarray(picture if planes > 1 else picture[:, :, 0], PIL_MODES[planes]).save(tmp_path / "in.png")
    done = run_command("bake", "in.png", "-o", "out.png", "--quiet", *options)
    assert done.returncode == 0, done.stderr.decode()
    expected = np.asarray(Image.open(tmp_path / "out.png"))
    if expected.ndim == 2:
        expected = expected[:, :, np.newaxis]
    before = picture.copy()
    baked = orbisfold.bake(picture, **arguments)
    assert baked.dtype == np.uint8 and baked.shape == picture.shape
    np.testing.assert_array_equal(baked, expected)
    np.testing.assert_array_equal(picture, before)  # the input is not touched


def test_selection_and_entire_image_as_the_command(run_command, tmp_path):
    picture = pattern(40, 48, 3)
    mask = np.zeros((40, 48), np.uint8)
    mask[5:30, 10:40] = 255
    Image.fromarray(picture, "RGB").save(tmp_path / "in.png")
    Image.fromarray(mask, "L").save(tmp_path / "mask.png")
    for extra, options in [({}, []), ({"entire_image": True}, ["--entire-image"])]:
        done = run_command("bake", "in.png", "-o", "out.png", "--force", "--quiet", "--type", "sphere",
                           "--selection", "mask.png", *options)
        assert done.returncode == 0, done.stderr.decode()
        expected = np.asarray(Image.open(tmp_path / "out.png"))
        np.testing.assert_array_equal(orbisfold.bake(picture, type="sphere", selection=mask, **extra), expected)
        np.testing.assert_array_equal(
            orbisfold.bake(picture, type="sphere", selection=mask.astype(bool), **extra), expected)


def test_two_dimensional_picture_stays_two_dimensional():
    gray = pattern(20, 30, 1)[:, :, 0]
    baked = orbisfold.bake(gray, type="sphere")
    assert baked.shape == gray.shape
    np.testing.assert_array_equal(baked, orbisfold.bake(gray[:, :, np.newaxis], type="sphere")[:, :, 0])


def test_non_contiguous_array_is_baked_as_its_values():
    wide = pattern(30, 80, 3)
    view = wide[:, ::2]
    np.testing.assert_array_equal(orbisfold.bake(view, type="globe"),
                                  orbisfold.bake(np.ascontiguousarray(view), type="globe"))


def test_the_picture_is_left_as_it_was_and_each_result_is_an_array_of_its_own():
    # The bake reads the caller's array in place and hands back the buffer
    # it baked in: the array must stay as it was, and each result must own
    # its bytes for as long as it lives.
    picture = pattern(40, 60, 3)
    before = picture.copy()
    first = orbisfold.bake(picture, type="sphere", resample="bilinear")
    second = orbisfold.bake(picture, type="sphere", resample="bilinear")
    np.testing.assert_array_equal(picture, before)
    assert first.flags.writeable and not np.shares_memory(first, picture) and not np.shares_memory(first, second)
    np.testing.assert_array_equal(first, second)
    expected = first.copy()
    del picture, second
    first[0, 0, 0] ^= 0xFF
    first[0, 0, 0] ^= 0xFF
    np.testing.assert_array_equal(first, expected)


def test_record_and_play(run_command, tmp_path):
    picture = pattern(32, 32, 3)
    first = orbisfold.bake(picture, type="cylinder", taper=30, subdivide=2, resample="bilinear",
                           record=tmp_path / "run.json")
    action = json.loads((tmp_path / "run.json").read_text())
    assert action["format"] == "orbisfold action"
    assert {"key": "tapE", "name": "taperratio", "type": "long", "value": 30} in action["descriptor"]
    np.testing.assert_array_equal(orbisfold.bake(picture, play=tmp_path / "run.json"), first)
    # The command plays what Python recorded.
    Image.fromarray(picture, "RGB").save(tmp_path / "in.png")
    done = run_command("bake", "in.png", "-o", "out.png", "--quiet", "--play", "run.json")
    assert done.returncode == 0, done.stderr.decode()
    np.testing.assert_array_equal(np.asarray(Image.open(tmp_path / "out.png")), first)
    # Names alone play as well.
    (tmp_path / "named.json").write_text(json.dumps({"format": "orbisfold action", "version": 1, "descriptor": [
        {"name": "primtype", "valueName": "cylinder"}, {"name": "taperratio", "value": 30},
        {"name": "subdivide", "value": 2}, {"name": "interpolation image", "valueName": "Linear"}]}))
    np.testing.assert_array_equal(orbisfold.bake(picture, play=tmp_path / "named.json"), first)


BAD_ARGUMENTS = [
    pytest.param(np.zeros((8, 8, 3), np.float64), {}, TypeError, "dtype uint8, not float64", id="float"),
    pytest.param(np.zeros((8, 8, 3), np.uint16), {}, TypeError, "not uint16", id="uint16"),
    pytest.param([[1, 2], [3, 4]], {}, TypeError, "dtype uint8, not int64", id="list"),
    pytest.param("picture.png", {}, TypeError, "must be an array (a NumPy array, a PIL image", id="file-name"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"background": "purpel"}, ValueError,
                 "background: 'purpel' is not a colour: give R,G,B[,A], #RRGGBB, a colour name", id="colour-name"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"background": "#FF00"}, ValueError, "six digits",
                 id="colour-hex"),
    pytest.param(np.zeros((8, 8, 1), np.uint8), {"background": "#FF00FF"}, ValueError, "1 colour plane",
                 id="colour-for-gray"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"taper": 10, "top_ratio": 0.5}, ValueError,
                 "taper or top_ratio, not both", id="taper-and-top-ratio"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"top_ratio": 101}, ValueError, "top_ratio is 101",
                 id="top-ratio-high"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"crop": "4x4+0+0", "auto_crop": True}, ValueError,
                 "crop and auto_crop exclude each other", id="crop-and-auto-crop"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"select": "4x4+0+0", "scale": 2}, ValueError,
                 "select and scale exclude each other", id="select-and-scale"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"fuzz": 10}, ValueError, "give auto_crop=True", id="fuzz-alone"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"crop": "9x4+0+0"}, ValueError, "reaches beyond",
                 id="crop-beyond"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"crop": (4, 4, 0, 0)}, TypeError, "WIDTHxHEIGHT+X+Y",
                 id="crop-tuple"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"world_map": True}, ValueError, "texture of a sphere",
                 id="world-map-of-a-cylinder"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"param": "taperratio"}, ValueError, "'name=value'",
                 id="param-syntax"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"param": "taperratio=150"}, ValueError, "0 to 100, not 150",
                 id="param-range"),
    pytest.param(np.zeros((2, 8, 8, 3), np.uint8), {}, ValueError, "of shape (2, 8, 8, 3)", id="4d"),
    pytest.param(np.zeros((0, 8, 3), np.uint8), {}, ValueError, "8 x 0 pixels", id="empty"),
    pytest.param(np.zeros((8, 8, 65), np.uint8), {}, ValueError, "65 planes", id="planes"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"type": "cube"}, ValueError, "'cube' is not one of", id="type"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"type": "cone"}, ValueError, "needs the taper", id="cone"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"type": 1}, TypeError, "type must be a string", id="type-int"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"resample": "cubic"}, ValueError, "none, bilinear, bicubic",
                 id="resample"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"taper": 101}, ValueError, "taper is 101", id="taper-high"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"taper": -1}, ValueError, "taper is -1", id="taper-low"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"taper": 1.5}, TypeError, "taper must be an integer",
                 id="taper-float"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"subdivide": 0}, ValueError, "subdivide is 0", id="subdivide"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"subdivide": 25}, ValueError, "1 to 24", id="subdivide-high"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"wrap": "yes"}, TypeError, "wrap must be True or False",
                 id="wrap"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"selection": np.ones((8, 9), np.uint8)}, ValueError,
                 "needs (8, 8)", id="selection-shape"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"selection": np.ones((8, 8), np.float32)}, TypeError,
                 "uint8 or bool", id="selection-dtype"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"selection": np.zeros((8, 8), np.uint8)}, ValueError,
                 "selects no pixel", id="selection-empty"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"background": (1, 2)}, ValueError, "3 colour planes",
                 id="background-count"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"background": (1, 2, 300)}, ValueError, "it must be 0 to 255",
                 id="background-range"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"mode": "cmyk"}, ValueError, "needs 4 planes", id="mode"),
    pytest.param(np.zeros((8, 8, 3), np.uint8), {"play": "/nonexistent/run.json"}, ValueError, "run.json",
                 id="play-missing"),
]


# Every option of `orbisfold bake` that applies to an array, under its own
# name, against the command with the same options on the same picture: a
# cup with a plain margin round it, so that auto_crop has something to do.
EVERY_OPTION = [
    pytest.param({"type": "cone", "top_ratio": 1.6, "auto_crop": True, "background": "#FF00FF"},
                 ["--type", "cone", "--top-ratio", "1.6", "--auto-crop", "--background", "#FF00FF"],
                 id="wider-top-auto-crop-hex-background"),
    pytest.param({"type": "cone", "top_ratio": 0.5, "resample": "bicubic", "template": True, "background": "purple"},
                 ["--type", "cone", "--top-ratio", "0.5", "--resample", "bicubic", "--template", "--background",
                  "purple"], id="narrower-top-template-named-background"),
    pytest.param({"auto_crop": True, "fuzz": "5%", "scale": 1.571, "resample": "bicubic"},
                 ["--auto-crop", "--fuzz", "5%", "--scale", "1.571", "--resample", "bicubic"], id="fuzz-scale"),
    pytest.param({"crop": "300x400+30+20", "size": "200x150"}, ["--crop", "300x400+30+20", "--size", "200x150"],
                 id="crop-size"),
    pytest.param({"select": "120x100+60+80", "type": "sphere"}, ["--select", "120x100+60+80", "--type", "sphere"],
                 id="select"),
    pytest.param({"type": "sphere", "world_map": True, "background": "10,20,30"},
                 ["--type", "sphere", "--world-map", "--background", "10,20,30"], id="world-map"),
    pytest.param({"param": ["primtype=sphere", "interpolation image=Cubic"]},
                 ["--param", "primtype=sphere", "--param", "interpolation image=Cubic"], id="named-parameters"),
]


@pytest.fixture
def cup_with_margin(tmp_path):
    cup = Image.open(SAMPLES / "cup.png").convert("RGB")
    framed = Image.new("RGB", (cup.width + 60, cup.height + 40), (200, 200, 200))
    framed.paste(cup, (30, 20))
    framed.save(tmp_path / "cup_framed.png")
    return tmp_path / "cup_framed.png"


@pytest.mark.parametrize("arguments, options", EVERY_OPTION)
def test_every_option_as_the_command(run_command, cup_with_margin, arguments, options):
    done = run_command("bake", cup_with_margin.name, "-o", "out.png", "--quiet", *options)
    assert done.returncode == 0, done.stderr.decode()
    expected = np.asarray(Image.open(cup_with_margin.parent / "out.png"))
    # The picture as people open it: a NumPy array of a PIL image, and the
    # PIL image itself.
    np.testing.assert_array_equal(orbisfold.bake(np.asarray(Image.open(cup_with_margin)), **arguments), expected)
    np.testing.assert_array_equal(orbisfold.bake(Image.open(cup_with_margin), **arguments), expected)


def test_the_namespace_is_the_api():
    assert dir(orbisfold) == sorted(orbisfold.__all__)
    for name in ("json", "os", "operator", "np"):
        assert name not in dir(orbisfold)


@pytest.mark.parametrize("image, arguments, error, text", BAD_ARGUMENTS)
def test_wrong_arguments_raise_clear_errors(image, arguments, error, text):
    with pytest.raises(error) as raised:
        orbisfold.bake(image, **arguments)
    assert text in str(raised.value)


def test_failure_carries_the_module_result_code():
    picture = pattern(64, 64, 3)
    with pytest.raises(orbisfold.BakeError) as raised:
        orbisfold.bake(picture, type="sphere", cancel=lambda: True)
    assert raised.value.code == -128
    assert raised.value.result == "userCanceledErr (-128)"
    assert "userCanceledErr" in str(raised.value)


def big_picture():
    return np.random.default_rng(7).integers(0, 256, (3000, 3000, 3), dtype=np.uint8)


def test_keyboard_interrupt_cancels_the_bake_and_leaves_nothing_half_done():
    picture = big_picture()
    before = picture.copy()
    polls_after_interrupt = []
    interrupted = []

    def cancel():
        # Polled while the bake runs: Ctrl-C comes at the first poll (the
        # bake is under way then, however fast the machine), and the polls
        # after it are counted.
        if interrupted:
            polls_after_interrupt.append(1)
        else:
            interrupted.append(1)
            _thread.interrupt_main()
        return False

    with pytest.raises(KeyboardInterrupt):
        orbisfold.bake(picture, type="sphere", resample="bicubic", record="/nonexistent/never.json",
                       cancel=cancel)
    # The interrupt ended the bake at its next look (every 20 ms), before
    # the caller's function was asked again: a bake that went on would have
    # asked it every 20 ms to its end.
    assert len(polls_after_interrupt) <= 1
    np.testing.assert_array_equal(picture, before)
    # The module is left in order: the next bake gives what a first one gives.
    small = pattern(30, 40, 3)
    expected = orbisfold.bake(small, type="globe", resample="bilinear")
    np.testing.assert_array_equal(orbisfold.bake(small, type="globe", resample="bilinear"), expected)


def test_other_threads_run_while_a_bake_runs():
    picture = big_picture()
    ticks = 0
    stop = threading.Event()

    def count():
        nonlocal ticks
        while not stop.is_set():
            ticks += 1

    counter = threading.Thread(target=count)
    counter.start()
    try:
        time.sleep(0.01)
        at_start = ticks
        started = time.monotonic()
        orbisfold.bake(picture, type="sphere", resample="bicubic")
        elapsed = time.monotonic() - started
        during = ticks - at_start
    finally:
        stop.set()
        counter.join()
    assert elapsed > 0.05
    # With the GIL held the counter could not move at all during the bake.
    assert during > 10000, f"{during} ticks in {elapsed:.3f} s"


def test_info_tells_what_the_module_declares():
    declared = orbisfold.info()
    assert declared["name"] == "Orbisfold..."
    assert declared["category"] == "Map"
    names = [parameter["name"] for parameter in declared["event"]["parameters"]]
    assert "taperratio" in names and "primtype" in names
    primtype = declared["event"]["parameters"][names.index("primtype")]
    assert [e["name"] for e in primtype["enumerators"]] == [t for t in orbisfold.TYPES if t != "cone"]
    assert orbisfold.module_path().endswith("orbisfold.so")


def test_docstrings_and_type_hints_are_present():
    assert "uint8" in orbisfold.bake.__doc__ and "KeyboardInterrupt" in orbisfold.bake.__doc__
    assert orbisfold.info.__doc__
    import importlib.resources
    files = importlib.resources.files("orbisfold")
    assert (files / "__init__.pyi").is_file() and (files / "py.typed").is_file()
