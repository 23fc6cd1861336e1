"""Measures quillmere against bench/bare_webview: time from process start to
the page's first call into the program, to the page's first frame (the first
screen capture that shows the start-up splash's crest), to the first that
shows the program's title bar (once the splash, held at least 1.2 s, has
faded), and the PSS of the program and every process it started (web,
network), once the page has settled. Both frames are given as ratios to the
bare window's first message.

`--installed PATH` measures another copy of the program too, e.g. the
package's /usr/bin/quillmere: a release build writes no first-call trace, so
its first call is seen by what that call does, the page's settings store
making the data folder. `--other BUILD` measures another tree's development
build (BUILD/quillmere) beside this one's, interleaved in the same run, so
that two trees are compared on the same bare window and the same drift."""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import ctypes

RUNS = 7
# The program's page is still letting go of its start (the splash's fade, the
# first garbage) two seconds after its first call; by four it holds still.
SETTLE_S = 4.0


def compositing_env(args):
    """Both programs draw without compositing unless `--compositing` (taken
    out of args) keeps WebKit's own choice: under Xvfb compositing means
    Mesa's software GL, whose layers double the web process's memory and vary
    with the machine, and the figures compare the programs, not the GL."""
    if "--compositing" in args:
        args.remove("--compositing")
        return "compositing as WebKit chooses"
    os.environ["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1"
    return "compositing off"


class XImage(ctypes.Structure):
    """The head of Xlib's XImage, as far as the pixels' layout."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class ScreenWatch:
    """Tells whether the screen shows the program's title bar, and whether it
    shows the start-up splash's crest, by the sharp edges along a few rows
    (the 1080 x 720 window lies at the screen's top left, as Xvfb places it
    with no window manager). The window's ground and the page's aurora are
    smooth everywhere.

    The title bar: three rows across the bar's height, where the splash too
    is smooth; the bar's crest, wordmark, search field and buttons make a
    dozen edges or more along a row.

    The splash: three rows through the upper half of the crest's 120 px
    tile, in the window's middle 400 px. The tile is drawn whole in the
    splash's first frame (only the marks on it come in by themselves, over
    its first second), and its two sides make an edge each along every one
    of those rows; the aurora behind it makes none.

    Reading all six rows costs under two milliseconds, and the splash's are
    no longer read once it is seen, so watching every 10 ms takes little
    from the program being measured."""
    BAR_ROWS = (9, 17, 25)
    WIDTH = 1080
    BAR_EDGES = 12
    SPLASH_ROWS = (290, 310, 330)
    SPLASH_X, SPLASH_WIDTH = 340, 400
    SPLASH_EDGES = 2

    def __init__(self):
        self.x = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("no X display")
        self.root = self.x.XDefaultRootWindow(self.display)

    def edges(self, y, x=0, width=WIDTH, step=48):
        """The places along a row where a colour channel jumps by more than `step`."""
        img = self.x.XGetImage(self.display, self.root, x, y, width, 1, 0xFFFFFFFF, 2)  # ZPixmap
        if not img:
            return 0
        try:
            row = ctypes.string_at(img.contents.data, width * 4)  # 32 bits a pixel at depth 24
        finally:
            self.x.XFree(img.contents.data)
            self.x.XFree(img)
        n = 0
        for i in range(4, len(row), 4):
            if max(abs(row[i] - row[i - 4]), abs(row[i + 1] - row[i - 3]), abs(row[i + 2] - row[i - 2])) > step:
                n += 1
        return n

    def title_bar(self):
        return any(self.edges(y) >= self.BAR_EDGES for y in self.BAR_ROWS)

    def splash(self):
        # At these rows the tile's sides jump by about 60 in their strongest
        # channel: half of that still sees them, and the ground never gets near.
        return all(self.edges(y, self.SPLASH_X, self.SPLASH_WIDTH, 32) >= self.SPLASH_EDGES
                   for y in self.SPLASH_ROWS)


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(ppid, []).append(int(entry))
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def pss_kib(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def measure(argv, extra_env, watch=None, traced=True):
    """Start-up to the first call (ms), PSS (KiB) after settling, and with a
    `watch`, start-up to the first frame it sees the title bar in and to the
    first it sees the splash in (ms; None without). A
    program that writes no first-call trace (`traced` false: a release
    build) is seen by its data folder instead; one that writes the trace is
    timed by the trace alone, as the program makes its data folder before
    the page has even loaded."""
    work = tempfile.mkdtemp(prefix="qm-bench-")
    trace = os.path.join(work, "first-call")
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "data"), XDG_CACHE_HOME=os.path.join(work, "cache"),
               XDG_CONFIG_HOME=os.path.join(work, "config"), NO_AT_BRIDGE="1", QUILLMERE_TRACE_FIRST_CALL=trace,
               **extra_env)
    env.pop("QUILLMERE_SETTINGS", None)
    start = time.monotonic_ns()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    try:
        deadline = time.monotonic() + 30
        app_data = os.path.join(work, "data", "com.varnel.quillmere")
        first_call = None
        title_bar = None
        splash = None
        while first_call is None or (watch and title_bar is None):
            if watch and splash is None and watch.splash():
                splash = time.monotonic_ns()
            if watch and title_bar is None and watch.title_bar():
                title_bar = time.monotonic_ns()
                if splash is None:
                    raise RuntimeError(f"{argv[0]} showed its title bar with no splash before it")
            if first_call is None:
                if os.path.exists(trace) and os.path.getsize(trace) > 0:
                    with open(trace) as f:
                        first_call = int(f.readline().split()[1])
                elif not traced and os.path.isdir(app_data):
                    first_call = time.monotonic_ns()
            if time.monotonic() > deadline or proc.poll() is not None:
                raise RuntimeError(f"{argv[0]} made no first call" if first_call is None else f"{argv[0]} showed no title bar")
            time.sleep(0.01 if watch else 0.002)
        time.sleep(SETTLE_S)
        pss = pss_kib(descendants(proc.pid))
        return ((first_call - start) / 1e6, pss, (title_bar - start) / 1e6 if title_bar else None,
                (splash - start) / 1e6 if splash else None)
    finally:
        end_program(proc)
        shutil.rmtree(work, ignore_errors=True)


def end_program(proc):
    """Ends a program started in its own session, with everything it started."""
    os.killpg(proc.pid, signal.SIGTERM)
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()


def main():
    args = sys.argv[1:]
    extra = {}  # name: (argv, traced)
    for flag, traced in (("--installed", False), ("--other", True)):
        if flag in args:
            i = args.index(flag)
            path = args[i + 1]
            del args[i:i + 2]
            extra[path] = ([path if not traced else os.path.join(path, "quillmere")], traced)
    drawing = compositing_env(args)
    build = args[0] if args else "build"
    programs = {
        "bare": ([os.path.join(build, "bench", "bare_webview")], True),
        "quillmere": ([os.path.join(build, "quillmere")], True),
        **extra,
    }
    results = {name: [] for name in programs}
    watch = ScreenWatch()
    measure(programs["bare"][0], {})  # warms the disk cache for all
    for name, (argv, traced) in programs.items():
        if name != "bare":
            measure(argv, {}, traced=traced)
    for _ in range(RUNS):  # interleaved, so drift hits all alike
        for name, (argv, traced) in programs.items():
            # The bare window has no title bar nor splash: its first message is the frames' reference.
            results[name].append(measure(argv, {}, None if name == "bare" else watch, traced=traced))
    med = {n: (statistics.median(r[0] for r in r_), statistics.median(r[1] for r in r_)) for n, r_ in results.items()}
    bar = {n: statistics.median(r[2] for r in r_) for n, r_ in results.items() if n != "bare"}
    splash = {n: statistics.median(r[3] for r in r_) for n, r_ in results.items() if n != "bare"}
    bt, bp = med["bare"]
    print(f"window start-up to first bridge call, median of {RUNS} ({drawing}):")
    print(f"  bare GTK+WebKitGTK window: {bt:7.1f} ms   PSS {bp / 1024:7.1f} MiB")
    for n in programs:
        if n == "bare":
            continue
        qt, qp = med[n]
        print(f"  {n + ':':27s}{qt:7.1f} ms   PSS {qp / 1024:7.1f} MiB   "
              f"first frame (splash) {splash[n]:7.1f} ms   title bar shown {bar[n]:7.1f} ms")
        print(f"  {'ratio ' + ('quillmere' if n == 'quillmere' else 'it') + ' / bare:':27s}start-up {qt / bt:.2f}x   "
              f"PSS {qp / bp:.2f}x   first frame / first message {splash[n] / bt:.2f}x   "
              f"title bar / first message {bar[n] / bt:.2f}x")
    print("  ranges (fastest-slowest, least-most):")
    for n, r_ in results.items():
        t, p = [r[0] for r in r_], [r[1] / 1024 for r in r_]
        bars = (f"   first frame {min(r[3] for r in r_):.0f}-{max(r[3] for r in r_):.0f} ms"
                f"   title bar {min(r[2] for r in r_):.0f}-{max(r[2] for r in r_):.0f} ms" if n != "bare" else "")
        print(f"    {n + ':':25s}start-up {min(t):.0f}-{max(t):.0f} ms   PSS {min(p):.1f}-{max(p):.1f} MiB{bars}")

if __name__ == "__main__":
    main()
