#!/usr/bin/python3
"""GIMP runs the Orbisfold plug-in: batch runs give the bytes of
`orbisfold bake --host gimp` on the same picture and selection, the
procedure is listed under Filters/Map, a cancelled dialog leaves the picture
as it was, and the settings an OK saves are the next run's.

    gimp_bridge_test.py CMAKE BUILD_FOLDER ORBISFOLD_COMMAND

GIMP runs the plug-in as `cmake --install` puts it under a prefix, after
the prefix has been moved, linked into a private GIMP profile folder as a
user installs a plug-in. GIMP's batch mode exits 0 whatever happens, so
every check reads the files and the log. The runs get a private
GIMP2_DIRECTORY and HOME.
"""
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

CMAKE, BUILD, COMMAND = sys.argv[1], sys.argv[2], sys.argv[3]
WORK = tempfile.mkdtemp(prefix="orbisfold-gimp-")
PLUG_IN_FOLDER = os.path.join(WORK, "moved", "lib", "gimp", "2.0", "plug-ins", "orbisfold")
HOME = os.path.join(WORK, "home")
FAILURES = []

# The seven parameters in the procedure's order and the same as options.
PARAMETERS = "1 3 40 0 0 2 1"  # sphere, 3 segments, taper 40, no template, selection, bicubic, wrap
OPTIONS = ["--type", "sphere", "--subdivide", "3", "--taper", "40", "--no-template",
           "--selection-only", "--resample", "bicubic", "--wrap"]


def check(condition, message):
    if not condition:
        FAILURES.append(message)
        print("FAILED: " + message)


def path(name):
    return os.path.join(WORK, name)


PROFILE = path("gimp-profile")


def gimp_environment():
    """A user with a home of their own and no other settings place, so the
    module's settings go where a Linux user's do: ~/.config/orbisfold."""
    environment = dict(os.environ, HOME=HOME, GIMP2_DIRECTORY=PROFILE)
    for name in ("USERPROFILE", "XDG_CONFIG_HOME"):
        environment.pop(name, None)
    return environment


def run_gimp(script, display=False):
    environment = gimp_environment()
    command = ["timeout", "180", "gimp", "-i", "-d", "-f",
               "--batch-interpreter=plug-in-script-fu-eval", "-b", "-"]
    if display:
        command = ["xvfb-run", "-a"] + command
    return subprocess.run(command, input=script + "\n(gimp-quit 0)\n", text=True, env=environment,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=240)


def gimp(script, name, display=False):
    """Runs one GIMP batch; returns its log. The first run lets GIMP make
    its profile folder, into which the plug-in is then linked, as a user
    installs one."""
    if not os.path.isdir(PROFILE):
        run_gimp("")
        os.makedirs(os.path.join(PROFILE, "plug-ins"), exist_ok=True)
        os.symlink(PLUG_IN_FOLDER, os.path.join(PROFILE, "plug-ins", "orbisfold"))
    run = run_gimp(script, display)
    with open(path(name + ".log"), "w") as log:
        log.write(run.stdout)
    check(run.returncode == 0, f"{name}: GIMP ended with {run.returncode}:\n{run.stdout}")
    failed = [line for line in run.stdout.splitlines() if line.startswith(("Error:", "ts> Error:"))]
    check(not failed, f"{name}: the batch failed:\n{run.stdout}")
    return run.stdout


def pixels(name):
    picture = Image.open(path(name))
    return picture.mode, picture.size, picture.tobytes()


def make_pictures():
    kinds = {"RGB": 3, "RGBA": 4, "L": 1, "LA": 2}
    for mode, planes in kinds.items():
        width, height = 96, 64
        data = bytearray()
        for y in range(height):
            for x in range(width):
                values = [(x * 5 + 17 * y) % 256, (y * 7) % 256, (x * y) % 256]
                if planes <= 2:
                    values = values[:1]
                if planes in (2, 4):
                    values.append(255 if x % 7 else 128)
                data += bytes(values)
        Image.frombytes(mode, (width, height), bytes(data)).save(path(f"in_{mode}.png"))


def load(name):
    return f'(car (gimp-file-load RUN-NONINTERACTIVE "{path(name)}" "{name}"))'


def save(drawable, name):
    return f'(file-png-save2 RUN-NONINTERACTIVE image {drawable} "{path(name)}" "{name}" 0 9 0 0 0 0 0 0 0)'


def batch_runs_match_the_command():
    # Every kind of drawable, with an anti-aliased selection (partly
    # selected pixels at its edge) and without one; GIMP saves the selection
    # it used, so the command gets the very same mask.
    script = ""
    cases = []
    for mode in ("RGB", "RGBA", "L", "LA"):
        for selected in (True, False):
            case = f"{mode}_{'selection' if selected else 'whole'}"
            cases.append((case, mode, selected))
            select = ""
            if selected:
                select = (f'(gimp-context-set-antialias TRUE)'
                          f'(gimp-image-select-ellipse image CHANNEL-OP-REPLACE 10 8 60 40)'
                          f'(let ((mask (car (gimp-selection-save image)))) {save("mask", "mask_" + case + ".png")})')
            script += (f'(let* ((image {load("in_" + mode + ".png")})'
                       f'       (drawable (car (gimp-image-get-active-layer image))))'
                       f'  {select}'
                       f'  (plug-in-orbisfold RUN-NONINTERACTIVE image drawable {PARAMETERS})'
                       f'  {save("drawable", "gimp_" + case + ".png")})\n')
    script += (f'(let ((port (open-output-file "{path("query.txt")}")))'
               f'  (write (gimp-plugins-query "orbisfold") port) (close-output-port port))\n')
    gimp(script, "batch")
    for case, mode, selected in cases:
        arguments = [COMMAND, "bake", path("in_" + mode + ".png"), "-o", path("cli_" + case + ".png"),
                     "--host", "gimp", "--force", "-q"] + OPTIONS
        if selected:
            arguments += ["--selection", path("mask_" + case + ".png")]
        baked = subprocess.run(arguments, capture_output=True, text=True)
        check(baked.returncode == 0, f"{case}: orbisfold bake failed: {baked.stderr}")
        if not os.path.exists(path("gimp_" + case + ".png")):
            check(False, f"{case}: GIMP wrote no picture")
            continue
        gimp_mode, size, gimp_bytes = pixels("gimp_" + case + ".png")
        cli_mode, _, cli_bytes = pixels("cli_" + case + ".png")
        check(gimp_mode == mode, f"{case}: GIMP's result is {gimp_mode}")
        check(gimp_bytes == cli_bytes, f"{case}: GIMP's bake differs from the command's")
        check(gimp_bytes != pixels("in_" + mode + ".png")[2], f"{case}: nothing was baked")
    with open(path("query.txt")) as query:
        listed = query.read()
    check('"<Image>/Filters/Map/Orbisfold..."' in listed and '"plug-in-orbisfold"' in listed,
          "the procedure is not listed under Filters/Map: " + listed)


SETTINGS = os.path.join(HOME, ".config", "orbisfold", "Application Data", "@Vantro!", "Orbisfold", "Params.sav")


def interactive(name, dialog_script, picture):
    with open(path(name + ".dialog"), "w") as script:
        script.write(dialog_script)
    os.environ["ORBISFOLD_GIMP_DIALOG_SCRIPT"] = path(name + ".dialog")
    try:
        return gimp(f'(let* ((image {load(picture)}) (drawable (car (gimp-image-get-active-layer image))))'
                    f'  (catch #f (plug-in-orbisfold RUN-INTERACTIVE image drawable 0 1 0 0 0 0 0))'
                    f'  {save("drawable", name + ".png")})', name, display=True)
    finally:
        del os.environ["ORBISFOLD_GIMP_DIALOG_SCRIPT"]


def settings_carry_over_between_runs():
    # First GIMP, on a fresh profile: the dialog opens on the command's
    # defaults (a straight cylinder of one segment, not the module's cone);
    # the user sets sphere, 5 segments and taper 30, and says OK.
    check(not os.path.exists(SETTINGS), "the profile is not fresh")
    log = interactive("first", "expect checked 7\nexpect text 12 0\nexpect text 3 1\nexpect checked 19\n"
                               "click 8\ntype 3 5\ntype 12 30\nkey ENTER\n", "in_RGB.png")
    check("dialog script" not in log, "the first dialog did not open on a straight cylinder:\n" + log)
    check(os.path.exists(SETTINGS), "OK saved no settings file at " + SETTINGS)
    saved = open(SETTINGS, "rb").read() if os.path.exists(SETTINGS) else b""
    expected = subprocess.run([COMMAND, "bake", path("in_RGB.png"), "-o", path("first_cli.png"),
                               "--host", "gimp", "--type", "sphere", "--subdivide", "5",
                               "--taper", "30", "--force", "-q"], capture_output=True, text=True)
    check(expected.returncode == 0, "orbisfold bake failed: " + expected.stderr)
    if os.path.exists(path("first.png")):
        check(pixels("first.png")[2] == pixels("first_cli.png")[2],
              "the dialog's bake differs from the command's with the same parameters")
    # Second GIMP, a new process: the dialog opens with what the first run
    # saved; Escape cancels, which leaves the picture and the file alone.
    log = interactive("second", "expect text 3 5\nexpect text 12 30\nexpect checked 8\n"
                                "expect unchecked 7\nkey ESCAPE\n", "in_RGB.png")
    check("dialog script" not in log, "the second dialog did not show the saved settings:\n" + log)
    if os.path.exists(path("second.png")):
        check(pixels("second.png")[2] == pixels("in_RGB.png")[2], "a cancelled dialog changed the picture")
    check(os.path.exists(SETTINGS) and open(SETTINGS, "rb").read() == saved, "Cancel rewrote the settings file")


def dialog_window_takes_clicks():
    # No script: the dialog shows in a real window, and a user's clicks
    # reach the items under them. Positions are those of the dialog's
    # template at the stand-in's fixed dialog units (window coordinates):
    # the Cylinder radio button, then OK.
    user = (
        'win=$(timeout 90 xdotool search --sync --onlyvisible --name "^Orbisfold$" | head -1)\n'
        'xdotool mousemove --window "$win" 383 54 click 1\n'
        'sleep 0.5\n'
        'xdotool mousemove --window "$win" 464 432 click 1\n')
    with open(path("user.sh"), "w") as script:
        script.write(user)
    environment = gimp_environment()
    batch = (f'(let* ((image {load("in_RGB.png")}) (drawable (car (gimp-image-get-active-layer image))))'
             f'  (catch #f (plug-in-orbisfold RUN-INTERACTIVE image drawable 0 1 0 0 0 0 0))'
             f'  {save("drawable", "window.png")})')
    shell = ('gimp -i -d -f --batch-interpreter=plug-in-script-fu-eval -b "$1" -b "(gimp-quit 0)" '
             '> "$2" 2>&1 & sh "$3"; wait')
    run = subprocess.run(["timeout", "180", "xvfb-run", "-a", "-s", "-screen 0 1024x768x24",
                          "sh", "-c", shell, "sh", batch, path("window.log"), path("user.sh")],
                         env=environment, capture_output=True, text=True, timeout=240)
    check(run.returncode == 0, f"the windowed dialog run failed: {run.stderr}")
    with open(path("window.log")) as log:
        themes = [line for line in log if "theme engine" in line]
    check(not themes, f"the dialog's window warns about GIMP's theme ({len(themes)} lines): {themes[:1]}")
    expected = subprocess.run([COMMAND, "bake", path("in_RGB.png"), "-o", path("window_cli.png"),
                               "--host", "gimp", "--type", "cylinder", "--subdivide", "5",
                               "--taper", "30", "--force", "-q"], capture_output=True, text=True)
    check(expected.returncode == 0, "orbisfold bake failed: " + expected.stderr)
    check(os.path.exists(path("window.png")) and pixels("window.png")[2] == pixels("window_cli.png")[2],
          "the clicks in the dialog's window did not bake a cylinder with the saved settings")


def install():
    run = subprocess.run([CMAKE, "--install", BUILD, "--prefix", path("prefix")],
                         capture_output=True, text=True)
    if run.returncode != 0:
        print("cmake --install failed:", run.stdout, run.stderr)
        return False
    os.rename(path("prefix"), path("moved"))
    if not os.access(os.path.join(PLUG_IN_FOLDER, "orbisfold"), os.X_OK):
        print("the installed tree holds no plug-in at", PLUG_IN_FOLDER)
        return False
    return True


def main():
    if not shutil.which("gimp"):
        print("gimp is not installed (scripts/install_missing.sh installs it)")
        return 1
    if not install():
        return 1
    os.makedirs(HOME)
    make_pictures()
    batch_runs_match_the_command()
    settings_carry_over_between_runs()
    dialog_window_takes_clicks()
    if FAILURES:
        print(f"{len(FAILURES)} checks failed; files in {WORK}")
        return 1
    shutil.rmtree(WORK)
    print("all GIMP checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
