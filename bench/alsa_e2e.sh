#!/usr/bin/env bash
# Throughput of the wb_alsa module beside wb_Nidaq's: 8 birds on two 4-channel capture PCMs.
#
#   bench/alsa_e2e.sh [BUILD_DIR]     (default: build beside this folder, as README builds it)
#
# wb_alsa: a private ALSA configuration (ALSA_CONFIG_PATH) with two PCMs, each ALSA's file
# plugin over its null plugin fixed at 4 channels, reading its frames from a FIFO that a shell
# loop fills with a 4-channel copy of the synthetic song over and over: the PCM is read as fast
# as warblex reads it (the fast rate), for as long as the run lasts.
# wb_Nidaq: the stand-in runtime, two fast-clock tasks of 4 channels looping the same song.
#
# Each run is `warblex run` for RUN_SECONDS under /usr/bin/time; the figure is the audio seconds
# that reached the birds' recorders (summed over the 8 birds, from the run's summary) per CPU
# second (user + system) of the whole process. The birds are the peak recorders of e2e.sh.
#
# Settings (environment): RUN_SECONDS (10), SONG_SECONDS (120), WORK (scratch folder,
# ${TMPDIR:-/tmp}/warblex-alsa-e2e-PID, removed at the end unless KEEP=1).
# Needs sox (for the 4-channel copy), jq and GNU time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
warblex=$build/stage/bin/warblex
song_wav=$build/bench/song_wav
RUN_SECONDS=${RUN_SECONDS:-10}
SONG_SECONDS=${SONG_SECONDS:-120}
WORK=${WORK:-${TMPDIR:-/tmp}/warblex-alsa-e2e-$$}
for tool in "$warblex" "$song_wav"; do
    [[ -x $tool ]] || { echo "missing $tool: build first" >&2; exit 2; }
done
mkdir -p "$WORK"
writers=()
cleanup() {
    for pid in "${writers[@]}"; do kill "$pid" 2>/dev/null || true; done
    [[ ${KEEP:-0} == 1 ]] || rm -rf "$WORK"
}
trap cleanup EXIT

"$song_wav" "$WORK/song.wav" "$SONG_SECONDS"
sox "$WORK/song.wav" -t raw -e signed -b 16 -c 4 "$WORK/quad.raw" remix 1 1 1 1

# bird_lines MODULE DEVICE_PREFIX: the 8 birds of a session, 4 per device.
bird_lines() {
    local module=$1 device n
    for n in 0 1 2 3 4 5 6 7; do
        device=$2$((n / 4))
        printf '\n[[bird]]\nName = "bird%d"\n' "$n"
        printf 'PeakThreshold = 9830\nPeakComparator = 441\nPeakRecordDuration = 1000\n'
        printf 'RecordingCutOff = 60000\nHighPassFilter = false\nPreBufferSamples = 0\n'
        printf 'Visualization = 0\n'
        printf 'input = { module = "%s", device = "%s", channel = %d }\n' "$module" "$device" $((n % 4))
    done
}

# run DIR: runs the session of DIR; prints "audio-s cpu-s".
run() {
    local dir=$1
    /usr/bin/time -f "%U %S" -o "$dir/time.txt" \
        "$warblex" run "$dir/session.toml" --seconds "$RUN_SECONDS" --summary "$dir/summary.json" \
        >"$dir/out.txt" 2>&1
    local audio cpu
    audio=$(jq '[.birds[].seconds_processed] | add' "$dir/summary.json")
    cpu=$(awk '{print $1 + $2}' "$dir/time.txt")
    echo "$audio $cpu"
}

# wb_alsa
alsa=$WORK/alsa
mkdir -p "$alsa"
{
    printf 'pcm.null { type null }\n'
    printf 'pcm.null4 { type multi slaves.a { pcm "null" channels 4 } bindings {'
    printf ' %d { slave a channel %d }' 0 0 1 1 2 2 3 3
    printf ' } }\n'
    for d in 0 1; do
        printf 'pcm.quad%d { type file slave.pcm "null4" file "/dev/null" infile "%s" format raw' \
            "$d" "$alsa/feed$d"
        printf ' hint.description "quad%d" }\n' "$d"
    done
} >"$alsa/asound.conf"
for d in 0 1; do
    mkfifo "$alsa/feed$d"
    # Fills the FIFO with the song whenever a reader has it open (the module opens the PCM once
    # to learn its channels, then again to capture), until this loop is told to end.
    (
        trap 'kill "$child" 2>/dev/null; exit 0' TERM
        while :; do
            cat "$WORK/quad.raw" >"$alsa/feed$d" 2>/dev/null &
            child=$!
            wait "$child" || true
        done
    ) &
    writers+=($!)
done
{
    printf 'TempFolder = "temp"\nCompletedFolder = "completed"\n'
    bird_lines "ALSA IO Module" quad
} >"$alsa/session.toml"
read -r alsa_audio alsa_cpu < <(ALSA_CONFIG_PATH=$alsa/asound.conf run "$alsa")
for pid in "${writers[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
writers=()

# wb_Nidaq on the stand-in runtime
nidaq=$WORK/nidaq
mkdir -p "$nidaq"
{
    printf '[[device]]\nname = "Dev1"\nsimulated = true\n'
    for t in 0 1; do
        printf '\n[[task]]\nname = "wbinput_quad%d"\ndirection = "input"\nclock = "fast"\n' "$t"
        printf 'channels = ["Dev1_ai%d", "Dev1_ai%d", "Dev1_ai%d", "Dev1_ai%d"]\n' \
            $((4 * t)) $((4 * t + 1)) $((4 * t + 2)) $((4 * t + 3))
        for c in 0 1 2 3; do
            printf '  [[task.source]]\n  kind = "wav"\n  path = "%s"\n  loop = true\n' "$WORK/song.wav"
        done
    done
} >"$nidaq/store.toml"
{
    printf 'TaskStore = "store.toml"\nTempFolder = "temp"\nCompletedFolder = "completed"\n'
    bird_lines "Nidaq IO Module" "Dev1_wbinput_quad"
} | sed 's/device = "Dev1_wbinput_quad\([01]\)"/device = "Dev1_wbinput_quad\1 (simulated)"/' \
    >"$nidaq/session.toml"
read -r nidaq_audio nidaq_cpu < <(run "$nidaq")

echo "| module | birds | devices | audio s (all birds) | CPU s | audio s per CPU s |"
echo "|---|---|---|---|---|---|"
awk -v a="$alsa_audio" -v c="$alsa_cpu" -v r="$RUN_SECONDS" 'BEGIN {
    printf "| wb_alsa (file plugin, fast) | 8 | 2 x 4 ch | %.1f | %.2f | %.1f |\n", a, c, a / c }'
awk -v a="$nidaq_audio" -v c="$nidaq_cpu" 'BEGIN {
    printf "| wb_Nidaq (stand-in, fast clock) | 8 | 2 x 4 ch | %.1f | %.2f | %.1f |\n", a, c, a / c }'
