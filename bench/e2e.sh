#!/usr/bin/env bash
# End-to-end benchmark of `warblex run` against sox on the same synthetic bird song.
#
#   bench/e2e.sh [BUILD_DIR]          (default: build beside this folder, as README builds it)
#
# What it does:
#   1. Renders a one-hour synthetic song WAV (16-bit mono, 44100 Hz) with the song_wav tool.
#   2. Runs sox on that song, one process per channel, doing the birds' job:
#        sox in.wav out.wav silence 1 0.01 30% 1 1.0 30% : newfile : restart
#      best of 3 single runs (by CPU time) gives sox's audio seconds per CPU second for one
#      channel, and its realtime factor (audio seconds per wall second); SOX_PARALLEL processes
#      side by side give its multi-channel total.
#   3. Throughput: for each bird count N in BIRDS (1 8 64 256) writes a stand-in NI-DAQmx task
#      store (tasks of up to 8 channels with the fast clock, every channel a looping `wav` source
#      of the song; one capture thread per task) and a session of N peak-recording birds, one
#      per channel, and runs `warblex run` under /usr/bin/time: RUN_SECONDS after the engine's
#      start notification the script stops it with SIGTERM, as Ctrl-C would.
#      Reported: audio seconds processed per wall second of processing (from the engine's
#      "started" to its "stopped" notification), and per CPU second of the process over that
#      window summed over the channels ("channel-s per CPU s"), which over sox's audio seconds
#      per CPU second gives the comparison per CPU second per channel; CPU time, peak memory
#      (max RSS) and files kept of the whole process (start included).
#   4. Start-up: time from the run's start to the engine's "started" for the cases in STARTUP
#      ("BIRDS:SONG_SECONDS", default 64 birds on 8 tasks with 60 s sources and 8 birds on one
#      task with 600 s sources).
#   5. Real time: REALTIME_BIRDS birds (256) on tasks with the realtime clock, each channel
#      looping a REALTIME_LOOP s song (12), pinned to the cores REALTIME_CPUS (0,1: two cores,
#      as CI machines have) for REALTIME_SECONDS (20): CPU time over the processing window as a
#      share of those cores, and max RSS.
#   6. Memory per bird: runs of 1, 8 and 64 birds on a 5 s song loop;
#      (maxRSS(N) - maxRSS(1)) / (N-1).
#
# The birds do what the sox command does: a recording starts at a sample at 30% of full scale
# (PeakThreshold 9830), needs 0.01 s of such samples to be kept (PeakComparator 441), ends after
# 1 s without one (PeakRecordDuration 1000), no high-pass filter, no pre-buffer.
#
# The stand-in runtime decodes a `wav` source once and shares it between channels, tasks and
# loads, so every channel loops the whole song. Builds from before that change kept a copy per
# channel and read each source c + 2 times while starting a task of c channels; to run this
# script against such a build, set SOURCE_MB and LOAD_MB (3000 and 4000 were used): the loop is
# then cut to a prefix of the song so that the copies stay under SOURCE_MB and the reads at
# start under LOAD_MB, and the table shows the loop length.
#
# Settings (environment):
#   RUN_SECONDS  seconds of processing per throughput run (10)
#   BIRDS        bird counts of the throughput runs ("1 8 64 256")
#   SONG_SECONDS length of the song WAV (3600)
#   SOURCE_MB    cap on copies of the song, all channels together (0: none; see above)
#   LOAD_MB      cap on bytes of WAV read while a run starts (0: none; see above)
#   SOX_SECONDS  audio that sox processes, a prefix of the song (SONG_SECONDS)
#   SOX_PARALLEL sox processes side by side for the multi-channel figure (8)
#   STARTUP      start-up cases, "BIRDS:SONG_SECONDS ..." ("64:60 8:600"; empty: none)
#   REALTIME_BIRDS, REALTIME_LOOP, REALTIME_SECONDS, REALTIME_CPUS  the real-time run
#                (256, 12, 20, "0,1"; REALTIME_BIRDS=0: none)
#   MEMORY_BIRDS bird counts of the memory runs ("1 8 64"); MEMORY_SECONDS their length (4)
#   VISUALIZATION what each bird's panel shows: 0 none (the default), 1 the scrolling waveform,
#                2 the waveform plot, both with statistics and variables while recording and
#                monitoring (the panels are drawn off screen, as on a field machine)
#   WORK         scratch folder (${TMPDIR:-/tmp}/warblex-e2e); removed at the end unless KEEP=1
#
# Output: markdown tables on standard output and in WORK/results.txt. Needs jq, sox, pgrep,
# taskset and GNU time (/usr/bin/time). Takes about 4 minutes with the defaults.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-$here/../build}
build=$(cd "$build" && pwd)
warblex=$build/stage/bin/warblex
song_wav=$build/bench/song_wav

RUN_SECONDS=${RUN_SECONDS:-10}
BIRDS=${BIRDS:-1 8 64 256}
SONG_SECONDS=${SONG_SECONDS:-3600}
SOURCE_MB=${SOURCE_MB:-0}
LOAD_MB=${LOAD_MB:-0}
SOX_SECONDS=${SOX_SECONDS:-$SONG_SECONDS}
SOX_PARALLEL=${SOX_PARALLEL:-8}
STARTUP=${STARTUP-64:60 8:600}
REALTIME_BIRDS=${REALTIME_BIRDS:-256}
REALTIME_LOOP=${REALTIME_LOOP:-12}
REALTIME_SECONDS=${REALTIME_SECONDS:-20}
REALTIME_CPUS=${REALTIME_CPUS:-0,1}
VISUALIZATION=${VISUALIZATION:-0}
MEMORY_BIRDS=${MEMORY_BIRDS:-1 8 64}
MEMORY_SECONDS=${MEMORY_SECONDS:-4}
WORK=${WORK:-${TMPDIR:-/tmp}/warblex-e2e}
KEEP=${KEEP:-0}

for tool in "$warblex" "$song_wav"; do
    [[ -x $tool ]] || { echo "e2e.sh: $tool is missing; build $build first" >&2; exit 2; }
done
for tool in jq sox taskset /usr/bin/time; do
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

# write_run DIR BIRDS WAV [CLOCK]: the task store and the session of one run (clock: fast).
write_run() {
    local dir=$1 birds=$2 wav=$3 clock=${4:-fast} tasks t c n=0
    mkdir -p "$dir"
    tasks=$(((birds + 7) / 8))
    {
        printf '[[device]]\nname = "Dev1"\nsimulated = true\n'
        for ((t = 0; t < tasks; t++)); do
            printf '\n[[task]]\nname = "wbinput_bench%03d"\ndirection = "input"\nclock = "%s"\n' "$t" "$clock"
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
                printf 'Visualization = %d\nDisplayWhenRecording = 1\nDisplayWhenMonitoring = 1\n' \
                    "$VISUALIZATION"
                printf 'input = { module = "Nidaq IO Module", device = "Dev1_wbinput_bench%03d (simulated)", channel = %d }\n' \
                    "$t" "$c"
            done
        done
    } >"$dir/session.toml"
}

# run DIR SECONDS [CPUS]: runs the session for SECONDS of processing, counted from the engine's
# start notification, then stops it with SIGTERM, as Ctrl-C would; with CPUS, pinned to those
# cores. Leaves summary.json, events.jsonl, out.txt, time.txt (wall, user and system seconds,
# max RSS KiB of the whole process) and cpu.txt (user + system seconds of the process over the
# processing window: from when the start was seen until just before the stop) in DIR.
run() {
    local dir=$1 seconds=$2 cpus=${3:-} timer warblex_pid i ticks0=0 ticks1=0
    local -a pin=()
    [[ -z $cpus ]] || pin=(taskset -c "$cpus")
    /usr/bin/time -f '%e %U %S %M' -o "$dir/time.txt" "${pin[@]}" \
        "$warblex" run "$dir/session.toml" --seconds 3600 --summary "$dir/summary.json" \
        --events "$dir/events.jsonl" >"$dir/out.txt" 2>&1 &
    timer=$!
    for ((i = 0; i < 6000; i++)); do
        [[ -n $(started_at "$dir" 2>/dev/null) ]] && break
        kill -0 "$timer" 2>/dev/null || break
        sleep 0.05
    done
    warblex_pid=$(pgrep -P "$timer" || true)
    [[ -z $warblex_pid ]] || ticks0=$(cpu_ticks "$warblex_pid")
    sleep "$seconds"
    [[ -z $warblex_pid ]] || ticks1=$(cpu_ticks "$warblex_pid")
    [[ -z $warblex_pid ]] || kill -TERM "$warblex_pid"
    if ! wait "$timer" || [[ -z $(started_at "$dir") ]]; then
        echo "e2e.sh: warblex run failed in $dir:" >&2
        tail -20 "$dir/out.txt" >&2
        exit 1
    fi
    calc "($ticks1 - $ticks0) / $clk_tck" 3 >"$dir/cpu.txt"
}

# User + system clock ticks of process PID so far (fields 14 and 15 of /proc/PID/stat, counted
# after the command name, which may hold spaces).
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
clk_tck=$(getconf CLK_TCK)

# When the engine reported that it started and that it stopped (seconds since the run began).
started_at() { jq -r 'select(.source == "engine" and .code == 3) | .t' "$1/events.jsonl" | head -1; }
stopped_at() { jq -r 'select(.source == "engine" and .code == 4) | .t' "$1/events.jsonl" | tail -1; }

calc() { awk "BEGIN { printf \"%.${2:-1}f\", $1 }"; }

say "warblex end-to-end benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')"
say "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), load $(cut -d' ' -f1-3 /proc/loadavg)"
say "run: $RUN_SECONDS s per warblex run, song $SONG_SECONDS s, SOURCE_MB $SOURCE_MB, LOAD_MB $LOAD_MB, VISUALIZATION $VISUALIZATION"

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
    read -r _ user sys _ <"$WORK/sox1-$i/time.txt"
    cpu=$(calc "$user + $sys" 2)
    if [[ -z $best ]] || awk "BEGIN { exit !($cpu < $best) }"; then best=$cpu; bestdir=$WORK/sox1-$i; fi
done
read -r sox_wall sox_user sox_sys sox_rss <"$bestdir/time.txt"
sox_files=$(find "$bestdir" -name 'out*.wav' -size +44c | wc -l)
sox_factor=$(calc "$SOX_SECONDS / $sox_wall" 0)
sox_cpu=$(calc "$sox_user + $sox_sys" 2)
sox_per_cpu=$(calc "$SOX_SECONDS / $sox_cpu" 0)
rm -rf "$WORK"/sox1-*
start=$(date +%s.%N)
for ((i = 0; i < SOX_PARALLEL; i++)); do sox_run "$WORK/soxp-$i" & done
wait
sox_par_wall=$(calc "$(date +%s.%N) - $start" 2)
sox_par_factor=$(calc "$SOX_PARALLEL * $SOX_SECONDS / $sox_par_wall" 0)
rm -rf "$WORK"/soxp-*

say ""
say "sox (silence 1 0.01 30% 1 1.0 30% : newfile : restart), $SOX_SECONDS s of song"
say "| processes | wall s | CPU s | max RSS MiB | files | realtime factor (total) | audio s per CPU s |"
say "|---|---|---|---|---|---|---|"
say "| 1 (best of 3 by CPU) | $sox_wall | $sox_cpu | $(calc "$sox_rss / 1024" 1) | $sox_files | $sox_factor | $sox_per_cpu |"
say "| $SOX_PARALLEL side by side | $sox_par_wall | | | | $sox_par_factor | |"

# loop_for N: the song loop of a run of N birds: the whole song unless SOURCE_MB or LOAD_MB
# cap it (for builds whose runtime copies each source per channel and reads it sum(c * (c + 2))
# times over the tasks of c channels while starting).
loop_for() {
    local reads
    reads=$(awk -v n="$1" 'BEGIN { for (r = 0; n > 0; n -= c) { c = n < 8 ? n : 8; r += c * (c + 2) }; print r }')
    awk -v b="$SOURCE_MB" -v l="$LOAD_MB" -v r="$reads" -v n="$1" -v s="$SONG_SECONDS" \
        'BEGIN { a = s; if (b > 0) { x = int(b * 1048576 / (n * 88200)); a = x < a ? x : a }
                 if (l > 0) { x = int(l * 1048576 / (r * 88200)); a = x < a ? x : a }; print a }'
}

# --- warblex runs ---------------------------------------------------------------------------
say ""
say "warblex run, fast-clock stand-in tasks of 8 channels, every channel looping the song"
say "| birds | tasks | song loop s | start s | wall s | CPU s | window CPU s | max RSS MiB | files kept | audio s/s per bird (min-max) | audio s/s total | total / sox realtime | channel-s per CPU s | / sox per CPU s |"
say "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
declare -A per_cpu_ratio
for n in $BIRDS; do
    loop=$(loop_for "$n")
    wav=$full
    if ((loop < SONG_SECONDS)); then
        wav=$WORK/song-$loop.wav
        song "$wav" "$loop"
    fi
    dir=$WORK/run-$n
    write_run "$dir" "$n" "$wav"
    run "$dir" "$RUN_SECONDS"
    read -r wall user sys rss <"$dir/time.txt"
    wcpu=$(cat "$dir/cpu.txt")
    t0=$(started_at "$dir")
    window=$(calc "$(stopped_at "$dir") - $t0" 3)
    read -r processed kept lo hi < <(jq -r '[([.birds[].seconds_processed] | add),
        ([.birds[].files_kept] | add), ([.birds[].seconds_processed] | min),
        ([.birds[].seconds_processed] | max)] | @tsv' "$dir/summary.json")
    total=$(calc "$processed / $window" 0)
    # Audio processed up to the CPU sample just before the stop, over the window's CPU time.
    per_cpu=$(calc "$processed * $RUN_SECONDS / $window / $wcpu" 0)
    per_cpu_ratio[$n]=$(calc "$per_cpu / $sox_per_cpu" 2)
    say "| $n | $(((n + 7) / 8)) | $loop | $t0 | $wall | $(calc "$user + $sys" 1) | $wcpu | $(calc "$rss / 1024" 1) | $kept | $(calc "$processed / $n / $window" 0) ($(calc "$lo / $window" 0)-$(calc "$hi / $window" 0)) | $total | $(calc "$total / $sox_factor" 2) | $per_cpu | ${per_cpu_ratio[$n]} |"
    rm -rf "$dir/temp" "$dir/completed"
    [[ $wav == "$full" ]] || rm -f "$wav"
done

# --- start-up -------------------------------------------------------------------------------
# Each case runs for a thousandth of a second (`--seconds 0.001`), so that the process's wall
# time is its whole start: loading the modules, the device listing, every stream's open and the
# captures' loads, then the stop and the exit. "engine start s" is the part from the engine's
# start call to its "started" notification.
if [[ -n $STARTUP ]]; then
    say ""
    say "start-up: every channel looping one song; the whole process with --seconds 0.001"
    say "| birds | tasks | song loop s | engine start s | process wall s | CPU s | max RSS MiB |"
    say "|---|---|---|---|---|---|---|"
    for case in $STARTUP; do
        n=${case%%:*}
        want=${case##*:}
        loop=$(loop_for "$n")
        ((loop < want)) || loop=$want
        wav=$WORK/song-$loop.wav
        song "$wav" "$loop"
        dir=$WORK/start-$n-$loop
        write_run "$dir" "$n" "$wav"
        /usr/bin/time -f '%e %U %S %M' -o "$dir/time.txt" "$warblex" run "$dir/session.toml" \
            --seconds 0.001 --events "$dir/events.jsonl" >"$dir/out.txt" 2>&1 ||
            { echo "e2e.sh: warblex run failed in $dir:" >&2; tail -20 "$dir/out.txt" >&2; exit 1; }
        read -r wall user sys rss <"$dir/time.txt"
        say "| $n | $(((n + 7) / 8)) | $loop | $(started_at "$dir") | $wall | $(calc "$user + $sys" 2) | $(calc "$rss / 1024" 1) |"
        rm -rf "$dir"
        [[ $wav == "$full" ]] || rm -f "$wav"
    done
fi

# --- real time ------------------------------------------------------------------------------
if ((REALTIME_BIRDS > 0)); then
    ncpus=$(awk -v c="$REALTIME_CPUS" 'BEGIN { print split(c, a, ",") }')
    rtwav=$WORK/song-$REALTIME_LOOP.wav
    song "$rtwav" "$REALTIME_LOOP"
    dir=$WORK/realtime
    write_run "$dir" "$REALTIME_BIRDS" "$rtwav" realtime
    run "$dir" "$REALTIME_SECONDS" "$REALTIME_CPUS"
    read -r _ _ _ rss <"$dir/time.txt"
    wcpu=$(cat "$dir/cpu.txt")
    t0=$(started_at "$dir")
    window=$(calc "$(stopped_at "$dir") - $t0" 3)
    read -r processed kept < <(jq -r '[([.birds[].seconds_processed] | add),
        ([.birds[].files_kept] | add)] | @tsv' "$dir/summary.json")
    say ""
    say "real time: $REALTIME_BIRDS birds, realtime-clock tasks of 8 channels looping a $REALTIME_LOOP s song, on cores $REALTIME_CPUS, $REALTIME_SECONDS s"
    say "| birds | start s | window CPU s | CPU % of the $ncpus cores | max RSS MiB | audio s/s per bird | files kept |"
    say "|---|---|---|---|---|---|---|"
    say "| $REALTIME_BIRDS | $t0 | $wcpu | $(calc "100 * $wcpu / ($REALTIME_SECONDS * $ncpus)" 1) | $(calc "$rss / 1024" 1) | $(calc "$processed / $REALTIME_BIRDS / $window" 3) | $kept |"
    rm -rf "$dir"
fi

# --- memory per bird ------------------------------------------------------------------------
memwav=$WORK/song-5.wav
song "$memwav" 5
say ""
say "memory: runs of $MEMORY_SECONDS s on a 5 s song loop"
say "| birds | max RSS KiB | (RSS - RSS(1)) / (N-1), KiB per bird |"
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
        say "| $n | $rss | $(calc "($rss - $rss1) / ($n - 1)" 0) |"
    fi
    rm -rf "$dir"
done

say ""
say "per CPU second per channel, warblex over sox (target >= 5 at 1, 8 and 64 birds)"
for n in $BIRDS; do
    say "$n birds: ${per_cpu_ratio[$n]} x"
done
