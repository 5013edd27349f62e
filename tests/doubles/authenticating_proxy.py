#!/usr/bin/env python3
"""A proxy double that opens CONNECT tunnels on loopback only, and only for
a client that gives the user and password it was started with through
Basic proxy authentication. A CONNECT without them, or with others, is
answered 407 with a Basic challenge on the same connection, as proxies do.

It prints its port once it listens, and logs one line for each CONNECT:
"<target> <status> <Proxy-Authorization as sent, or ->". It runs until its
standard input ends.

    authenticating_proxy.py <user> <password> <log file>
"""

import base64
import socket
import sys
import threading


def read_head(connection):
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = connection.recv(4096)
        if not chunk:
            return None
        head += chunk
    return head.split(b"\r\n\r\n", 1)[0].decode("latin-1")


def pump(source, sink):
    try:
        while True:
            chunk = source.recv(65536)
            if not chunk:
                break
            sink.sendall(chunk)
    except OSError:
        pass
    for end in (source, sink):
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def serve(connection, expected, log, lock):
    with connection:
        while True:
            head = read_head(connection)
            if head is None:
                return
            lines = head.split("\r\n")
            method, target = (lines[0].split(" ") + ["", ""])[:2]
            given = "-"
            for line in lines[1:]:
                name, _, value = line.partition(":")
                if name.strip().lower() == "proxy-authorization":
                    given = value.strip()
            host, _, port = target.rpartition(":")
            allowed = method == "CONNECT" and host in ("localhost", "127.0.0.1") and port.isdigit()
            status = 200 if allowed and given == expected else 407 if allowed else 403
            with lock:
                log.write(f"{target} {status} {given}\n")
                log.flush()
            if status == 407:
                connection.sendall(
                    b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                    b'Proxy-Authenticate: Basic realm="vy test proxy"\r\n'
                    b"Content-Length: 0\r\n\r\n"
                )
                continue
            if status == 403:
                connection.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
                return
            try:
                upstream = socket.create_connection(("127.0.0.1", int(port)))
            except OSError:
                connection.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
                return
            connection.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            with upstream:
                back = threading.Thread(target=pump, args=(upstream, connection), daemon=True)
                back.start()
                pump(connection, upstream)
                back.join()
            return


def main():
    user, password, log_path = sys.argv[1:4]
    expected = "Basic " + base64.b64encode(f"{user}:{password}".encode()).decode()
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    log = open(log_path, "a", encoding="utf-8")
    lock = threading.Lock()

    def accept():
        while True:
            connection, _ = listener.accept()
            threading.Thread(
                target=serve, args=(connection, expected, log, lock), daemon=True
            ).start()

    threading.Thread(target=accept, daemon=True).start()
    print(listener.getsockname()[1], flush=True)
    sys.stdin.buffer.read()


if __name__ == "__main__":
    sys.exit(main())
