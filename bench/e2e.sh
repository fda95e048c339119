#!/usr/bin/env bash
# End-to-end benchmark of `warblex run` against sox on the same synthetic bird song.
#
#   bench/e2e.sh [BUILD_DIR]          (default: build-bench beside this folder's parent)
#
# What it does:
#   1. Renders a one-hour synthetic song WAV (16-bit mono, 44100 Hz) with the song_wav tool.
#   2. Runs sox on that song, one process per channel, doing the birds' job:
#        sox in.wav out.wav silence 1 0.01 30% 1 1.0 30% : newfile : restart
#      best of 3 single runs gives sox's realtime factor (audio seconds per wall second);
#      SOX_PARALLEL processes side by side give its multi-channel total.
#   3. For each bird count N in BIRDS (1 8 64 256) writes a stand-in NI-DAQmx task store
#      (tasks of up to 8 channels with the fast clock, every channel a looping `wav` source of
#      the song; one capture thread per task) and a session of N peak-recording birds, one per
#      channel, and runs `warblex run` under /usr/bin/time: RUN_SECONDS after the engine's start
#      notification the script stops it with SIGTERM, as Ctrl-C would.
#      Reported: audio seconds processed per wall second of processing (from the engine's
#      "started" to its "stopped" notification), per bird and in total, and that total over
#      sox's single-process factor; CPU time, peak memory (max RSS) and files kept of the
#      whole process (start included).
#   4. Memory per bird: runs of 1, 8 and 64 birds on a 5 s song loop;
#      (maxRSS(N) - maxRSS(1) - (N-1) x bytes of one channel's copy of the loop) / (N-1).
#
# The birds do what the sox command does: a recording starts at a sample at 30% of full scale
# (PeakThreshold 9830), needs 0.01 s of such samples to be kept (PeakComparator 441), ends after
# 1 s without one (PeakRecordDuration 1000), no high-pass filter, no pre-buffer.
#
# The stand-in runtime reads and keeps a copy of a `wav` source per channel (317.5 MB for one
# hour) each time a task is loaded, and starting N birds on a task of c channels loads it c + 2
# times. So the song that each channel loops is the full hour for one bird and a prefix of it
# (the same song, a shorter loop) when the copies would exceed SOURCE_MB or the reads at start
# LOAD_MB; the table shows the loop length.
#
# Settings (environment):
#   RUN_SECONDS  seconds of processing per warblex run (10)
#   BIRDS        bird counts ("1 8 64 256")
#   SONG_SECONDS length of the song WAV (3600)
#   SOURCE_MB    the stand-in's copies of the song, all channels together, at most (3000)
#   LOAD_MB      bytes of WAV read while a run starts, at most (4000)
#   SOX_SECONDS  audio that sox processes, a prefix of the song (SONG_SECONDS)
#   SOX_PARALLEL sox processes side by side for the multi-channel figure (8)
#   MEMORY_BIRDS bird counts of the memory runs ("1 8 64"); MEMORY_SECONDS their length (4)
#   WORK         scratch folder (${TMPDIR:-/tmp}/warblex-e2e); removed at the end unless KEEP=1
#
# Output: markdown tables on standard output and in WORK/results.txt. Needs jq, sox, pgrep and
# GNU time (/usr/bin/time). Takes about 3 minutes with the defaults.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-$here/../build-bench}
build=$(cd "$build" && pwd)
warblex=$build/stage/bin/warblex
song_wav=$build/bench/song_wav

RUN_SECONDS=${RUN_SECONDS:-10}
BIRDS=${BIRDS:-1 8 64 256}
SONG_SECONDS=${SONG_SECONDS:-3600}
SOURCE_MB=${SOURCE_MB:-3000}
LOAD_MB=${LOAD_MB:-4000}
SOX_SECONDS=${SOX_SECONDS:-$SONG_SECONDS}
SOX_PARALLEL=${SOX_PARALLEL:-8}
MEMORY_BIRDS=${MEMORY_BIRDS:-1 8 64}
MEMORY_SECONDS=${MEMORY_SECONDS:-4}
WORK=${WORK:-${TMPDIR:-/tmp}/warblex-e2e}
KEEP=${KEEP:-0}

for tool in "$warblex" "$song_wav"; do
    [[ -x $tool ]] || { echo "e2e.sh: $tool is missing; build $build first" >&2; exit 2; }
done
for tool in jq sox /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "e2e.sh: $tool is needed" >&2; exit 2; }
done

rm -rf "$WORK"
mkdir -p "$WORK"
[[ $KEEP == 1 ]] || trap 'rm -rf "$WORK"' EXIT
results=$WORK/results.txt
: >"$results"
say() { printf '%s\n' "$*" | tee -a "$results"; }

# song FILE SECONDS: renders the song, a prefix of the one-hour file when shorter.
song() { [[ -f $1 ]] || "$song_wav" "$1" "$2"; }

# write_run DIR BIRDS WAV: the task store and the session of one run.
write_run() {
    local dir=$1 birds=$2 wav=$3 tasks t c n=0
    mkdir -p "$dir"
    tasks=$(((birds + 7) / 8))
    {
        printf '[[device]]\nname = "Dev1"\nsimulated = true\n'
        for ((t = 0; t < tasks; t++)); do
            printf '\n[[task]]\nname = "wbinput_bench%03d"\ndirection = "input"\nclock = "fast"\n' "$t"
            printf 'channels = ['
            for ((c = 0; c < 8 && t * 8 + c < birds; c++)); do
                ((c == 0)) || printf ', '
                printf '"Dev1_ai%d"' "$((t * 8 + c))"
            done
            printf ']\n'
            for ((c = 0; c < 8 && t * 8 + c < birds; c++)); do
                printf '  [[task.source]]\n  kind = "wav"\n  path = "%s"\n  loop = true\n' "$wav"
            done
        done
    } >"$dir/store.toml"
    {
        printf 'TaskStore = "store.toml"\nTempFolder = "temp"\nCompletedFolder = "completed"\n'
        for ((t = 0; t < tasks; t++)); do
            for ((c = 0; c < 8 && n < birds; c++, n++)); do
                printf '\n[[bird]]\nName = "bird%03d"\n' "$n"
                printf 'PeakThreshold = 9830\nPeakComparator = 441\nPeakRecordDuration = 1000\n'
                printf 'RecordingCutOff = 60000\nHighPassFilter = false\nPreBufferSamples = 0\n'
                printf 'Visualization = 0\n'
                printf 'input = { module = "Nidaq IO Module", device = "Dev1_wbinput_bench%03d (simulated)", channel = %d }\n' \
                    "$t" "$c"
            done
        done
    } >"$dir/session.toml"
}

# run DIR SECONDS: runs the session for SECONDS of processing, counted from the engine's start
# notification (starting reads every WAV source of a task several times, which the run must
# not count), then stops it with SIGTERM, as Ctrl-C would. Leaves summary.json, events.jsonl,
# out.txt and time.txt (wall, user and system seconds, max RSS KiB of the whole process) in DIR.
run() {
    local dir=$1 seconds=$2 timer warblex_pid i
    /usr/bin/time -f '%e %U %S %M' -o "$dir/time.txt" \
        "$warblex" run "$dir/session.toml" --seconds 3600 --summary "$dir/summary.json" \
        --events "$dir/events.jsonl" >"$dir/out.txt" 2>&1 &
    timer=$!
    for ((i = 0; i < 6000; i++)); do
        [[ -n $(started_at "$dir" 2>/dev/null) ]] && break
        kill -0 "$timer" 2>/dev/null || break
        sleep 0.05
    done
    sleep "$seconds"
    warblex_pid=$(pgrep -P "$timer" || true)
    [[ -z $warblex_pid ]] || kill -TERM "$warblex_pid"
    if ! wait "$timer" || [[ -z $(started_at "$dir") ]]; then
        echo "e2e.sh: warblex run failed in $dir:" >&2
        tail -20 "$dir/out.txt" >&2
        exit 1
    fi
}

# When the engine reported that it started and that it stopped (seconds since the run began).
started_at() { jq -r 'select(.source == "engine" and .code == 3) | .t' "$1/events.jsonl" | head -1; }
stopped_at() { jq -r 'select(.source == "engine" and .code == 4) | .t' "$1/events.jsonl" | tail -1; }

calc() { awk "BEGIN { printf \"%.${2:-1}f\", $1 }"; }

say "warblex end-to-end benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')"
say "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), load $(cut -d' ' -f1-3 /proc/loadavg)"
say "run: $RUN_SECONDS s per warblex run, song $SONG_SECONDS s, SOURCE_MB $SOURCE_MB, LOAD_MB $LOAD_MB"

full=$WORK/song-$SONG_SECONDS.wav
song "$full" "$SONG_SECONDS"

# --- sox, one process per channel ---------------------------------------------------------
soxin=$WORK/song-$SOX_SECONDS.wav
song "$soxin" "$SOX_SECONDS"
sox_run() {  # sox_run DIR: one sox process in DIR, its wall seconds in DIR/time.txt
    mkdir -p "$1"
    (cd "$1" && /usr/bin/time -f '%e %U %S %M' -o time.txt \
        sox "$soxin" out.wav silence 1 0.01 30% 1 1.0 30% : newfile : restart)
}
best=""
for i in 1 2 3; do
    sox_run "$WORK/sox1-$i"
    wall=$(cut -d' ' -f1 "$WORK/sox1-$i/time.txt")
    if [[ -z $best ]] || awk "BEGIN { exit !($wall < $best) }"; then best=$wall; bestdir=$WORK/sox1-$i; fi
done
read -r sox_wall sox_user sox_sys sox_rss <"$bestdir/time.txt"
sox_files=$(find "$bestdir" -name 'out*.wav' -size +44c | wc -l)
sox_factor=$(calc "$SOX_SECONDS / $sox_wall" 0)
rm -rf "$WORK"/sox1-*
start=$(date +%s.%N)
for ((i = 0; i < SOX_PARALLEL; i++)); do sox_run "$WORK/soxp-$i" & done
wait
sox_par_wall=$(calc "$(date +%s.%N) - $start" 2)
sox_par_factor=$(calc "$SOX_PARALLEL * $SOX_SECONDS / $sox_par_wall" 0)
rm -rf "$WORK"/soxp-*

say ""
say "sox (silence 1 0.01 30% 1 1.0 30% : newfile : restart), $SOX_SECONDS s of song"
say "| processes | wall s | CPU s | max RSS MiB | files | realtime factor (total) |"
say "|---|---|---|---|---|---|"
say "| 1 (best of 3) | $sox_wall | $(calc "$sox_user + $sox_sys" 2) | $(calc "$sox_rss / 1024" 1) | $sox_files | $sox_factor |"
say "| $SOX_PARALLEL side by side | $sox_par_wall | | | | $sox_par_factor |"

# --- warblex runs ---------------------------------------------------------------------------
say ""
say "warblex run, fast-clock stand-in tasks of 8 channels, every channel looping the song"
say "| birds | tasks | song loop s | start s | wall s | CPU s | max RSS MiB | files kept | audio s/s per bird (min-max) | audio s/s total | total / sox |"
say "|---|---|---|---|---|---|---|---|---|---|---|"
declare -A total_factor
for n in $BIRDS; do
    # Starting reads each source sum(c * (c + 2)) times over the tasks of c channels.
    reads=$(awk -v n="$n" 'BEGIN { for (r = 0; n > 0; n -= c) { c = n < 8 ? n : 8; r += c * (c + 2) }; print r }')
    loop=$(awk -v b="$SOURCE_MB" -v l="$LOAD_MB" -v r="$reads" -v n="$n" -v s="$SONG_SECONDS" \
        'BEGIN { a = int(b * 1048576 / (n * 88200)); c = int(l * 1048576 / (r * 88200));
                 a = c < a ? c : a; print (a < s ? a : s) }')
    wav=$full
    if ((loop < SONG_SECONDS)); then
        wav=$WORK/song-$loop.wav
        song "$wav" "$loop"
    fi
    dir=$WORK/run-$n
    write_run "$dir" "$n" "$wav"
    run "$dir" "$RUN_SECONDS"
    read -r wall user sys rss <"$dir/time.txt"
    t0=$(started_at "$dir")
    window=$(calc "$(stopped_at "$dir") - $t0" 3)
    read -r processed kept lo hi < <(jq -r '[([.birds[].seconds_processed] | add),
        ([.birds[].files_kept] | add), ([.birds[].seconds_processed] | min),
        ([.birds[].seconds_processed] | max)] | @tsv' "$dir/summary.json")
    total=$(calc "$processed / $window" 0)
    total_factor[$n]=$total
    say "| $n | $(((n + 7) / 8)) | $loop | $t0 | $wall | $(calc "$user + $sys" 1) | $(calc "$rss / 1024" 1) | $kept | $(calc "$processed / $n / $window" 0) ($(calc "$lo / $window" 0)-$(calc "$hi / $window" 0)) | $total | $(calc "$total / $sox_factor" 2) |"
    rm -rf "$dir/temp" "$dir/completed"
    [[ $wav == "$full" ]] || rm -f "$wav"
done

# --- memory per bird ------------------------------------------------------------------------
memwav=$WORK/song-5.wav
song "$memwav" 5
source_bytes=$((5 * 44100 * 2))
say ""
say "memory: runs of $MEMORY_SECONDS s on a 5 s song loop (one copy per channel: $source_bytes bytes)"
say "| birds | max RSS KiB | (RSS - RSS(1) - (N-1) x copy) / (N-1), KiB per bird |"
say "|---|---|---|"
rss1=""
for n in $MEMORY_BIRDS; do
    dir=$WORK/mem-$n
    write_run "$dir" "$n" "$memwav"
    run "$dir" "$MEMORY_SECONDS"
    read -r _ _ _ rss <"$dir/time.txt"
    if [[ -z $rss1 ]]; then
        rss1=$rss
        say "| $n | $rss | |"
    else
        say "| $n | $rss | $(calc "($rss - $rss1 - ($n - 1) * $source_bytes / 1024) / ($n - 1)" 0) |"
    fi
    rm -rf "$dir"
done

say ""
say "targets"
one=${total_factor[1]:-}
eight=${total_factor[8]:-}
[[ -z $one ]] || say "one bird: $one / $sox_factor = $(calc "$one / $sox_factor" 2) x sox (target >= 3)"
[[ -z $eight ]] || say "8 birds, one task: $eight / $sox_factor = $(calc "$eight / $sox_factor" 2) x sox single channel (target >= 3)"
