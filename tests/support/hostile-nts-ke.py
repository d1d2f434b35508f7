#!/usr/bin/python3
"""A key-exchange server of the tests' own that misbehaves as it is told.

    hostile-nts-ke.py BEHAVIOUR KEY CHAIN

TLS on 127.0.0.1:4460 with the test authority's certificate. Prints "ready" once it listens and
"sending" when an endless stream begins. Python's ssl module exports no keys, so no exchange with
it can ever agree on keys: each behaviour is one a client must refuse, or (server-elsewhere,
server-by-name) one whose time server it must ask and no other.
"""
import socket
import ssl
import struct
import sys
import time

CRITICAL = 0x8000


def record(kind, body=b""):
    return struct.pack(">HH", kind, len(body)) + body


NTPV4 = record(CRITICAL | 1, struct.pack(">H", 0))
AES_SIV = record(4, struct.pack(">H", 15))
COOKIE = record(5, bytes(range(100)))
END = record(CRITICAL | 0)

RESPONSES = {
    "no-end": NTPV4 + AES_SIV + COOKIE,  # then silence
    "error": record(CRITICAL | 2, struct.pack(">H", 1)) + END,
    "unknown-critical": NTPV4 + AES_SIV + COOKIE + record(CRITICAL | 0x4000) + END,
    "no-cookie": NTPV4 + AES_SIV + END,
    # The time server is ::1, port 123: the request must go there.
    "server-elsewhere": NTPV4 + AES_SIV + COOKIE + record(6, b"::1") + END,
    # One cookie, and a time server whose name the test gives two addresses.
    "server-by-name": NTPV4 + AES_SIV + COOKIE + record(6, b"time.test") + END,
}
# A record safe to ignore and empty: a stream of them never ends a response.
IGNORED = record(0x4000)


def context(behaviour, key, chain):
    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.load_cert_chain(chain, key)
    if behaviour == "tls12":
        tls.maximum_version = ssl.TLSVersion.TLSv1_2
        tls.set_alpn_protocols(["ntske/1"])
    elif behaviour == "other-alpn":
        tls.set_alpn_protocols(["http/1.1"])
    elif behaviour != "no-alpn":
        tls.set_alpn_protocols(["ntske/1"])
    return tls


class Connection:
    """TLS over memory buffers, so that many records can go out in one write to the socket."""

    def __init__(self, plain, tls):
        self.plain = plain
        self.incoming = ssl.MemoryBIO()
        self.outgoing = ssl.MemoryBIO()
        self.tls = tls.wrap_bio(self.incoming, self.outgoing, server_side=True)
        self.pump(self.tls.do_handshake)

    def pump(self, step):
        while True:
            try:
                result = step()
                self.flush()
                return result
            except ssl.SSLWantReadError:
                self.flush()
                data = self.plain.recv(65536)
                if not data:
                    raise OSError("closed")
                self.incoming.write(data)
            except ssl.SSLError:
                self.flush()  # the alert that says why
                raise

    def flush(self):
        pending = self.outgoing.read()
        if pending:
            self.plain.sendall(pending)

    def write(self, data):
        """Into the buffer only, as one TLS record; flush() sends."""
        self.tls.write(data)


def serve(connection, behaviour):
    connection.pump(lambda: connection.tls.read(4096))  # the request, in one record
    if behaviour == "endless":
        print("sending", flush=True)
        # Each byte its own record, thousands of records to a write: they arrive faster than any
        # reader that parses everything again after each of them could keep up with.
        while True:
            for _ in range(1024):
                for byte in IGNORED:
                    connection.write(bytes([byte]))
            connection.flush()
    connection.write(RESPONSES[behaviour])
    connection.flush()
    if behaviour == "no-end":
        time.sleep(60)


def main():
    behaviour, key, chain = sys.argv[1:4]
    tls = context(behaviour, key, chain)
    listener = socket.create_server(("127.0.0.1", 4460))
    print("ready", flush=True)
    while True:
        plain, _ = listener.accept()
        try:
            serve(Connection(plain, tls), behaviour)
        except (OSError, ssl.SSLError):
            pass  # the client gave up or refused: what it should do
        finally:
            plain.close()


if __name__ == "__main__":
    main()
