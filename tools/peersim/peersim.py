#!/usr/bin/env python3
"""peersim: every outside party of QUILLMERE, simulated on 127.0.0.1 with TLS.

Starts each peer on its own HTTPS port with a certificate from a test CA made
for this run, plus a plain-HTTP control endpoint, then prints one JSON ready
line on stdout. Ends on SIGTERM, SIGINT or when stdin closes. See
docs/peersim.md.
"""

import argparse
import asyncio
import json
import os
import shutil
import signal
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from core.certs import CertAuthority, CertError  # noqa: E402
from core.control import Control  # noqa: E402
from core.http11 import Server  # noqa: E402
from core.simulator import Simulator  # noqa: E402
from peers import peer_classes  # noqa: E402


def log(text):
    print("[peersim] " + text, file=sys.stderr, flush=True)


def parse_args(classes):
    parser = argparse.ArgumentParser(description="Simulated peers of QUILLMERE on 127.0.0.1.")
    parser.add_argument("--port", action="append", default=[], metavar="NAME=PORT",
                        help="fixed port of a peer (default: an ephemeral one)")
    parser.add_argument("--control-port", type=int, default=0, metavar="PORT")
    parser.add_argument("--peer", action="append", default=[], metavar="NAME",
                        help="start only these peers (default: all of %s)" % ", ".join(c.name for c in classes))
    parser.add_argument("--ignore-stdin", action="store_true",
                        help="keep running when stdin closes (for running in the background)")
    parser.add_argument("--quiet", action="store_true", help="no line per request on stderr")
    for cls in classes:
        cls.add_arguments(parser)
    args = parser.parse_args()
    names = {c.name for c in classes}
    for name in args.peer:
        if name not in names:
            parser.error("unknown peer %s" % name)
    ports = {}
    for item in args.port:
        name, sep, port = item.partition("=")
        if not sep or name not in names or not port.isdigit() or int(port) > 65535:
            parser.error("--port takes NAME=PORT with a known peer name")
        ports[name] = int(port)
    args.ports = ports
    return args


def watch_stdin(loop, stop):
    # A thread, not the event loop: stdin may be a file or /dev/null, which
    # epoll cannot watch.
    def run():
        try:
            while os.read(0, 65536):
                pass
        except OSError:
            pass
        loop.call_soon_threadsafe(stop.set)
    threading.Thread(target=run, name="stdin", daemon=True).start()


def quiet_exception_handler(loop, context):
    # Failed TLS handshakes (a client that rejects our CA) land here; one line
    # is enough.
    exc = context.get("exception")
    log("%s%s" % (context.get("message", "error"), ": %s" % exc if exc else ""))


async def run(args, classes, tmpdir):
    loop = asyncio.get_running_loop()
    loop.set_exception_handler(quiet_exception_handler)
    stop = asyncio.Event()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop.set)
    if not args.ignore_stdin:
        watch_stdin(loop, stop)

    test_ca = CertAuthority.create(tmpdir)
    wanted = [c for c in classes if not args.peer or c.name in args.peer]
    peers = [cls(args, tmpdir) for cls in wanted]
    sim = Simulator(peers, quiet=args.quiet)
    servers = []
    try:
        for peer in peers:
            ips, dns = peer.server_names()
            context = peer.authority(test_ca).server_context(ips, dns)
            server = Server(sim.handler_for(peer), context)
            sim.ports[peer.name] = await server.start(args.ports.get(peer.name, 0))
            servers.append(server)
            peer.listener, peer.ports = server, sim.ports
        for peer in peers:
            await peer.started()
        control = Server(Control(sim).handle)
        control_port = await control.start(args.control_port)
        servers.append(control)

        ready = {"ready": True, "ca_cert": test_ca.cert_path, "control": control_port, "peers": sim.ports}
        sys.stdout.write(json.dumps(ready) + "\n")
        sys.stdout.flush()
        log("ready: control on %d, %s" % (control_port, ", ".join("%s on %d" % kv for kv in sim.ports.items())))
        await stop.wait()
    finally:
        for peer in peers:
            try:
                await peer.stopping()
            except Exception as e:  # a peer that fails here must not keep the others up
                log("%s did not stop cleanly: %s" % (peer.name, e))
        for server in servers:
            await server.stop()


def main():
    classes = peer_classes()
    args = parse_args(classes)
    tmpdir = tempfile.mkdtemp(prefix="peersim-")
    try:
        asyncio.run(run(args, classes, tmpdir))
    except (CertError, OSError) as e:
        log("cannot start: %s" % e)
        return 1
    finally:
        shutil.rmtree(tmpdir, ignore_errors=True)
    log("stopped")
    return 0


if __name__ == "__main__":
    sys.exit(main())
