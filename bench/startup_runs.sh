#!/usr/bin/env bash
# Alternates start-up probes of the bare window, the bare window with Chinese text and
# renshi on the current display, appending "<program> ms=<ms> peak_kib=<kib>" lines.
#   startup_runs.sh RUNS OUTPUT BUILD_DIR RENSHI_PROGRAM
set -euo pipefail
runs=$1 output=$2 build=$3 renshi=$4
for ((i = 0; i < runs; i++)); do
    echo "bare $("$build/startup_probe" bare "$build/bare_window")" >>"$output"
    echo "bare-cjk $("$build/startup_probe" bare-cjk "$build/bare_cjk_window")" >>"$output"
    echo "renshi $("$build/startup_probe" Form1 "$renshi")" >>"$output"
done
