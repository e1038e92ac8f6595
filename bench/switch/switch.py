#!/usr/bin/env python3
"""Station switch time: from the command for station B while station A plays
to B's first audio at the sound server, for our player and for mpv switching
the same streams with "loadfile" over its IPC socket, in the same run.

usage: switch.py --harness DIR --bench-switch PATH [-n SWITCHES] [--streams mp3,aac,hls] [--json FILE]

DIR is the radio player benchmark harness with its services started: its
440 Hz streams are the A stations. The B stations are 1 kHz streams of the
same kinds that this script starts beside them (MP3 and AAC on the harness's
icecast, HLS on an HTTP server of its own). The null sink's monitor is read
in 10 ms blocks; a station's first audio is the first block in which its
tone is present and that is followed by blocks where it dominates. Switches
alternate A -> B and B -> A; one unmeasured switch comes first.
"""
import argparse
import array
import json
import math
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from collections import deque

RATE = 44100
BLOCK = RATE // 100          # 10 ms
TONE_A, TONE_B = 440.0, 1000.0
# The harness's tone is -18 dBFS: amplitude 4096, a Goertzel magnitude of
# about 4096 * BLOCK / 2. A tone counts as present from a tenth of that.
PRESENT = 0.1 * 4096 * BLOCK / 2
DOMINANT = 3.0               # the wanted tone's magnitude over the other's
LOUD = 32767 * 10 ** (-50 / 20)
STEADY_S = 1.5               # a station plays this long before the next switch
TIMEOUT_S = 15.0


def goertzel(samples, freq):
    coeff = 2.0 * math.cos(2.0 * math.pi * freq / RATE)
    s1 = s2 = 0.0
    for x in samples:
        s1, s2 = x + coeff * s1 - s2, s1
    return math.sqrt(max(s1 * s1 + s2 * s2 - coeff * s1 * s2, 0.0))


class ToneMonitor:
    """parec on the sink's monitor (mono s16le, 10 ms latency). Every read is
    stamped with CLOCK_MONOTONIC; the sink is clocked by it too, so sample k
    was produced at offset + k / RATE, offset being the lower envelope of
    t_read - samples_so_far / RATE (data comes late, never early)."""

    def __init__(self, pulse_server, sink):
        self.lock = threading.Lock()
        self.samples = 0
        self.reads = deque(maxlen=3000)
        self.blocks = []          # (magnitude A, magnitude B, first loud sample or -1)
        self.proc = subprocess.Popen(
            ["parec", "--device=%s.monitor" % sink, "--format=s16le", "--rate=%d" % RATE, "--channels=1",
             "--latency-msec=10", "--client-name=switch-monitor"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=dict(os.environ, PULSE_SERVER=pulse_server))
        threading.Thread(target=self._read, daemon=True).start()
        end = time.monotonic() + 10
        while self.samples < RATE // 5:
            if time.monotonic() > end:
                sys.exit("switch: the sink's monitor delivers nothing")
            time.sleep(0.01)

    def _read(self):
        pending = b""
        fd = self.proc.stdout.fileno()
        while True:
            data = os.read(fd, 8192)
            t = time.monotonic()
            if not data:
                return
            buf = pending + data
            usable = len(buf) - len(buf) % (2 * BLOCK)
            pending = buf[usable:]
            blocks = []
            for at in range(0, usable, 2 * BLOCK):
                block = array.array("h", buf[at:at + 2 * BLOCK])
                loud = next((i for i, x in enumerate(block) if abs(x) > LOUD), -1)
                blocks.append((goertzel(block, TONE_A), goertzel(block, TONE_B), loud))
            with self.lock:
                self.samples += len(data) // 2
                self.reads.append((t, self.samples))
                self.blocks.extend(blocks)

    def offset(self):
        with self.lock:
            reads = list(self.reads)
        latest = reads[-1][0]
        return min(t - n / RATE for t, n in reads if t >= latest - 5.0)

    def block_at(self, t):
        return max(0, int((t - self.offset()) * RATE) // BLOCK)

    def onset(self, tone, since, confirm=5, needed=4):
        """First block from `since` where `tone` (0 = A, 1 = B) is present and
        then dominates; its time, or None while it has not come yet."""
        with self.lock:
            blocks = self.blocks[since:]
        other = 1 - tone
        for i, block in enumerate(blocks):
            if block[tone] < PRESENT:
                continue
            after = blocks[i + 1:i + 1 + confirm]
            if len(after) < confirm:
                return None
            if sum(1 for b in after if b[tone] > PRESENT and b[tone] > DOMINANT * b[other]) >= needed:
                silent_before = i > 0 and blocks[i - 1][2] < 0
                first = block[2] if silent_before and block[2] >= 0 else 0
                return self.offset() + ((since + i) * BLOCK + first) / RATE
        return None

    def playing(self, tone, seconds):
        """The last `seconds` were that tone alone."""
        n = int(seconds * 100)
        with self.lock:
            tail = self.blocks[-n:]
        return len(tail) == n and all(b[tone] > PRESENT and b[tone] > DOMINANT * b[1 - tone] for b in tail)

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


class Ours:
    label = "kestrune"

    def __init__(self, program, url, env):
        self.proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, env=env, text=True, start_new_session=True)
        if self.proc.stdout.readline().strip() != "ready":
            self.proc.kill()
            sys.exit("switch: bench_switch did not start")
        self.switch(url)

    def switch(self, url):
        self.proc.stdin.write("play %s\n" % url)
        self.proc.stdin.flush()

    def close(self):
        try:
            self.proc.stdin.write("quit\n")
            self.proc.stdin.flush()
            self.proc.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()


class Mpv:
    label = "mpv"

    def __init__(self, url, env, work):
        path = os.path.join(work, "mpv.sock")
        home = os.path.join(work, "mpv-home")
        os.makedirs(home, exist_ok=True)
        if os.path.exists(path):
            os.remove(path)  # the socket of the mpv before
        self.proc = subprocess.Popen(
            ["mpv", "--no-video", "--no-config", "--idle=yes", "--input-ipc-server=" + path, url],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=dict(env, HOME=home), start_new_session=True)
        end = time.monotonic() + 10
        while True:
            try:
                self.sock = socket.socket(socket.AF_UNIX)
                self.sock.connect(path)
                break
            except OSError:
                self.sock.close()
                if time.monotonic() > end:
                    self.close()
                    sys.exit("switch: mpv's IPC socket does not answer")
                time.sleep(0.02)

    def switch(self, url):
        self.sock.sendall((json.dumps({"command": ["loadfile", url, "replace"]}) + "\n").encode())

    def close(self):
        self.sock.close()
        os.killpg(self.proc.pid, signal.SIGTERM)
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()


def read_env(harness):
    state = os.environ.get("BENCH_STATE_DIR") or os.path.join(os.environ.get("TMPDIR") or "/tmp",
                                                               "radio-bench-state")
    path = os.path.join(state, "bench.env")
    if not os.path.exists(path):
        sys.exit("switch: %s missing: start the harness's services first (%s/services.sh start)" % (path, harness))
    env = {}
    with open(path) as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                key, value = line.strip().split("=", 1)
                env[key] = value
    return env


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_b_sources(benv, work, streams):
    """The 1 kHz B stations; returns (processes, urls by stream kind)."""
    sine = "sine=frequency=%d:sample_rate=44100,aformat=channel_layouts=stereo" % TONE_B
    ice = "icecast://source:%s@127.0.0.1:%s" % (benv["BENCH_ICE_SOURCE_PASS"], benv["BENCH_ICE_PORT"])
    base = ["ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-re", "-f", "lavfi", "-i", sine]
    procs, urls = [], {}
    log = open(os.path.join(work, "sources.log"), "w")

    def start(cmd):
        procs.append(subprocess.Popen(cmd, stdout=log, stderr=log, start_new_session=True))

    if "mp3" in streams:
        start(base + ["-c:a", "libmp3lame", "-b:a", "128k", "-ar", "44100", "-ac", "2", "-f", "mp3",
                      "-id3v2_version", "0", "-write_xing", "0", "-content_type", "audio/mpeg",
                      "-ice_name", "Switch Test MP3", ice + "/switch.mp3"])
        urls["mp3"] = "http://127.0.0.1:%s/switch.mp3" % benv["BENCH_ICE_PORT"]
    if "aac" in streams:
        start(base + ["-c:a", "aac", "-b:a", "128k", "-ar", "44100", "-ac", "2", "-f", "adts",
                      "-content_type", "audio/aac", "-ice_name", "Switch Test AAC", ice + "/switch.aac"])
        urls["aac"] = "http://127.0.0.1:%s/switch.aac" % benv["BENCH_ICE_PORT"]
    if "hls" in streams:
        www = os.path.join(work, "www")
        os.makedirs(www)
        start(base + ["-c:a", "aac", "-b:a", "128k", "-ar", "44100", "-ac", "2", "-f", "hls", "-hls_time", "2",
                      "-hls_list_size", "6", "-hls_flags", "delete_segments+temp_file+program_date_time",
                      "-hls_segment_filename", os.path.join(www, "seg_%06d.ts"), os.path.join(www, "live.m3u8")])
        port = free_port()
        start([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1", "--directory", www])
        urls["hls"] = "http://127.0.0.1:%d/live.m3u8" % port
    # Up when icecast lists the mounts and the playlist holds three segments.
    end = time.monotonic() + 30
    while time.monotonic() < end:
        ready = True
        if "mp3" in urls or "aac" in urls:
            try:
                with socket.create_connection(("127.0.0.1", int(benv["BENCH_ICE_PORT"]))) as s:
                    s.sendall(b"GET /status-json.xsl HTTP/1.0\r\n\r\n")
                    status = b""
                    while chunk := s.recv(65536):
                        status += chunk
                ready = all(("/switch." + k).encode() in status for k in ("mp3", "aac") if k in urls)
            except OSError:
                ready = False
        if "hls" in urls:
            playlist = os.path.join(work, "www", "live.m3u8")
            ready = ready and os.path.exists(playlist) and open(playlist).read().count(".ts") >= 3
        if ready:
            return procs, urls
        time.sleep(0.5)
    sys.exit("switch: the B stations did not come up; see %s" % log.name)


def wait_playing(monitor, tone):
    end = time.monotonic() + TIMEOUT_S
    while not monitor.playing(tone, STEADY_S):
        if time.monotonic() > end:
            return False
        time.sleep(0.05)
    return True


def measure(player, monitor, urls, switches):
    """Switch times in seconds (None: the station never came)."""
    times = []
    current = 0
    if not wait_playing(monitor, current):
        return None
    for n in range(switches + 1):
        target = 1 - current
        start = time.monotonic()
        since = monitor.block_at(start)
        player.switch(urls[target])
        onset = None
        while onset is None and time.monotonic() < start + TIMEOUT_S:
            time.sleep(0.05)
            onset = monitor.onset(target, since)
        if n > 0:  # the first switch warms up
            times.append(None if onset is None else onset - start)
        if onset is None or not wait_playing(monitor, target):
            break
        current = target
    return times


def summary(times):
    good = sorted(t for t in times if t is not None)
    if not good:
        return {"n": 0, "failed": len(times)}
    return {"n": len(good), "failed": len(times) - len(good), "median": statistics.median(good),
            "min": good[0], "max": good[-1]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--harness", default=os.environ.get("KES_BENCH_HARNESS"), required=False)
    parser.add_argument("--bench-switch", required=True)
    parser.add_argument("-n", type=int, default=10, help="measured switches per player and stream")
    parser.add_argument("--streams", default="mp3,aac,hls")
    parser.add_argument("--json")
    args = parser.parse_args()
    if not args.harness:
        sys.exit("switch: set --harness or KES_BENCH_HARNESS")
    if not shutil.which("mpv"):
        sys.exit("switch: mpv is not installed")
    streams = args.streams.split(",")
    benv = read_env(args.harness)
    env = dict(os.environ, PULSE_SERVER=benv["PULSE_SERVER"])
    work = tempfile.mkdtemp(prefix="kes-switch-")
    procs, b_urls = start_b_sources(benv, work, streams)
    monitor = ToneMonitor(benv["PULSE_SERVER"], benv.get("BENCH_SINK", "bench"))
    results = {}
    try:
        for kind in streams:
            urls = (benv["BENCH_URL_" + kind.upper()], b_urls[kind])
            for make in (lambda: Ours(args.bench_switch, urls[0], env), lambda: Mpv(urls[0], env, work)):
                player = make()
                try:
                    times = measure(player, monitor, urls, args.n)
                finally:
                    player.close()
                summ = summary(times or [None])
                results.setdefault(kind, {})[player.label] = {"times": times, "summary": summ}
                shown = "failed" if not summ["n"] else "median %.3f s (min %.3f, max %.3f, n=%d, failed %d)" % (
                    summ["median"], summ["min"], summ["max"], summ["n"], summ["failed"])
                print("%-4s %-9s %s" % (kind, player.label, shown), flush=True)
                time.sleep(1)
    finally:
        monitor.stop()
        for p in procs:
            os.killpg(p.pid, signal.SIGTERM)
            p.wait()
        shutil.rmtree(work, ignore_errors=True)
    print()
    for kind, by in results.items():
        ours, peer = by["kestrune"]["summary"], by["mpv"]["summary"]
        if ours["n"] and peer["n"]:
            print("switch %-4s %9.3f s  mpv %9.3f s  ratio %5.2f  (goal <= 1.0)"
                  % (kind, ours["median"], peer["median"], ours["median"] / peer["median"]))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)


if __name__ == "__main__":
    main()
