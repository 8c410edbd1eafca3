"""The command keeps a picture's metadata: a JPEG with EXIF, XMP and an ICC
profile keeps them through a bake to JPEG, PNG and TIFF where the picture
library writes them for that format; --quality sets the JPEG quality."""
import io
import re
import shutil
import struct
import subprocess

import numpy as np
import pytest
from PIL import Image


def icc_profile():
    """A small ICC display profile: a valid header with an empty tag table."""
    body = bytearray(132)
    struct.pack_into(">I", body, 0, len(body))
    body[4:8] = b"none"
    struct.pack_into(">I", body, 8, 0x02100000)
    body[12:16], body[16:20], body[20:24], body[36:40] = b"mntr", b"RGB ", b"XYZ ", b"acsp"
    struct.pack_into(">iii", body, 68, 63190, 65536, 54061)  # the D50 illuminant
    return bytes(body)


XMP = ('<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>'
       '<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
       '<rdf:Description rdf:about="" xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/">'
       '<photoshop:Credit>Orbisfold Studio</photoshop:Credit>'
       '<photoshop:Headline>Label of a can</photoshop:Headline>'
       '</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="w"?>').encode()


@pytest.fixture
def tagged_jpeg(tmp_path):
    y, x = np.mgrid[0:48, 0:64]
    picture = np.dstack([(x * 4) % 256, (y * 5) % 256, ((x + y) * 3) % 256]).astype(np.uint8)
    exif = Image.Exif()
    exif[0x010F] = "OrbisCam"           # Make
    exif[0x8298] = "Copyright Someone"  # Copyright
    out = io.BytesIO()
    Image.fromarray(picture, "RGB").save(out, "JPEG", quality=95, exif=exif.tobytes(),
                                         icc_profile=icc_profile(), dpi=(300, 300))
    data = out.getvalue()
    # The XMP packet goes in an APP1 segment of its own, after the start marker.
    payload = b"http://ns.adobe.com/xap/1.0/\x00" + XMP
    segment = b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload
    path = tmp_path / "tagged.jpg"
    path.write_bytes(data[:2] + segment + data[2:])
    return path


def described(path):
    """What the picture library reads from a file, as iinfo -v prints it."""
    iinfo = shutil.which("iinfo")
    if not iinfo:
        pytest.skip("iinfo (openimageio-tools) is not installed")
    return subprocess.run([iinfo, "-v", str(path)], capture_output=True, text=True, check=True).stdout


# Which kinds of metadata each output keeps. TIFF keeps the XMP fields only
# where the library's TIFF writer writes them, which this release does not.
OUTPUTS = [
    pytest.param("jpg", True, id="jpeg"),
    pytest.param("png", True, id="png"),
    pytest.param("tif", False, id="tiff"),
]


@pytest.mark.parametrize("extension, keeps_xmp", OUTPUTS)
def test_exif_xmp_icc_and_resolution_are_kept(run_command, tagged_jpeg, tmp_path, extension, keeps_xmp):
    source = described(tagged_jpeg)
    assert 'Make: "OrbisCam"' in source and 'IPTC:Headline: "Label of a can"' in source
    done = run_command("bake", tagged_jpeg.name, "-o", f"out.{extension}", "--type", "sphere", "--quiet")
    assert done.returncode == 0, done.stderr.decode()
    result = described(tmp_path / f"out.{extension}")
    assert 'Make: "OrbisCam"' in result
    assert 'Copyright: "Copyright Someone"' in result
    if keeps_xmp:
        assert 'IPTC:Headline: "Label of a can"' in result
        assert 'IPTC:Provider: "Orbisfold Studio"' in result
    resolution = re.search(r"XResolution: ([0-9.]+)", result)
    assert resolution and abs(float(resolution.group(1)) - 300) < 0.01
    # The profile's bytes, exactly.
    assert Image.open(tmp_path / f"out.{extension}").info.get("icc_profile") == icc_profile()


def test_metadata_survives_standard_streams(run_command, tagged_jpeg, tmp_path):
    done = run_command("bake", "-", "-o", "-", "--format", "png", stdin=tagged_jpeg.read_bytes())
    assert done.returncode == 0, done.stderr.decode()
    (tmp_path / "piped.png").write_bytes(done.stdout)
    result = described(tmp_path / "piped.png")
    assert 'Make: "OrbisCam"' in result and 'IPTC:Headline: "Label of a can"' in result
    assert Image.open(tmp_path / "piped.png").info.get("icc_profile") == icc_profile()


def test_quality_sets_the_jpeg_quality(run_command, tagged_jpeg, tmp_path):
    sizes = {}
    for quality in (10, 90):
        done = run_command("bake", tagged_jpeg.name, "-o", f"q{quality}.jpg", "--quality", quality, "--quiet")
        assert done.returncode == 0, done.stderr.decode()
        sizes[quality] = (tmp_path / f"q{quality}.jpg").stat().st_size
        assert Image.open(tmp_path / f"q{quality}.jpg").size == (64, 48)
    assert sizes[10] < sizes[90]
    refused = run_command("bake", tagged_jpeg.name, "-o", "q.jpg", "--quality", "101")
    assert refused.returncode == 2
