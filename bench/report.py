"""Turns the raw benchmark output of scripts/bench into docs/benchmarks.md."""

import json
import os
import platform
import statistics
import subprocess
import sys
import time

# report.py WORK              the whole report, printed
# report.py --startup WORK DOC the start-up rows of DOC (docs/benchmarks.md) measured
#                              again, the rest of it as it was, printed
startup_only = sys.argv[1] == "--startup"
work = sys.argv[2] if startup_only else sys.argv[1]


def cpu():
    for line in open("/proc/cpuinfo"):
        if line.startswith("model name"):
            return line.split(":", 1)[1].strip()
    return platform.processor()


def read_startup(name):
    runs = {"bare": [], "bare-cjk": [], "renshi": []}
    for line in open(os.path.join(work, name)):
        program, *fields = line.split()
        values = dict(field.split("=") for field in fields)
        runs[program].append((float(values["ms"]), int(values["peak_kib"])))
    return runs


startup = read_startup("startup.txt")
startup_nobus = read_startup("startup-nobus.txt")


def verdict(ok):
    return "met" if ok else "**missed**"


def median(program, index, runs=startup):
    return statistics.median(sample[index] for sample in runs[program])


bare_ms, renshi_ms = median("bare", 0), median("renshi", 0)
bare_kib, renshi_kib = median("bare", 1), median("renshi", 1)
cjk_ms, cjk_kib = median("bare-cjk", 0), median("bare-cjk", 1)
nobus_bare_ms, nobus_renshi_ms = median("bare", 0, startup_nobus), median("renshi", 0, startup_nobus)
nobus_cjk_ms = median("bare-cjk", 0, startup_nobus)
nobus_bare_kib, nobus_renshi_kib = median("bare", 1, startup_nobus), median("renshi", 1, startup_nobus)
nobus_cjk_kib = median("bare-cjk", 1, startup_nobus)

# The floor that counts is the bare window with Chinese text: the login window cannot show
# its text without loading the same faces.
startup_rows = [
    ("start to login window active", "%.0f ms; bare window with Chinese text: %.0f ms = %.2f× (bare Qt window: %.0f ms = %.2f×)" % (
        renshi_ms, cjk_ms, renshi_ms / cjk_ms, bare_ms, renshi_ms / bare_ms),
     "≤ 1.25× bare window with Chinese text", verdict(renshi_ms <= 1.25 * cjk_ms)),
    ("peak memory at the login window", "%.1f MiB; bare window with Chinese text: %.1f MiB = %.2f× (bare: %.1f MiB = %.2f×)" % (
        renshi_kib / 1024, cjk_kib / 1024, renshi_kib / cjk_kib, bare_kib / 1024, renshi_kib / bare_kib),
     "≤ 1.2× bare window with Chinese text", verdict(renshi_kib <= 1.2 * cjk_kib)),
    ("the same without a session bus: start to login window active", "%.0f ms; bare window with Chinese text: %.0f ms = %.2f× (bare: %.0f ms = %.2f×)" % (
        nobus_renshi_ms, nobus_cjk_ms, nobus_renshi_ms / nobus_cjk_ms, nobus_bare_ms, nobus_renshi_ms / nobus_bare_ms),
     "for comparison", ""),
    ("the same without a session bus: peak memory", "%.1f MiB; bare window with Chinese text: %.1f MiB = %.2f× (bare: %.1f MiB = %.2f×)" % (
        nobus_renshi_kib / 1024, nobus_cjk_kib / 1024, nobus_renshi_kib / nobus_cjk_kib, nobus_bare_kib / 1024,
        nobus_renshi_kib / nobus_bare_kib),
     "for comparison", ""),
]


# The paragraph under the report's first line, which says how start-up is measured.
startup_text = [
    "Start-up is measured on Xvfb with openbox and, as in a desktop session, a session bus:",
    "from the program's start until the window manager reports its window active",
    "(`bench/startup_probe`: a mapped window of the program, named active after the start),",
    "alternating %d runs of each program; \"bare window with Chinese" % len(startup["bare"]),
    "text\" is the same window with two labels in the Simplified-Chinese faces the program",
    "uses (`bench/bare_cjk_window`), to show what loading those faces costs on its own. Peak",
    "memory is the process's VmHWM at that moment. The same runs without a session bus are",
    "shown for comparison: there the toolkit's accessibility support, which connects to the",
    "bus as soon as a window holds text, first starts a bus daemon of its own (dbus-launch);",
    "the bare window holds no text and meets that cost only after its window is up. The sign-in, activation and",
    "grid figures are measured in process on the offscreen platform; table figures are",
    "Google Benchmark medians of 5 repetitions. Earlier one-off measurements, made by hand",
    "before and after particular changes, are in [benchmarks-history.md](benchmarks-history.md).",
]


def table_row(cells):
    return "| %s |" % " | ".join(cells)


if startup_only:
    # The paragraph under the first line and the start-up rows, found by their first cell,
    # are written again; the other rows and the rest of the text stay as they are.
    by_name = {row[0]: row for row in startup_rows}
    note = ("Start-up rows measured again by `scripts/bench --startup` on %s; the other figures"
            " are from the date above." % time.strftime("%Y-%m-%d"))
    lines = open(sys.argv[3], encoding="utf-8").read().splitlines()
    first = next(i for i, line in enumerate(lines) if line.startswith("Written by `scripts/bench`"))
    end = lines.index("", first)  # the paragraph ends at the first empty line
    out = lines[:first + 1] + [note] + startup_text
    for line in lines[end:]:
        cells = [cell.strip() for cell in line.strip("|").split("|")] if line.startswith("| ") else []
        if cells and cells[0] in by_name:
            line = table_row(by_name.pop(cells[0]))
        out.append(line)
    if by_name:
        sys.exit("report.py: no row for %s in %s" % (", ".join(by_name), sys.argv[3]))
    print("\n".join(out))
    sys.exit(0)

# Google Benchmark: median of 5 repetitions, per benchmark and row count.
table = {}
for entry in json.load(open(os.path.join(work, "table.json")))["benchmarks"]:
    if entry.get("aggregate_name") == "median":
        name, rows = entry["run_name"].split("/")
        unit = entry["time_unit"]
        factor = {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[unit]
        table[(name, int(rows))] = entry["real_time"] * factor  # ms

gui = {}
for line in open(os.path.join(work, "results.txt")):
    name, value, unit = line.split()
    gui[name] = float(value)

signin_overhead = gui["signin_enter_to_main_active"] - gui["password_check"]

rows = list(startup_rows)
for count in (10_000, 100_000, 1_000_000):
    rows.append(("`Locate` by 编号, %s rows (median)" % format(count, ","), "%.4f ms" % table[("BM_Locate", count)],
                 "< 0.2 ms", verdict(table[("BM_Locate", count)] < 0.2)))
for count in (10_000, 100_000, 1_000_000):
    rows.append(("`Open` of the personnel table, %s rows" % format(count, ","), "%.3f ms" % table[("BM_Open", count)],
                 "< 5 ms", verdict(table[("BM_Open", count)] < 5)))
# Reading a row by position (the grid's path), per row. Whether it reads as fast as before
# text cells were read cut can only be told by runs alternating the code before and after
# on the same machine: this one's speed moves by a third from one run to the next. Those
# series are in docs/benchmarks-history.md; this run's figures are shown as measured.
short_us = table[("BM_ReadRowsShort", 100_000)] * 1000
full_us = table[("BM_ReadRowsFullWidth", 100_000)] * 1000
post_plain = table[("BM_PostPermission", 0)]
post_recorded = table[("BM_PostPermission", 1)]
rows += [
    ("a permission row saved, without a journal (median)", "%.2f ms" % post_plain, "for comparison", ""),
    ("the same save with its journal record, as the windows save it: one commit of the table's "
     "file, the record moving into 日志.db at the event loop's next turn (median)",
     "%.2f ms (+%.2f ms)" % (post_recorded, post_recorded - post_plain), "≤ +1 ms",
     verdict(post_recorded - post_plain <= 1)),
    ("the same save where a journal is there but the write records nothing (median)",
     "%.2f ms" % table[("BM_PostPermission", 2)], "as without a journal", ""),
    ("the recorded save in a tool, without an event loop: the save and the record's move, "
     "one commit over both files, waited for together (median)",
     "%.2f ms" % table[("BM_PostPermission", 3)], "for comparison", ""),
]
rows += [
    ("a row read by position, 100,000 rows, every text cell at its column's full width (median)",
     "%.2f µs" % full_us,
     "as fast as before cells were read cut: alternating runs in "
     "[benchmarks-history.md](benchmarks-history.md)", "see there"),
    ("the same with the usual short cells (median)",
     "%.2f µs (full width: %.2f×)" % (short_us, full_us / short_us), "for comparison", ""),
]
rows += [
    ("sign-in: Enter in the password box to main window active (median)",
     "%.1f ms = password check %.1f ms + %.1f ms" % (gui["signin_enter_to_main_active"], gui["password_check"], signin_overhead),
     "≤ check + 20 ms", verdict(signin_overhead <= 20)),
    ("a sign-in the limit refuses (a locked account): the answer, without a password check (median)",
     "%.3f ms" % gui["signin_refused"], "< 5 ms", verdict(gui["signin_refused"] < 5)),
    ("main window activation step, 1,000-row permission table (median)", "%.3f ms" % gui["main_activation_step"],
     "< 2 ms", verdict(gui["main_activation_step"] < 2)),
    ("permission window activation, 1,000,000-row personnel table", "%.1f ms (QSqlTableModel + QTableView: %.1f ms)" % (gui["form3_activation"], gui["qsql_activation"]),
     "< 100 ms", verdict(gui["form3_activation"] < 100)),
    ("Ctrl+End to the last of 1,000,000 operators", "%.1f ms, row %d (QSqlTableModel + QTableView: %.0f ms, row %d)" % (
        gui["grid_ctrl_end"], gui["grid_last_row"], gui["qsql_ctrl_end"], gui["qsql_last_row"]),
     "< 50 ms", verdict(gui["grid_ctrl_end"] < 50)),
    ("memory growth for that window and Ctrl+End", "%.1f MiB (QSqlTableModel + QTableView: %.1f MiB)" % (gui["grid_memory_growth"], gui["qsql_memory_growth"]),
     "< 50 MB", verdict(gui["grid_memory_growth"] * 1.048576 < 50)),
    ("工号管理 opening, 1,000,000-row personnel table", "%.1f ms" % gui["operators_activation"],
     "< 150 ms", verdict(gui["operators_activation"] < 150)),
    ("Ctrl+End to the last of 1,000,000 operators in 工号管理 (状态 worked out per painted row)",
     "%.1f ms, row %d" % (gui["operators_ctrl_end"], gui["operators_last_row"]),
     "< 50 ms", verdict(gui["operators_ctrl_end"] < 50)),
    ("memory growth for 工号管理 and Ctrl+End", "%.1f MiB" % gui["operators_memory_growth"],
     "< 50 MB", verdict(gui["operators_memory_growth"] * 1.048576 < 50)),
    ("数据浏览 opening from the menu, %d-row journal (median; the first time, the window made: %.1f ms)" % (
        gui["journal_rows"], gui["journal_first_open"]),
     "%.1f ms" % gui["journal_open"], "< 150 ms",
     verdict(max(gui["journal_open"], gui["journal_first_open"]) < 150)),
    ("数据浏览: Ctrl+End to the oldest row", "%.1f ms, row %d" % (
        gui["journal_ctrl_end"], gui["journal_ctrl_end_row"]), "< 50 ms",
     verdict(gui["journal_ctrl_end"] < 50)),
    ("数据浏览: 查询 by operator (median)", "%.1f ms, %d rows" % (
        gui["journal_filter_operator"], gui["journal_filter_rows"]), "< 50 ms",
     verdict(gui["journal_filter_operator"] < 50)),
    ("memory growth for 数据浏览, Ctrl+End and 查询", "%.1f MiB" % gui["journal_memory_growth"],
     "for comparison", ""),
    ("backup of the 1,000,000-operator tables: one moment, copied, checked, hashed (median of 5)",
     "%.0f ms, peak memory %.1f MiB" % (gui["backup_ms"], gui["backup_peak_mib"]),
     "< 3 s, < 100 MB", verdict(gui["backup_ms"] < 3000 and gui["backup_peak_mib"] * 1.048576 < 100)),
    ("姓名拼音 and 拼音缩写 of 1,000,000 names (median of 3 passes; the first pass, every character's reading made then from ICU: %.0f ms)" % gui["pinyin_million_first_ms"],
     "%.0f ms" % gui["pinyin_million_ms"], "< 5 s",
     verdict(max(gui["pinyin_million_ms"], gui["pinyin_million_first_ms"]) < 5000)),
]

print("# Benchmarks")
print()
print("Written by `scripts/bench` on %s, %s, %d cores; Release build." % (
    time.strftime("%Y-%m-%d"), cpu(), len(os.sched_getaffinity(0))))
print("\n".join(startup_text))
print()
print("| what | measured | target | |")
print("|---|---|---|---|")
for what, measured, target, ok in rows:
    print(table_row((what, measured, target, ok)))

# The table objects on a database server beside the same on the files, measured in the
# same run; Qt's SQL module beside both where it does the same work.
server_version = open(os.path.join(work, "server-version.txt")).read().strip()
server_signin_overhead = gui["server_signin_enter_to_main_active"] - gui["server_password_check"]
desk_signin_overhead = gui["desk_signin_enter_to_main_active"] - gui["desk_password_check"]


def flat(store):
    return gui["%s_locate_1000000" % store] <= 1.5 * gui["%s_locate_10000" % store]


server_rows = []
for count in (10_000, 100_000, 1_000_000):
    qsql = ("%.3f ms / %.3f ms" % (gui["qsql_locate_%d" % count], gui["server_qsql_locate_%d" % count])
            if "qsql_locate_%d" % count in gui else "")
    server_rows.append((
        "`Locate` by 编号, %s rows (median of 2,001)" % format(count, ","),
        "%.3f ms" % gui["files_locate_%d" % count], "%.3f ms" % gui["server_locate_%d" % count],
        "%.3f ms" % gui["desk_locate_%d" % count], qsql,
        "< 0.5 ms" if count < 1_000_000 else "< 0.5 ms, flat (≤ 1.5× the 10,000-row figure)",
        verdict(all(gui["%s_locate_%d" % (store, count)] < 0.5 and (count < 1_000_000 or flat(store))
                    for store in ("server", "desk")))))
server_rows += [
    ("sign-in: Enter in the password box to main window active (median of 15)",
     "%.1f ms = check %.1f ms + %.1f ms" % (gui["signin_enter_to_main_active"], gui["password_check"], signin_overhead),
     "%.1f ms = check %.1f ms + %.1f ms" % (gui["server_signin_enter_to_main_active"], gui["server_password_check"],
                                            server_signin_overhead),
     "%.1f ms = check %.1f ms + %.1f ms" % (gui["desk_signin_enter_to_main_active"], gui["desk_password_check"],
                                            desk_signin_overhead),
     "", "≤ check + 25 ms; through the functions (the check on the server) ≤ check + 30 ms",
     verdict(server_signin_overhead <= 25 and desk_signin_overhead <= 30)),
    ("main window activation step, 1,000 permission rows (median of 101)",
     "%.3f ms" % gui["main_activation_step"], "%.3f ms" % gui["server_main_activation_step"],
     "%.3f ms" % gui["desk_main_activation_step"], "",
     "< 5 ms", verdict(gui["server_main_activation_step"] < 5 and gui["desk_main_activation_step"] < 5)),
    ("the same step's table work alone: close, open, find the row (median of 501)",
     "%.3f ms" % gui["files_activation_step"], "%.3f ms" % gui["server_activation_step"],
     "%.3f ms" % gui["desk_activation_step"], "", "for comparison", ""),
    ("permission window activation, 1,000,000 operators",
     "%.1f ms" % gui["form3_activation"], "%.1f ms" % gui["server_form3_activation"],
     "%.1f ms" % gui["desk_form3_activation"],
     "%.1f ms / %.1f ms" % (gui["qsql_activation"], gui["server_qsql_activation"]),
     "< 300 ms", verdict(gui["server_form3_activation"] < 300 and gui["desk_form3_activation"] < 300)),
    ("Ctrl+End to the last of 1,000,000 operators",
     "%.1f ms, row %d" % (gui["grid_ctrl_end"], gui["grid_last_row"]),
     "%.1f ms, row %d" % (gui["server_grid_ctrl_end"], gui["server_grid_last_row"]),
     "%.1f ms, row %d" % (gui["desk_grid_ctrl_end"], gui["desk_grid_last_row"]),
     "%.0f ms, row %d / %.0f ms, row %d" % (gui["qsql_ctrl_end"], gui["qsql_last_row"],
                                          gui["server_qsql_ctrl_end"], gui["server_qsql_last_row"]),
     "< 100 ms", verdict(gui["server_grid_ctrl_end"] < 100 and gui["desk_grid_ctrl_end"] < 100)),
    ("memory growth for that window and Ctrl+End",
     "%.1f MiB" % gui["grid_memory_growth"], "%.1f MiB" % gui["server_grid_memory_growth"],
     "%.1f MiB" % gui["desk_grid_memory_growth"],
     "%.1f MiB / %.1f MiB" % (gui["qsql_memory_growth"], gui["server_qsql_memory_growth"]),
     "< 60 MB", verdict(max(gui["server_grid_memory_growth"], gui["desk_grid_memory_growth"]) * 1.048576 < 60)),
    ("工号管理 opening, 1,000,000 operators",
     "%.1f ms" % gui["operators_activation"], "%.1f ms" % gui["server_operators_activation"],
     "%.1f ms" % gui["desk_operators_activation"], "",
     "< 300 ms", verdict(gui["server_operators_activation"] < 300 and gui["desk_operators_activation"] < 300)),
    ("Ctrl+End to the last of 1,000,000 operators in 工号管理",
     "%.1f ms, row %d" % (gui["operators_ctrl_end"], gui["operators_last_row"]),
     "%.1f ms, row %d" % (gui["server_operators_ctrl_end"], gui["server_operators_last_row"]),
     "%.1f ms, row %d" % (gui["desk_operators_ctrl_end"], gui["desk_operators_last_row"]), "",
     "< 100 ms", verdict(gui["server_operators_ctrl_end"] < 100 and gui["desk_operators_ctrl_end"] < 100)),
    ("backup of the tables, 1,000,000 operators, as table files (median of 5; peak memory)",
     "%.0f ms, %.1f MiB" % (gui["backup_ms"], gui["backup_peak_mib"]),
     "%.0f ms, %.1f MiB" % (gui["server_backup_ms"], gui["server_backup_peak_mib"]),
     "refused: the role may not read the hashes", "",
     "< 10 s, < 100 MB", verdict(gui["server_backup_ms"] < 10000 and gui["server_backup_peak_mib"] * 1.048576 < 100)),
    ("a permission row saved through the functions, with the server's journal record / without a journal (median of 201)",
     "", "", "%.2f ms / %.2f ms (+%.2f ms)" % (gui["desk_save_recorded"], gui["desk_save_unrecorded"],
                                              gui["desk_save_recorded"] - gui["desk_save_unrecorded"]), "",
     "≤ +1 ms", verdict(gui["desk_save_recorded"] - gui["desk_save_unrecorded"] <= 1)),
    ("eight workstations (processes), 1,000 lookup-and-save cycles each, at once: throughput",
     "%.0f cycles/s" % gui["files_eight_cycles_per_s"], "%.0f cycles/s" % gui["server_eight_cycles_per_s"],
     "%.0f cycles/s" % gui["desk_eight_cycles_per_s"], "", "report", ""),
    ("the same: slowest cycle",
     "%.0f ms" % gui["files_eight_slowest_cycle"], "%.0f ms" % gui["server_eight_slowest_cycle"],
     "%.0f ms" % gui["desk_eight_slowest_cycle"], "", "report", ""),
    ("the same: cycles that showed an error",
     "{:,} of 8,000".format(int(gui["files_eight_errors"])),
     "{:,} of 8,000".format(int(gui["server_eight_errors"])),
     "{:,} of 8,000".format(int(gui["desk_eight_errors"])), "",
     "none", verdict(gui["server_eight_errors"] == 0 and gui["desk_eight_errors"] == 0)),
    ("the same: rows not as their workstation's last save left them",
     "%d of 8" % gui["files_eight_rows_lost"], "%d of 8" % gui["server_eight_rows_lost"],
     "%d of 8" % gui["desk_eight_rows_lost"], "",
     "none", verdict(gui["server_eight_rows_lost"] == 0 and gui["desk_eight_rows_lost"] == 0)),
]
print()
print("## Table objects on a database server")
print()
print("The same operations on the files and, in the same run, on a local PostgreSQL %s" % server_version)
print("cluster over its Unix socket (fsync on), which `scripts/bench` starts and stops; the")
print("server's data set is that of the files, made by the server itself. \"On the server\" reads")
print("the tables directly (the owner's role); \"through the functions\" is a desk's role on the")
print("same data set, which reaches it only through the server's own functions, signed in first")
print("(the password checked on the server). Sign-in, the activation step and the permission")
print("window are `bench_signin` and `bench_grid` on a data directory that names the server; the")
print("lookups, the table work of the step and the eight workstations are `bench_server`.")
print("\"Qt's SQL module\" is `QSqlTableModel` + `QTableView` (`bench_grid_qsql`) and a prepared,")
print("bound `QSqlQuery` for the lookup (`bench_locate_qsql`), through Qt's SQLite driver on the")
print("files / its PostgreSQL driver on the server (read directly). The targets are the server's;")
print("the files' own targets are in the table above.")
print()
print("| what | on the files | on the server | through the functions | Qt's SQL module, files / server | target | |")
print("|---|---|---|---|---|---|---|")
for row in server_rows:
    print("| %s |" % " | ".join(row))

# The fault trials' "TRIAL name trials=N failures=N key=value ..." lines, when they ran.
trials_path = os.path.join(work, "trials.txt")
if os.path.exists(trials_path):
    trial_names = {
        "kill-tool": "renshi-admin killed (kill -9) at a random moment of a write",
        "kill-table-layer": "a process writing through table objects killed at a random moment",
        "writers-at-once": "rounds of 8 tool runs (each number twice) and 20 table-object writes at once",
        "mutated-files": "table files with bit flips, cuts, other page sizes, overwritten page headers, read whole",
    }
    print()
    print("## Fault trials")
    print()
    print("`tests/trials` with `RENSHI_LONG_TRIALS=1` (scripts/test runs the same with small")
    print("counts). A failure is a file that fails the integrity check afterwards, an")
    print("acknowledged write missing, a duplicate, a \"locked\" error while the other side")
    print("finishes within the busy timeout, or a damaged file read as a good one.")
    print("For the mutated files, \"unsound\" are those failing the engine's integrity check,")
    print("\"caught-while-reading\" those whose rows already could not be read; the file check")
    print("that `renshi-admin list` runs caught the rest; \"read-good\" passed the check and read")
    print("the same rows as the engine's own reading.")
    print()
    print("| trial | trials | failures | details |")
    print("|---|---|---|---|")
    for line in open(trials_path):
        fields = line.split()
        if len(fields) < 4:
            continue
        values = dict(f.split("=", 1) for f in fields[2:] if "=" in f)
        details = ", ".join("%s %s" % (k, v) for k, v in values.items() if k not in ("trials", "failures"))
        print("| %s | %s | %s | %s |" % (trial_names.get(fields[1], fields[1]), values.get("trials", "?"),
                                         values.get("failures", "?"), details))
