#!/usr/bin/env bash
# Runs one sample program on its own virtual X server and drives it like a player:
#
#   run_sample.sh PROGRAM [--audio] [--input-script] STEP...
#
# PROGRAM is the built program (it runs in its own folder, next to its pictures). With
# --audio it records its sound output (the host option --audio) for the loud and quiet
# steps; with --input-script it follows a script of joystick and MIDI keyboard input
# (VORN_INPUT_SCRIPT, see platform/host/input_script.h) that the input steps write. The
# steps run in order; the first that fails ends the test with status 1. Frame regions
# are WxH+X+Y in the program's 640x480 frame.
#
#   caption:TEXT          the window's caption (UTF-8 on the X side) is TEXT
#   not-blank             the window shows more than one flat colour
#   animates              the picture changes
#   shot:NAME             take a screenshot called NAME
#   key:KEY[:TIMES]       press and release KEY (an X key name) TIMES times
#   hold:KEY:SECONDS      hold KEY down for SECONDS
#   sleep:SECONDS         wait
#   differ:A:B:REGION:F   at least the fraction F of REGION's pixels differ between A and B
#   still:NAME:REGION     wait until REGION stands still (two screenshots half a second
#                         apart agree in it); the last screenshot is NAME
#   second-start          a second copy ends by itself (status 0) and the first runs on
#   quits-on:KEY          KEY ends the program with status 0 within a few seconds
#   blur                  the focus leaves the program's window (to the root window)
#   focus                 the focus comes back to the program's window
#   changes:A:B:REGION:F  take screenshots called B until at least the fraction F of
#                         REGION's pixels differ from A (a slow program gets time)
#   input:LINE            append LINE to the input script
#   mark:NAME             note how far the recording has come
#   loud:A:B:LEVEL        the recording between marks A and B has a root mean square of
#   quiet:A:B:LEVEL       at least (loud) or at most (quiet) LEVEL (of 32767)
#
# Ends with status 77 (skipped) when Xvfb, xdotool or ImageMagick (or, for --audio,
# python3) is missing; a program that is not built fails the test.
set -u

readonly SKIP=77
readonly STEP_TIMEOUT=10   # seconds a program may take to start or to end
readonly STILL_TIMEOUT=30  # seconds a region may take to come to rest

program=${1:?usage: run_sample.sh PROGRAM [--audio] [--input-script] STEP...}
shift
record_audio=false
input_script=false
while [[ ${1:-} == --* ]]; do
    case $1 in
        --audio) record_audio=true ;;
        --input-script) input_script=true ;;
        *) echo "FAIL: unknown option $1"; exit 1 ;;
    esac
    shift
done

for tool in Xvfb xdotool import identify convert compare; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit $SKIP
    fi
done
if $record_audio && ! command -v python3 >/dev/null 2>&1; then
    echo "SKIP: python3 is not installed"
    exit $SKIP
fi
if [[ ! -x $program ]]; then
    echo "FAIL: $program is not built"
    exit 1
fi

work=$(mktemp -d)
xvfb_pid=
program_pid=
second_pid=

# Ends a process we started: politely, then for sure.
stop() {
    local pid=$1
    [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null || return 0
    kill "$pid" 2>/dev/null
    for ((i = 0; i < 50; i++)); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    echo "note: $pid did not end on SIGTERM; killing it"
    kill -KILL "$pid" 2>/dev/null
}

# The programs first, while their X server still runs; then the server.
cleanup() {
    stop "$second_pid"
    stop "$program_pid"
    stop "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    if [[ -s $work/program.log ]]; then
        echo "--- program output"
        cat "$work/program.log"
    fi
    exit 1
}

# ---- the X server ---------------------------------------------------------------------

# Xvfb picks a free display number itself and writes it to the given descriptor.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for ((i = 0; i < STEP_TIMEOUT * 10; i++)); do
    [[ -s $work/display ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
    sleep 0.1
done
export DISPLAY=:$(head -n1 "$work/display")
timeout "$STEP_TIMEOUT" bash -c 'until xdotool getdisplaygeometry >/dev/null 2>&1; do sleep 0.1; done' ||
    fail "Xvfb on $DISPLAY accepts no connections"
unset SDL_VIDEODRIVER
# In a sanitizer build, SDL's X11 and D-Bus back ends leave blocks behind at exit in
# libraries that are unloaded before the leak check could name them; the headless
# tests check the SDK's own leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# ---- the program ----------------------------------------------------------------------

folder=$(dirname "$program")
program_options=()
if $record_audio; then
    program_options+=(--audio "$work/audio.wav")
fi
if $input_script; then
    : >"$work/input.script"
    export VORN_INPUT_SCRIPT=$work/input.script
fi
start_program() {  # starts a copy in its folder; its pid in $! of the caller's view
    (cd "$folder" && exec "./$(basename "$program")" "${program_options[@]}") \
        >>"$work/program.log" 2>&1 &
}

# The program's newest visible window, focused so that it receives the keys.
find_window() {
    window=$(timeout "$STEP_TIMEOUT" xdotool search --sync --onlyvisible --pid "$program_pid" \
        2>/dev/null | tail -n1)
    [[ -n $window ]] || fail "no window of $program appeared"
    timeout "$STEP_TIMEOUT" xdotool windowfocus --sync "$window" 2>/dev/null ||
        xdotool windowfocus "$window"
}

start_program
program_pid=$!
find_window
sleep 0.5  # the first frames

alive() { kill -0 "$program_pid" 2>/dev/null; }

# Waits up to STEP_TIMEOUT seconds for a child to end and sets exit_status; fails
# (status 1) when it still runs.
wait_exit() {
    local pid=$1
    for ((i = 0; i < STEP_TIMEOUT * 10; i++)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            exit_status=$?
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# The window's picture as the program's 640x480 frame. A full-screen program covers the
# whole screen and shows its frame centred, scaled by the largest whole factor that
# fits (or shrunk to fit when none does).
screenshot() {
    alive || fail "the program ended early"
    if ! timeout "$STEP_TIMEOUT" import -window "$window" "$work/raw.png" 2>"$work/import.log"; then
        find_window  # a change of display mode may have made the window anew
        timeout "$STEP_TIMEOUT" import -window "$window" "$work/raw.png" 2>"$work/import.log" ||
            fail "no screenshot: $(cat "$work/import.log")"
    fi
    local width height factor
    read -r width height < <(identify -format '%w %h' "$work/raw.png")
    factor=$((width / 640 < height / 480 ? width / 640 : height / 480))
    if ((factor >= 1)); then
        convert "$work/raw.png" -crop "$((640 * factor))x$((480 * factor))+$(((width - 640 * factor) / 2))+$(((height - 480 * factor) / 2))" \
            +repage -sample '640x480!' "$work/$1.png"
    else
        convert "$work/raw.png" -resize 640x480 -gravity center -extent 640x480 "$work/$1.png"
    fi
}

# The fraction of REGION's pixels that differ between two screenshots.
difference() {
    local a=$1 b=$2 region=$3 size=${3%%+*} differing
    convert "$work/$a.png" -crop "$region" +repage "$work/region-a.png"
    convert "$work/$b.png" -crop "$region" +repage "$work/region-b.png"
    differing=$(compare -metric AE "$work/region-a.png" "$work/region-b.png" null: 2>&1)
    awk -v d="${differing%% *}" -v w="${size%x*}" -v h="${size#*x}" \
        'BEGIN { printf "%.4f", d / (w * h) }'
}

# The recording's length in frames so far (its header is written first, its data as
# it is made).
recorded_frames() {
    python3 - "$work/audio.wav" <<'PY'
import os, struct, sys
with open(sys.argv[1], "rb") as f:
    header = f.read(44)
channels, = struct.unpack_from("<H", header, 22)
bits, = struct.unpack_from("<H", header, 34)
print((os.path.getsize(sys.argv[1]) - 44) // (channels * bits // 8))
PY
}

# The root mean square of the recording's samples between two frames, as 16-bit values.
recorded_level() {
    python3 - "$work/audio.wav" "$1" "$2" <<'PY'
import array, math, struct, sys
path, first, last = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(path, "rb") as f:
    header = f.read(44)
    channels, = struct.unpack_from("<H", header, 22)
    bits, = struct.unpack_from("<H", header, 34)
    size = channels * bits // 8
    f.seek(44 + first * size)
    data = f.read(max(0, last - first) * size)
if bits == 16:
    samples = array.array("h", data[: len(data) // 2 * 2])
else:
    samples = [(b - 128) * 256 for b in data]
print("%.1f" % math.sqrt(sum(s * s for s in samples) / len(samples)) if samples else 0)
PY
}

press() {
    xdotool keydown "$1" && sleep 0.1 && xdotool keyup "$1" && sleep 0.1
}

declare -A marks  # the recording's length in frames at each mark
for step in "$@"; do
    IFS=: read -r -a part <<<"$step"
    echo "step: $step"
    case ${part[0]} in
        caption)
            name=$(xdotool getwindowname "$window")
            [[ $name == "${step#caption:}" ]] || fail "the caption is $name"
            ;;
        not-blank)
            # The first frames may take a moment on a busy machine.
            for ((n = 0; ; n++)); do
                screenshot blank-check
                colours=$(convert "$work/blank-check.png" -format %k info:)
                ((colours > 1)) && break
                ((n < STEP_TIMEOUT * 2)) || fail "the screen is one flat colour"
                sleep 0.5
            done
            ;;
        animates)
            screenshot frame1
            for ((n = 0; ; n++)); do
                sleep 0.5
                screenshot frame2
                changed=$(difference frame1 frame2 640x480+0+0)
                awk -v c="$changed" 'BEGIN { exit !(c > 0) }' && break
                ((n < STEP_TIMEOUT * 2)) || fail "the picture does not change"
            done
            ;;
        shot)
            screenshot "${part[1]}"
            ;;
        key)
            for ((n = 0; n < ${part[2]:-1}; n++)); do press "${part[1]}"; done
            ;;
        hold)
            xdotool keydown "${part[1]}"
            sleep "${part[2]}"
            xdotool keyup "${part[1]}"
            ;;
        sleep)
            sleep "${part[1]}"
            ;;
        differ)
            changed=$(difference "${part[1]}" "${part[2]}" "${part[3]}")
            echo "  $changed of ${part[3]} differs"
            awk -v c="$changed" -v f="${part[4]}" 'BEGIN { exit !(c >= f) }' ||
                fail "${part[1]} and ${part[2]} differ in only $changed of ${part[3]}"
            ;;
        still)
            screenshot still-before
            for ((n = 0; ; n++)); do
                sleep 0.5
                screenshot "${part[1]}"
                changed=$(difference still-before "${part[1]}" "${part[2]}")
                awk -v c="$changed" 'BEGIN { exit !(c == 0) }' && break
                ((n < STILL_TIMEOUT * 2)) || fail "${part[2]} still changes after ${STILL_TIMEOUT} s"
                cp "$work/${part[1]}.png" "$work/still-before.png"
            done
            ;;
        second-start)
            start_program
            second_pid=$!
            wait_exit "$second_pid" || fail "the second copy kept running"
            second_pid=
            ((exit_status == 0)) || fail "the second copy ended with status $exit_status"
            alive || fail "the first copy ended when the second started"
            ;;
        blur)
            root=$(xdotool search --maxdepth 0 --name '' 2>/dev/null | head -n1)
            [[ -n $root ]] && xdotool windowfocus "$root" ||
                fail "the focus cannot move to the root window"
            ;;
        focus)
            find_window
            ;;
        changes)
            for ((n = 0; ; n++)); do
                screenshot "${part[2]}"
                changed=$(difference "${part[1]}" "${part[2]}" "${part[3]}")
                awk -v c="$changed" -v f="${part[4]}" 'BEGIN { exit !(c >= f) }' && break
                ((n < STEP_TIMEOUT * 2)) ||
                    fail "${part[3]} of ${part[1]} did not change ($changed differs)"
                sleep 0.5
            done
            echo "  $changed of ${part[3]} differs"
            ;;
        input)
            $input_script || fail "input without --input-script"
            echo "${step#input:}" >>"$work/input.script"
            ;;
        mark)
            $record_audio || fail "mark without --audio"
            marks[${part[1]}]=$(recorded_frames) || fail "the recording cannot be read"
            ;;
        loud | quiet)
            [[ -n ${marks[${part[1]}]:-} && -n ${marks[${part[2]}]:-} ]] ||
                fail "no mark ${part[1]} or ${part[2]}"
            from=${marks[${part[1]}]} to=${marks[${part[2]}]}
            level=$(recorded_level "$from" "$to")
            echo "  level $level from frame $from to $to"
            if [[ ${part[0]} == loud ]]; then
                awk -v l="$level" -v m="${part[3]}" 'BEGIN { exit !(l >= m) }' ||
                    fail "the recording from ${part[1]} to ${part[2]} is quiet ($level)"
            else
                awk -v l="$level" -v m="${part[3]}" 'BEGIN { exit !(l <= m) }' ||
                    fail "the recording from ${part[1]} to ${part[2]} is not quiet ($level)"
            fi
            ;;
        quits-on)
            press "${part[1]}"
            wait_exit "$program_pid" || fail "the program still runs after ${part[1]}"
            program_pid=
            ((exit_status == 0)) || fail "the program ended with status $exit_status"
            ;;
        *)
            fail "unknown step $step"
            ;;
    esac
done
echo "PASS"
