#!/usr/bin/env bash
# Ctrl-C of the Windows command under wine, as a user presses it in a
# terminal: SIGINT to the whole process group, which wine turns into the
# console's CTRL_C_EVENT in each process (the command and the children of
# a bake of several pictures). A cancelled bake exits with 130 and leaves
# neither its output nor a temporary file; a second Ctrl-C gives up at
# once. The bakes run on two processors (--threads 2), so an 8000 x 8000
# sphere takes seconds on any machine.
#
# Usage: cancel_under_wine.sh SCRATCH-FOLDER orbisfold.exe EMULATOR...
set -u
scratch=$1
exe=$2
shift 2
emulator=("$@")

rm -rf "$scratch"
mkdir -p "$scratch/many"
cd "$scratch" || exit 1

# Three copies of an 8000 x 8000 picture of vertical stripes of colour.
python3 - <<'PYTHON'
import struct, zlib
width, height = 8000, 8000
row = bytearray()
for x in range(width):
    row += bytes(((x * 255) // width, (x // 50 % 2) * 200, 255 - (x * 255) // width))
packer = zlib.compressobj(1)
data = bytearray()
for y in range(height):
    data += packer.compress(b"\0" + bytes(row))
data += packer.flush()
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", bytes(data)) + chunk(b"IEND", b"")
for name in ("big.png", "big2.png", "big3.png"):
    open(name, "wb").write(png)
PYTHON

failed_cases=" "
fail() {
  echo "FAILED: $*"
  case "$failed_cases" in *" ${1%%:*} "*) ;; *) failed_cases="$failed_cases${1%%:*} " ;; esac
}

# Runs the command in a process group of its own, sends SIGINT to the
# group after each of the given pauses, and checks the exit code.
cancel_case() {
  local name=$1 pauses=$2
  shift 2
  set -m
  "${emulator[@]}" "$exe" "$@" --threads 2 --resample bicubic --type sphere -q 2>"$name.err" &
  local job=$!
  set +m
  for pause in $pauses; do
    sleep "$pause"
    kill -INT -- "-$job" 2>/dev/null
  done
  wait "$job"
  local code=$?
  if [ "$code" != 130 ]; then fail "$name: exit code $code, not 130: $(cat "$name.err")"; fi
  # A first Ctrl-C lets the bake say so; a second one ends it at once.
  if [ "$(echo $pauses | wc -w)" = 1 ] && ! grep -q "cancelled by Ctrl-C" "$name.err"; then
    fail "$name: no cancel message: $(cat "$name.err")"
  fi
  echo "$name: exit code $code"
}

cancel_case one "2" bake big.png -o one.png
[ -e one.png ] && fail "one: the output was written"

cancel_case three "3" bake big.png big2.png big3.png -o many -j 3
[ -n "$(ls -A many)" ] && fail "three: files were left in the folder: $(ls -A many)"

cancel_case twice "2 0.3" bake big.png -o twice.png
[ -e twice.png ] && fail "twice: the output was written"

leftovers=$(ls -A . many | grep '^\.orbisfold-')
[ -n "$leftovers" ] && fail "leftovers: temporary files were left: $leftovers"

failures=$(echo $failed_cases | wc -w)
echo "$((4 - failures)) passed, $failures failed"
[ "$failures" = 0 ]
