"""orbisfold.bake_photo and orbisfold.bake_around on the photo-like samples:
the texture and the fit the command makes of them, and the refusals."""
import os

import numpy as np
import pytest
from PIL import Image

import orbisfold

SAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "samples", "photos")


def photo(name):
    return np.asarray(Image.open(os.path.join(SAMPLES, name)).convert("RGB"))


def test_bake_photo_fits_the_view_and_leaves_the_unseen_sides_transparent():
    texture, fit = orbisfold.bake_photo(photo("cup.jpg"), type="cone", lens=25, resample="bicubic")
    assert abs(fit["distance"] - 6) < 0.3 and abs(fit["elevation"] - 8) < 0.6 and abs(fit["taper"] - 40) <= 2
    middle = texture.shape[0] // 2
    assert texture.shape[2] == 4
    # Opaque in front: the bake stores bicubic sums truncated, so a plane of
    # 255 comes back as 254 at some pixels.
    assert texture[middle, 0, 3] < 128 and texture[middle, texture.shape[1] // 2, 3] >= 254


def test_bake_photo_gives_the_command_texture_and_the_fit(run_command, tmp_path):
    texture, fit = orbisfold.bake_photo(photo("cup.jpg"), type="cone", lens=25, resample="bicubic")
    done = run_command("bake", os.path.join(SAMPLES, "cup.jpg"), "-o", tmp_path / "cup.png", "--photo",
                       "--type", "cone", "--focal-length", "25", "--resample", "bicubic", "-q")
    assert done.returncode == 0, done.stderr
    # The command decodes the JPEG itself; the texture's geometry and the fit are the same.
    command = np.asarray(Image.open(tmp_path / "cup.png"))
    assert texture.shape == command.shape and texture.shape[2] == 4
    assert abs(fit["distance"] - 6) < 0.3 and abs(fit["elevation"] - 8) < 0.6
    assert fit["taper"] == 40 or abs(fit["taper"] - 40) <= 2
    assert (texture[:, :, 3] == command[:, :, 3]).mean() > 0.99
    assert np.abs(texture[:, :, :3].astype(int) - command[:, :, :3]).mean() < 2


def test_bake_around_finds_the_turns():
    texture, turns = orbisfold.bake_around([photo("turn_120.jpg"), photo("turn_0.jpg"), photo("turn_240.jpg")],
                                           lens=25)
    assert turns[0] == 0 and abs(turns[1] - 240) < 1.5 and abs(turns[2] - 120) < 1.5
    assert texture.shape[2] == 4 and (texture[:, :, 3] == 255).all()


@pytest.mark.parametrize("call, message", [
    (lambda: orbisfold.bake_photo(np.full((300, 400, 3), 128, np.uint8)), "no object found"),
    (lambda: orbisfold.bake_photo(photo("can.jpg"), type="globe"), "type"),
    (lambda: orbisfold.bake_photo(photo("can.jpg"), lens=0), "lens"),
    (lambda: orbisfold.bake_around([photo("turn_0.jpg"), photo("turn_180.jpg")], lens=25), "do not overlap"),
    (lambda: orbisfold.bake_around([photo("turn_0.jpg")]), "2 to 8 photos"),
])
def test_refusals_say_what_to_try(call, message):
    with pytest.raises(ValueError, match=message):
        call()
