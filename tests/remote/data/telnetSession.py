"""Drives one telnet console session on the loopback address, the way a person at a telnet client
would: waits for the banner, logs in with the full-access password, types one script line and
waits for the prompt after it. Exits 0 when every answer came as expected.

usage: telnetSession.py PORT PASSWORD LINE
"""
import socket
import sys


def read_until(sock, text, received):
    while text not in received[0]:
        chunk = sock.recv(4096)
        if not chunk:
            raise SystemExit("connection closed while waiting for %r; got %r" % (text, received[0]))
        received[0] += chunk
    received[0] = received[0].split(text, 1)[1]


def main():
    port, password, line = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    sock = socket.create_connection(("127.0.0.1", port), timeout=5)
    received = [b""]
    read_until(sock, b"Zemora Telnet Remote Console\r\n\r\nEnter Password:\x00", received)
    sock.sendall(password.encode() + b"\r\n")  # telnet clients end lines with CR LF
    read_until(sock, b"\r\n% ", received)
    sock.sendall(line.encode() + b"\r\n")
    read_until(sock, b"\r\n% ", received)
    sock.close()


if __name__ == "__main__":
    main()
