#!/usr/bin/env python3
"""The program's playback figures as ratios to the best peer of the same run.
usage: ratios.py RESULTS_DIR (the JSON files bench/app/playback.sh writes)"""
import json
import os
import statistics
import sys

PEERS = ("mpv", "gst-play", "cvlc")


def load(results, kind, label):
    path = os.path.join(results, "%s.mp3.%s.json" % (kind, label))
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return json.load(f)


def median(summary):
    return summary["median"] if summary and summary.get("n") else None


def peak_memory(result):
    """Median peak RSS of the measured runs, read even when the runs count as
    failed (a window that plays nothing)."""
    values = [r["maxrss_mb"] for r in result["runs"] if not r.get("warmup") and r.get("maxrss_mb")]
    return statistics.median(values) if values else None


def best_peer(results, kind, key):
    best = None
    for label in PEERS:
        result = load(results, kind, label)
        value = result and median(result["summary"] if kind == "ttfa" else result[key])
        if value is not None and (best is None or value < best[1]):
            best = (label, value)
    return best


def line(name, value, unit, peer, goal):
    if value is None:
        print("%-34s n/a" % name)
        return
    text = "%-34s %.3f %s" % (name, value, unit)
    if peer:
        text += "   best peer %s %.3f %s   ratio %.2f (goal <= %s)" % (peer[0], peer[1], unit, value / peer[1], goal)
    print(text)


def main(results):
    ttfa = load(results, "ttfa", "kestrune")
    line("launch to first audio", ttfa and median(ttfa["summary"]), "s", best_peer(results, "ttfa", None), "1.5")
    cpu_peer = best_peer(results, "cost", "cpu_per_60s")
    for label, goal in (("kestrune-shown", "2.0"), ("kestrune-tray", "1.2")):
        cost = load(results, "cost", label)
        line("CPU s per 60 s, " + label.split("-")[1], cost and median(cost["cpu_per_60s"]), "s", cpu_peer, goal)
    shown = load(results, "cost", "kestrune-shown")
    empty = load(results, "cost", "empty-qt-window")
    if shown and empty:
        program, window = peak_memory(shown), peak_memory(empty)
        if program and window:
            print("%-34s %.1f MB   empty Qt main window %.1f MB   ratio %.2f"
                  % ("peak memory, playing", program, window, program / window))


if __name__ == "__main__":
    main(sys.argv[1])
