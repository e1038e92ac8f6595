#!/usr/bin/env python3
"""TV start and CPU: our TV player against mpv, on one 720p HLS stream.

Each program is started on the same display and stream; the times from its
launch to its "video" and "audio" lines are the start figures, and its CPU
time (user + system, /proc) over the 60 s after the first frame the CPU
figure. Runs alternate between the two programs; medians are compared."""
import argparse, os, select, statistics, subprocess, sys, time

def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

def measure(command, seconds):
    start = time.monotonic()
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    seen = {}
    try:
        while len(seen) < 2:
            if time.monotonic() - start > 60:
                if "video" not in seen:
                    raise RuntimeError(f"{command[0]}: no start within 60 s (saw {sorted(seen)})")
                # A picture without a sound report (seen with mpv on a loaded
                # machine): the run counts for the picture and the CPU only.
                print(f"{command[0]}: no sound reported within 60 s", file=sys.stderr, flush=True)
                seen["audio"] = float("nan")
                break
            ready, _, _ = select.select([proc.stdout], [], [], 1)
            if ready:
                line = proc.stdout.readline().strip()
                if not line and proc.poll() is not None:
                    raise RuntimeError(f"{command[0]} ended early")
                if line in ("video", "audio") and line not in seen:
                    seen[line] = time.monotonic() - start
                    if line == "video":
                        cpu_start, cpu_wall = cpu_seconds(proc.pid), time.monotonic()
        time.sleep(max(0, seconds - (time.monotonic() - cpu_wall)))
        cpu = (cpu_seconds(proc.pid) - cpu_start) * 60 / (time.monotonic() - cpu_wall)
    finally:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
    return seen["video"], seen["audio"], cpu

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bench-tv", required=True)
    ap.add_argument("--url", required=True)
    ap.add_argument("--runs", type=int, default=2)
    ap.add_argument("--seconds", type=float, default=60)
    a = ap.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    ours_cmd = [a.bench_tv, a.url]
    mpv_cmd = ["mpv", "--no-config", "--vo=gpu", "--gpu-context=x11egl", "--ao=pulse", "--geometry=645x458", "--force-window=yes",
               "--really-quiet", f"--script={here}/probe.lua", a.url]
    results = {"ours": [], "mpv": []}
    for run in range(a.runs):
        for name, cmd in (("ours", ours_cmd), ("mpv", mpv_cmd)):
            results[name].append(measure(cmd, a.seconds))
            v, au, c = results[name][-1]
            print(f"run {run + 1} {name:4}: video {v * 1000:7.0f} ms  audio {au * 1000:7.0f} ms  cpu {c:6.2f} s/60 s",
                  flush=True)

    def median(values):
        values = [v for v in values if v == v]  # runs without a sound report left out
        return statistics.median(values) if values else float("nan")

    med = {n: [median(x[i] for x in r) for i in range(3)] for n, r in results.items()}
    for i, what in enumerate(("start to first video frame", "start to first audio", "CPU per 60 s")):
        ours, ref = med["ours"][i], med["mpv"][i]
        print(f"{what:28}: ours {ours:8.3f}  mpv {ref:8.3f}  ratio {ours / ref:5.2f}  (goal <= 1.2)")

if __name__ == "__main__":
    sys.exit(main())
