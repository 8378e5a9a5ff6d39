#!/usr/bin/env python3
"""Many idle connections and a few slow ones against a running pintu-server.

Opens IDLE keep-alive connections (each fetches /version.json once, then waits), then SLOW
connections that send a request's headers one byte a second. While they are open, times fresh
GET /version.json and fresh "connect" requests, each on a new connection, and reads the server's
RSS and thread count. Then waits for the slow connections and reports when the server closed them.

usage: net_idle.py HOST PORT SERVER_PID CONNECT_BODY [IDLE] [SLOW] [HEADER_TIMEOUT]
CONNECT_BODY is an encrypted "connect" payload (the shell script makes it with openssl).
"""
import asyncio
import resource
import statistics
import sys
import time

host, port, pid, connect_body = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
idle_n = int(sys.argv[5]) if len(sys.argv) > 5 else 10000
slow_n = int(sys.argv[6]) if len(sys.argv) > 6 else 200
header_timeout = float(sys.argv[7]) if len(sys.argv) > 7 else 10.0

soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
need = idle_n + slow_n + 100
if soft < need:
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(need, soft)), hard))

GET = f"GET /version.json HTTP/1.1\r\nHost: {host}:{port}\r\n\r\n".encode()
CONNECT = (f"POST /connect HTTP/1.1\r\nHost: {host}:{port}\r\nContent-Type: application/json;charset=utf-8\r\n"
           f"Content-Length: {len(connect_body)}\r\n\r\n{connect_body}").encode()


async def read_answer(reader):
    head = await reader.readuntil(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n"):
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":")[1])
    body = await reader.readexactly(length)
    return head, body


async def idle_connection(held):
    reader, writer = await asyncio.open_connection(host, port)
    writer.write(GET)
    head, _ = await read_answer(reader)
    assert head.startswith(b"HTTP/1.1 200"), head
    held.append((reader, writer))


async def slow_connection(closed_at, started):
    reader, writer = await asyncio.open_connection(host, port)
    t0 = time.monotonic()
    request = b"GET /version.json HTTP/1.1\r\nHost: slow\r\nX-Padding: " + b"x" * 64 + b"\r\n\r\n"
    try:
        for i in range(len(request)):
            writer.write(request[i:i + 1])
            await writer.drain()
            try:
                data = await asyncio.wait_for(reader.read(1), 1.0)
                if data == b"":
                    break  # closed by the server
                closed_at.append(("answered", time.monotonic() - t0))
                return
            except asyncio.TimeoutError:
                pass
        else:
            closed_at.append(("finished sending", time.monotonic() - t0))
            return
    except (ConnectionResetError, BrokenPipeError):
        pass
    closed_at.append(("closed", time.monotonic() - t0))
    writer.close()


async def timed(request):
    t0 = time.monotonic()
    reader, writer = await asyncio.open_connection(host, port)
    writer.write(request)
    head, _ = await read_answer(reader)
    ms = (time.monotonic() - t0) * 1000
    writer.close()
    assert head.startswith(b"HTTP/1.1 200"), head
    return ms


def proc_status():
    fields = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            k, _, v = line.partition(":")
            fields[k] = v.strip()
    return fields


async def main():
    before = proc_status()
    held = []
    t0 = time.monotonic()
    for start in range(0, idle_n, 500):
        await asyncio.gather(*(idle_connection(held) for _ in range(min(500, idle_n - start))))
    print(f"idle: {len(held)} keep-alive connections open in {time.monotonic() - t0:.1f} s")
    closed_at = []
    slow = [asyncio.create_task(slow_connection(closed_at, t0)) for _ in range(slow_n)]
    await asyncio.sleep(2)  # the slow ones are well into their headers
    gets, connects = [], []
    for _ in range(20):
        gets.append(await timed(GET))
        connects.append(await timed(CONNECT))
    st = proc_status()
    print(f"fresh GET /version.json: median {statistics.median(gets):.1f} ms, max {max(gets):.1f} ms (20)")
    print(f"fresh connect:           median {statistics.median(connects):.1f} ms, max {max(connects):.1f} ms (20)")
    rss0 = int(before['VmRSS'].split()[0])
    rss = int(st['VmRSS'].split()[0])
    print(f"server with {len(held)} idle + {slow_n} slow connections: RSS {rss / 1024:.1f} MiB "
          f"({(rss - rss0) / max(1, len(held) + slow_n):.2f} KiB per connection over {rss0 / 1024:.1f} MiB), "
          f"threads {st['Threads']}")
    await asyncio.gather(*slow)
    kinds = {}
    for kind, t in closed_at:
        kinds.setdefault(kind, []).append(t)
    for kind, times in sorted(kinds.items()):
        print(f"slow connections {kind}: {len(times)}, after {min(times):.1f} to {max(times):.1f} s "
              f"(header time-out {header_timeout:g} s)")
    still = 0
    for reader, writer in held:
        still += not reader.at_eof()
    print(f"idle connections still open: {still} of {len(held)}")
    ok = (kinds.keys() == {"closed"} and max(gets) < 100 and max(connects) < 100 and
          all(header_timeout - 1 <= t <= header_timeout + 2 for t in kinds["closed"]))
    print("net_idle: " + ("holds" if ok else "DOES NOT HOLD"))
    for _, writer in held:
        writer.close()
    return 0 if ok else 1


sys.exit(asyncio.run(main()))
