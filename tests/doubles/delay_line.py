#!/usr/bin/env python3
"""A network link with a round-trip time, for tests and benchmarks only.

    delay_line.py <round trip in ms> <namespace>:<tun device> <namespace>:<tun device>

Joins two TUN devices, each in a network namespace of its own (made with
`ip netns add` and `ip tuntap add ... mode tun`, which delay_network.sh
does), and hands every packet that one side sends to the other side half
the round trip later, in the order it came. It works on kernels without
netem, which would otherwise do this job.

Prints "ready" on standard output once both devices are attached, and runs
until its standard input ends, so it never outlives whoever started it.
"""

import ctypes
import fcntl
import heapq
import os
import select
import struct
import sys
import time

CLONE_NEWNET = 0x40000000
TUNSETIFF = 0x400454CA
IFF_TUN = 0x0001
IFF_NO_PI = 0x1000
# Larger than any packet a device with the default MTU of 1500 can carry.
LARGEST_PACKET = 65536

libc = ctypes.CDLL(None, use_errno=True)


def enter_namespace(name):
    with open("/run/netns/" + name, "rb") as namespace:
        if libc.setns(namespace.fileno(), CLONE_NEWNET) != 0:
            error = ctypes.get_errno()
            raise OSError(error, "cannot enter network namespace %s: %s" % (name, os.strerror(error)))


def attach(side):
    """Opens the TUN device named <namespace>:<device> for reading and writing."""
    namespace, device = side.split(":", 1)
    enter_namespace(namespace)
    tun = os.open("/dev/net/tun", os.O_RDWR | os.O_NONBLOCK)
    fcntl.ioctl(tun, TUNSETIFF, struct.pack("16sH", device.encode(), IFF_TUN | IFF_NO_PI))
    return tun


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: delay_line.py <round trip in ms> <namespace>:<device> <namespace>:<device>")
    one_way = float(sys.argv[1]) / 2000
    first, second = attach(sys.argv[2]), attach(sys.argv[3])
    peer = {first: second, second: first}
    stdin = sys.stdin.fileno()
    print("ready", flush=True)

    # Packets on their way: (when due, sequence, device to write to, bytes).
    # The sequence keeps packets that are due at the same moment in order.
    on_the_way = []
    sequence = 0
    while True:
        now = time.monotonic()
        while on_the_way and on_the_way[0][0] <= now:
            _, _, device, packet = heapq.heappop(on_the_way)
            try:
                os.write(device, packet)
            except (BlockingIOError, OSError):
                pass  # as a full or broken link would: the packet is lost
        timeout = max(0.0, on_the_way[0][0] - now) if on_the_way else None
        readable, _, _ = select.select([first, second, stdin], [], [], timeout)
        if stdin in readable and not os.read(stdin, 4096):
            return
        arrival = time.monotonic()
        for device in (first, second):
            if device not in readable:
                continue
            while True:
                try:
                    packet = os.read(device, LARGEST_PACKET)
                except BlockingIOError:
                    break
                heapq.heappush(on_the_way, (arrival + one_way, sequence, peer[device], packet))
                sequence += 1


if __name__ == "__main__":
    main()
