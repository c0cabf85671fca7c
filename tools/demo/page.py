#!/usr/bin/env python3
"""Runs one script in the page of a running browser, or takes a picture of it, through Chromium's
DevTools protocol (the launcher started with QTWEBENGINE_REMOTE_DEBUGGING, or Chromium with
--remote-debugging-port). Standard library only.

    page.py PORT 'document.title'         prints the script's value as JSON
    page.py PORT --screenshot FILE.png    saves what the page shows
"""
import base64
import json
import os
import socket
import struct
import sys
import urllib.request


def page_socket_url(port):
    with urllib.request.urlopen(f"http://127.0.0.1:{port}/json", timeout=5) as answer:
        targets = json.load(answer)
    pages = [t for t in targets if t.get("type") == "page" and "webSocketDebuggerUrl" in t]
    if not pages:
        raise SystemExit("no page to script yet")
    return pages[0]["webSocketDebuggerUrl"]


def read_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise SystemExit("connection closed by the page")
        data += chunk
    return data


def send_text(sock, text):
    payload = text.encode("utf-8")
    header = bytes([0x81])
    if len(payload) < 126:
        header += bytes([0x80 | len(payload)])
    elif len(payload) < 65536:
        header += bytes([0x80 | 126]) + struct.pack("!H", len(payload))
    else:
        header += bytes([0x80 | 127]) + struct.pack("!Q", len(payload))
    mask = os.urandom(4)
    sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))


def read_text(sock):
    first, second = read_exact(sock, 2)
    length = second & 0x7F
    if length == 126:
        length = struct.unpack("!H", read_exact(sock, 2))[0]
    elif length == 127:
        length = struct.unpack("!Q", read_exact(sock, 8))[0]
    return read_exact(sock, length).decode("utf-8")


def call(port, method, params):
    url = page_socket_url(port)
    host_port, path = url[len("ws://"):].split("/", 1)
    host, ws_port = host_port.split(":")
    sock = socket.create_connection((host, int(ws_port)), timeout=10)
    key = base64.b64encode(os.urandom(16)).decode()
    sock.sendall((f"GET /{path} HTTP/1.1\r\nHost: {host_port}\r\nUpgrade: websocket\r\n"
                  f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                  "Sec-WebSocket-Version: 13\r\n\r\n").encode())
    handshake = b""
    while b"\r\n\r\n" not in handshake:
        handshake += read_exact(sock, 1)
    if b" 101 " not in handshake.split(b"\r\n", 1)[0]:
        raise SystemExit("the page refused the script connection")
    send_text(sock, json.dumps({"id": 1, "method": method, "params": params}))
    while True:
        message = json.loads(read_text(sock))
        if message.get("id") == 1:
            break
    sock.close()
    return message.get("result", {})


def evaluate(port, script):
    result = call(port, "Runtime.evaluate", {"expression": script, "returnByValue": True})
    return result.get("result", {}).get("value")


def screenshot(port, path):
    picture = call(port, "Page.captureScreenshot", {"format": "png"})
    with open(path, "wb") as out:
        out.write(base64.b64decode(picture["data"]))


if __name__ == "__main__":
    if sys.argv[2] == "--screenshot":
        screenshot(int(sys.argv[1]), sys.argv[3])
    else:
        print(json.dumps(evaluate(int(sys.argv[1]), sys.argv[2])))
