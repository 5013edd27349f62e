#!/usr/bin/python3
"""An HTTPS server that speaks HTTP/2 itself, for tests only.

    http2_resets.py <directory> <port>

Serves on 127.0.0.1:<port> over TLS with the certificate server.pem and its
key server.key in the directory (make_certificates.sh makes them), offering
h2 alone. The first request for each path has its stream reset
(RST_STREAM, INTERNAL_ERROR) before any header of an answer is sent, as a
server that drops a request it will not serve does; every later one is
answered 200 with the body {"ask":1}. Each request is appended to the file
requests in the directory as "<connection number> <path>".

Runs until it is killed; the test program that starts it kills it when
done, and the kernel does when the program dies. It needs the h2 package
(Debian's python3-h2), hence the system's Python.
"""

import os
import socket
import ssl
import sys
import threading

import h2.config
import h2.connection
import h2.errors
import h2.events
import h2.exceptions

BODY = b'{"ask":1}'


class State:
    def __init__(self, log_path):
        self.lock = threading.Lock()
        self.log_path = log_path
        self.seen = set()
        self.connections = 0

    def new_connection(self):
        with self.lock:
            self.connections += 1
            return self.connections

    def first_time(self, connection, path):
        with self.lock:
            with open(self.log_path, "a", encoding="utf-8") as log:
                log.write("%d %s\n" % (connection, path))
            first = path not in self.seen
            self.seen.add(path)
            return first


def serve(sock, state):
    number = state.new_connection()
    connection = h2.connection.H2Connection(h2.config.H2Configuration(client_side=False))
    connection.initiate_connection()
    sock.sendall(connection.data_to_send())
    try:
        while True:
            data = sock.recv(65536)
            if not data:
                return
            for event in connection.receive_data(data):
                if isinstance(event, h2.events.RequestReceived):
                    path = dict(event.headers).get(b":path", b"").decode("utf-8", "replace")
                    if state.first_time(number, path):
                        connection.reset_stream(event.stream_id, h2.errors.ErrorCodes.INTERNAL_ERROR)
                    else:
                        connection.send_headers(event.stream_id, [
                            (":status", "200"),
                            ("content-type", "application/json"),
                            ("content-length", str(len(BODY))),
                        ])
                        connection.send_data(event.stream_id, BODY, end_stream=True)
                elif isinstance(event, h2.events.ConnectionTerminated):
                    return
            sock.sendall(connection.data_to_send())
    except (OSError, ssl.SSLError, h2.exceptions.ProtocolError):
        return
    finally:
        sock.close()


def main():
    directory, port = sys.argv[1], int(sys.argv[2])
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(directory, "server.pem"),
                            os.path.join(directory, "server.key"))
    context.set_alpn_protocols(["h2"])
    state = State(os.path.join(directory, "requests"))
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(128)

    def accept():
        while True:
            client, _ = listener.accept()
            def handshake_and_serve(client=client):
                try:
                    sock = context.wrap_socket(client, server_side=True)
                except (OSError, ssl.SSLError):
                    client.close()
                    return
                serve(sock, state)
            threading.Thread(target=handshake_and_serve, daemon=True).start()

    accept()


if __name__ == "__main__":
    sys.exit(main())
