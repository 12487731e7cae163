#!/usr/bin/env python3
"""Start-up and idle cost of Veltrane against a bare engine window, alternating runs.

For each program: the time from exec to the page's load event (the page reports it to the
benchmark's own server), the PSS summed over the UI process and its web and network processes at
that moment, and then, with the page idle for IDLE seconds, the UI process's CPU time and
context switches (wake-ups). Run under a display (tests/with-display.sh).

Start-up is also taken over PAIRS more alternating pairs that end at the load event: one start
is about half a second, and the machine's load moves over seconds, so many short pairs give a
steadier ratio than the few long rounds that measure idle cost. Its ratio is the median of the
per-pair ratios over all the pairs, as the page benchmarks give theirs.

usage: startup_bench.py VELTRANE BARE PORT [RUNS] [IDLE] [PAIRS]
"""

import http.server
import os
import statistics
import subprocess
import sys
import threading
import time

PAGE = b"""<!doctype html><title>bench</title><p>benchmark page</p>
<script>addEventListener('load', () => fetch('/loaded'));</script>"""


class Server(http.server.ThreadingHTTPServer):
    loaded = None


class Page(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/loaded":
            self.server.loaded.set()
            body = b""
        else:
            body = PAGE
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def tree(pid):
    """The process and all its descendants."""
    found, frontier = [pid], [pid]
    while frontier:
        parent = frontier.pop()
        try:
            children = open(f"/proc/{parent}/task/{parent}/children").read().split()
        except OSError:
            continue
        for child in map(int, children):
            found.append(child)
            frontier.append(child)
    return found


def pss_kib(pid):
    try:
        for line in open(f"/proc/{pid}/smaps_rollup"):
            if line.startswith("Pss:"):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wakeups(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            for line in open(f"/proc/{pid}/task/{task}/status"):
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
        except OSError:
            pass
    return total


def measure(command, server, idle):
    """(start-up, PSS, idle CPU, idle wake-ups); with no idle time, only start-up and PSS."""
    server.loaded = threading.Event()
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not server.loaded.wait(60):
            raise RuntimeError(f"{command[0]} never loaded the page")
        elapsed = time.monotonic() - start
        pss = sum(pss_kib(pid) for pid in tree(process.pid)) / 1024
        if idle is None:
            return elapsed, pss
        time.sleep(1)  # let the first paint and its follow-ups settle before counting idle cost
        cpu, wakes = cpu_seconds(process.pid), wakeups(process.pid)
        time.sleep(idle)
        return elapsed, pss, cpu_seconds(process.pid) - cpu, wakeups(process.pid) - wakes
    finally:
        process.terminate()
        process.wait(10)


def main():
    veltrane, bare, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    idle = float(sys.argv[5]) if len(sys.argv) > 5 else 10.0
    pairs = int(sys.argv[6]) if len(sys.argv) > 6 else 20
    server = Server(("127.0.0.1", port), Page)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    programs = {"veltrane": [veltrane], "bare": [bare, f"http://127.0.0.1:{port}/"]}
    results = {name: [] for name in programs}
    for run in range(runs + 1):  # the first round warms caches and is not counted
        for name, command in programs.items():
            sample = measure(command, server, idle)
            if run:
                results[name].append(sample)
    # Start-up over every pair: the idle rounds' and the start-ups alone.
    starts = {name: [sample[0] for sample in results[name]] for name in programs}
    for _ in range(pairs):
        for name, command in programs.items():
            starts[name].append(measure(command, server, None)[0])
    server.shutdown()

    def median(name, index):
        return statistics.median(starts[name] if index == 0 else [sample[index] for sample in results[name]])

    rows = [("start-up to load (ms)", 0, 1000.0), ("PSS at load (MiB)", 1, 1.0),
            (f"idle CPU over {idle:g} s (ms)", 2, 1000.0), (f"idle wake-ups over {idle:g} s", 3, 1.0)]
    print(f"{'row':32} {'veltrane':>10} {'bare':>10} {'ratio':>7}")
    for label, index, scale in rows:
        ours, theirs = median("veltrane", index) * scale, median("bare", index) * scale
        if index == 0:
            ratio = f"{statistics.median(a / b for a, b in zip(starts['veltrane'], starts['bare'])):.2f}"
        else:
            ratio = f"{ours / theirs:.2f}" if theirs else "-"
        print(f"{label:32} {ours:10.1f} {theirs:10.1f} {ratio:>7}")


if __name__ == "__main__":
    main()
