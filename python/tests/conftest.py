import os
import shutil
import subprocess
from pathlib import Path

import numpy as np
import pytest


@pytest.fixture(scope="session")
def command():
    """The orbisfold command built beside the module (ORBISFOLD_CLI), or on PATH."""
    path = os.environ.get("ORBISFOLD_CLI") or shutil.which("orbisfold")
    if not path:
        pytest.skip("the orbisfold command is not available")
    return path


@pytest.fixture
def run_command(command, tmp_path):
    def run(*arguments, stdin=None):
        return subprocess.run([command, *map(str, arguments)], cwd=tmp_path, input=stdin,
                              capture_output=True)
    return run


SAMPLES = Path(__file__).resolve().parents[2] / "samples"


def pattern(height, width, planes):
    """A picture whose every byte tells where it came from, so a wrong column
    or plane shows in the result."""
    y, x, p = np.mgrid[0:height, 0:width, 0:planes]
    return ((x * 7 + y * 13 + p * 61) % 256).astype(np.uint8)
