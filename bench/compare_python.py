#!/usr/bin/python3
"""orbisfold.bake() against the command's bake step on the same picture: a
4096 x 4096 RGB sphere (checkerboard and noise), bilinear. Neither side
reads or writes a file in what is timed: for the command, the bake figure
of its --timings line (the run through the host and the module, between
decoding and encoding); for Python, the call of orbisfold.bake() on an
array already in memory. The two are run in turn (paired runs) and the
medians and their ratio printed. The results must be the same bytes.

    /usr/bin/python3 bench/compare_python.py [BUILD_DIR] [RUNS]     (default: build, 9)
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
from PIL import Image

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.join(root, sys.argv[1] if len(sys.argv) > 1 else "build")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9
sys.path.insert(0, os.path.join(build, "python"))
import orbisfold  # noqa: E402

side = 4096
rng = np.random.default_rng(5)
y, x = np.mgrid[0:side, 0:side]
checker = np.where(((x // 64) + (y // 64)) % 2 == 1, 230.0, 25.0)
picture = np.clip(checker[:, :, None] + rng.normal(0, 10, (side, side, 3)), 0, 255).astype(np.uint8)

with tempfile.TemporaryDirectory() as work:
    source = os.path.join(work, "sphere.png")
    Image.fromarray(picture, "RGB").save(source, compress_level=1)
    command = [os.path.join(build, "orbisfold"), "bake", source, "-o", os.path.join(work, "out.png"),
               "--type", "sphere", "--resample", "bilinear", "--force", "-q", "--timings"]
    ours, theirs = [], []
    result = None
    for _ in range(runs):
        done = subprocess.run(command, capture_output=True, text=True, check=True)
        theirs.append(float(re.search(r"bake=([0-9.]+)", done.stderr).group(1)))
        start = time.perf_counter()
        result = orbisfold.bake(picture, type="sphere", resample="bilinear")
        ours.append(time.perf_counter() - start)
    written = np.asarray(Image.open(os.path.join(work, "out.png")))
    same = np.array_equal(written, result)

python_s, command_s = statistics.median(ours), statistics.median(theirs)
print(f"processors (nproc): {os.cpu_count()}")
print(f"{side} x {side} RGB sphere, bilinear, medians of {runs} paired runs")
print(f"  orbisfold.bake():        {python_s:.3f} s")
print(f"  the command's bake step: {command_s:.3f} s")
print(f"  Python / command: {python_s / command_s:.2f} (target: at most 1.2); same bytes: {same}")
sys.exit(0 if same else 1)
