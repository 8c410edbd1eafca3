"""The README's Python example runs as it stands."""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]


def test_readme_example_runs(tmp_path):
    text = (ROOT / "README.md").read_text()
    examples = re.findall(r"```python\n(.*?)```", text, re.S)
    assert examples, "the README has no Python example"
    (tmp_path / "samples").mkdir()
    for sample in ("cup.png", "ball.png"):
        shutil.copy(ROOT / "samples" / sample, tmp_path / "samples" / sample)
    for example in examples:
        done = subprocess.run([sys.executable, "-c", example], cwd=tmp_path, capture_output=True,
                              env=dict(os.environ))
        assert done.returncode == 0, done.stderr.decode()
    assert (tmp_path / "cup_label.png").stat().st_size > 0
