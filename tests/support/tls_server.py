#!/usr/bin/env python3
"""HTTPS server on 127.0.0.1 for tests.

Usage: tls_server.py CERT KEY
Prints the port it listens on, then serves one connection: a 202 answer when
the client completes the handshake, or the reason the handshake failed.
Then it exits (or after 60 s without a client).
"""
import socket
import ssl
import sys

context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])

listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.bind(("127.0.0.1", 0))
listener.listen(4)
listener.settimeout(60)
print(listener.getsockname()[1], flush=True)

try:
    client, _ = listener.accept()
except socket.timeout:
    print("no-client", flush=True)
    sys.exit(0)

client.settimeout(10)
try:
    secure = context.wrap_socket(client, server_side=True)
    request = b""
    while b"\r\n\r\n" not in request:
        chunk = secure.recv(4096)
        if not chunk:
            break
        request += chunk
    secure.sendall(b"HTTP/1.1 202 Accepted\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
    print("served", flush=True)
    secure.close()
except (ssl.SSLError, OSError) as error:
    print("handshake-failed " + str(getattr(error, "reason", None) or error), flush=True)
    client.close()
