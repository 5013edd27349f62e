#!/usr/bin/env python3
"""For bench/scale.sh and bench/http1.sh: measures one client at one size.

A first run counts connections: a thread asks the kernel for the established
TCP sockets, 5 ms apart (sock_diag, as ss does, but without starting a
process each time) and keeps the most on each of nginx's ports; nginx's log
gives the connections that carried requests, which catches a client that
connects again and again, one connection at a time. Each walk of the
kernel's socket table takes a few ms of CPU, so that run's time counts only
if it fails; then come the timed runs, with wall time from a monotonic clock
and the peak resident memory from wait4. Every run is checked; the first that
fails ends the measurement, and so does a first run in which nginx logged
another protocol than the one given. It prints: status (ok, failed), wall
seconds, peak KiB, the most connections open at once to fiat and ticker, the
connections made to each, and the reason of a failure.

    scale_measure.py <kind> <holdings> <runs> <limit> <fiat port> <ticker port>
        <nginx pid> <access log> <total> <out dir> <protocol> -- <command...>

where the protocol is as nginx logs it: HTTP/2.0, HTTP/1.1.
"""
import os, re, signal, socket, statistics, struct, sys, threading, time
split = sys.argv.index("--")
kind, holdings, runs, limit, fiat, ticker, nginx, log, total, out, protocol = sys.argv[1:split]
command = sys.argv[split + 1:]
holdings, runs, limit = int(holdings), int(runs), float(limit)
ports = (int(fiat), int(ticker))
child = None
lock = threading.Lock()

def on_term(signal_number, frame):
    # Runs on the main thread, which alone reaps the child; leaves at once,
    # without waiting for the sampler or the time limit's timer.
    if child is not None:
        os.kill(child, signal.SIGKILL)
    os._exit(128 + signal_number)
signal.signal(signal.SIGTERM, on_term)

ESTABLISHED, SYN_RECV, CLOSE_WAIT = 1, 3, 8

def connections(sock, states=(ESTABLISHED,)):
    # An inet_diag_req_v2 for IPv4 TCP sockets in these states; each answer
    # is an inet_diag_msg whose source port sits 4 bytes in.
    mask = sum(1 << state for state in states)
    request = struct.pack("=BBBBI", socket.AF_INET, socket.IPPROTO_TCP, 0, 0, mask) + bytes(48)
    sock.send(struct.pack("=IHHII", 16 + len(request), 20, 0x301, 1, 0) + request)
    counts = dict.fromkeys(ports, 0)
    while True:
        data, offset = sock.recv(1 << 20), 0
        while offset < len(data):
            length, message = struct.unpack_from("=IH", data, offset)
            if message == 3:
                return counts
            if message == 2:
                raise OSError("sock_diag refused the dump")
            port = struct.unpack_from(">H", data, offset + 20)[0]
            if port in counts:
                counts[port] += 1
            offset += (length + 3) & ~3

def sample(stop, peaks, errors):
    try:
        with socket.socket(socket.AF_NETLINK, socket.SOCK_RAW, 4) as sock:
            while True:
                for port, count in connections(sock).items():
                    peaks[port] = max(peaks[port], count)
                if stop.wait(0.005):
                    return
    except OSError as error:
        errors.append(error)

def rotate_log(to):
    # nginx writes its buffer to the old file before it opens the new one.
    os.rename(log, to)
    os.kill(int(nginx), signal.SIGUSR1)
    deadline = time.monotonic() + 10
    while not os.path.exists(log):
        if time.monotonic() > deadline:
            sys.exit("scale_measure.py: nginx did not reopen its log")
        time.sleep(0.01)

def check(status, timed_out):
    stdout = open(f"{out}/stdout", errors="replace").read().splitlines()
    if timed_out:
        return f"no end within {limit:g} s"
    if status != 0:
        errors = open(f"{out}/stderr", errors="replace").read().strip().splitlines()
        return f"exit status {status}: " + (errors[-1] if errors else "nothing on stderr")
    if kind == "vy":
        lines = sum(line.startswith("You have ") for line in stdout)
        if lines != holdings:
            return f"{lines} holding lines for {holdings} holdings"
        totals = [line for line in stdout if line.startswith("Total: ")]
        if len(totals) != 1 or not re.fullmatch(rf"Total: £{total} at \d\d:\d\d:\d\d", totals[0]):
            return f"total line {totals!r}, not £{total}"
    elif stdout.count("200") != holdings + 1 or len(stdout) != holdings + 1:
        return f"{stdout.count('200')} answers of status 200 for {holdings + 1} addresses"
    return None

def settle():
    # A client killed with hundreds of connections open leaves nginx busy
    # closing them; the next run waits until nginx has let go of them all.
    with socket.socket(socket.AF_NETLINK, socket.SOCK_RAW, 4) as sock:
        deadline = time.monotonic() + 60
        while any(connections(sock, (ESTABLISHED, SYN_RECV, CLOSE_WAIT)).values()):
            if time.monotonic() > deadline:
                print("scale_measure.py: nginx still holds connections after 60 s; going on",
                      file=sys.stderr)
                return
            time.sleep(0.02)

def run():
    global child
    settle()
    timed_out = threading.Event()
    def stop_child():
        with lock:
            if child is not None:
                timed_out.set()
                os.kill(child, signal.SIGKILL)
    with open(f"{out}/stdout", "wb") as stdout, open(f"{out}/stderr", "wb") as stderr:
        start = time.monotonic()
        with lock:
            child = os.posix_spawnp(command[0], command, os.environ,
                                    file_actions=[(os.POSIX_SPAWN_DUP2, stdout.fileno(), 1),
                                                  (os.POSIX_SPAWN_DUP2, stderr.fileno(), 2)])
        timer = threading.Timer(limit, stop_child)
        timer.daemon = True
        timer.start()
        # Waited for without reaping, so that a kill never meets a reused id.
        os.waitid(os.P_PID, child, os.WEXITED | os.WNOWAIT)
        wall = time.monotonic() - start
        timer.cancel()
        with lock:
            _, status, usage = os.wait4(child, 0)
            child = None
    return wall, usage.ru_maxrss, check(os.waitstatus_to_exitcode(status), timed_out.is_set())

rotate_log(f"{log}.before")
stop, peaks, errors = threading.Event(), dict.fromkeys(ports, 0), []
sampler = threading.Thread(target=sample, args=(stop, peaks, errors), daemon=True)
sampler.start()
wall, peak, failure = run()
stop.set()
sampler.join()
if errors:
    sys.exit(f"scale_measure.py: cannot count the connections: {errors[0]}")
rotate_log(f"{log}.run")
made, protocols = {port: set() for port in ports}, set()
for line in open(f"{log}.run"):
    port, connection, spoken = line.split()
    made[int(port)].add(connection)
    protocols.add(spoken)
if failure is None and protocols != {protocol}:
    failure = f"spoke {' '.join(sorted(protocols))}, not {protocol} alone"
walls, peaks_kib = [], []
for _ in range(runs if failure is None else 0):
    wall, peak, failure = run()
    if failure is not None:
        break
    walls.append(wall)
    peaks_kib.append(peak)
if failure is None:
    wall, peak = statistics.median(walls), int(statistics.median(peaks_kib))
print("ok" if failure is None else "failed", f"{wall:.3f}", peak, *(peaks[port] for port in ports),
      *(len(made[port]) for port in ports), failure or "")
