#!/usr/bin/python3
"""A real SMTP server on loopback for one test (aiosmtpd).

serve: listens on 127.0.0.1 and a free port, prints "PORT <n>" and serves until stdin
closes. TLS is implicit or STARTTLS (required before AUTH and MAIL), AUTH PLAIN and LOGIN
check one account. Each accepted message is stored raw as msg-<n>.eml with its envelope in
msg-<n>.json; stats.json counts connections, TLS handshakes, messages, login attempts and
the stalls begun (a client's step the server has received and holds its answer to).

parse: prints a received message as JSON as Python's e-mail parser reads it and writes its
attachments into a folder.
"""
import argparse
import asyncio
import email
import email.policy
import json
import os
import ssl
import sys
import threading
import time

from aiosmtpd.smtp import SMTP, AuthResult


class Stats:
    def __init__(self, folder):
        self.folder = folder
        self.data = {"connections": 0, "tls_handshakes": 0, "messages": 0, "auth_attempts": 0,
                     "stalls": 0}

    def bump(self, key):
        self.data[key] += 1
        tmp = os.path.join(self.folder, "stats.json.tmp")
        with open(tmp, "w") as f:
            json.dump(self.data, f)
        os.replace(tmp, os.path.join(self.folder, "stats.json"))


class Handler:
    def __init__(self, args, stats):
        self.args = args
        self.stats = stats

    async def stall(self, step):
        if self.args.stall == step:
            self.stats.bump("stalls")
            await asyncio.sleep(self.args.stall_seconds)

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        await self.stall("ehlo")
        session.host_name = hostname
        return responses

    # aiosmtpd calls this hook without awaiting it, once the TLS handshake is done.
    def handle_STARTTLS(self, server, session, envelope):
        self.stats.bump("tls_handshakes")
        return True

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        await self.stall("mail")
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.args.mode == "refuse-rcpt" and address == self.args.refuse_address:
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        await self.stall("data")
        if self.args.mode == "refuse-data":
            return "554 5.6.0 Message refused"
        if self.args.mode == "drop":
            server.transport.abort()
            return "421 closing"
        n = self.stats.data["messages"] + 1
        base = os.path.join(self.args.dir, "msg-%d" % n)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".json", "w") as f:
            json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                       "authenticated": bool(getattr(session, "authenticated", False))}, f)
        self.stats.bump("messages")
        return "250 2.0.0 Stored"


def make_authenticator(args, stats):
    with open(args.password_file, "rb") as f:
        password = f.read()
    user = args.user.encode("utf-8")

    def authenticate(server, session, envelope, mechanism, auth_data):
        stats.bump("auth_attempts")
        if args.stall == "auth":
            stats.bump("stalls")
            time.sleep(args.stall_seconds)
        if args.mode == "refuse-auth":
            return AuthResult(success=False, handled=False)
        ok = auth_data.login == user and auth_data.password == password
        return AuthResult(success=ok, handled=False)

    return authenticate


class CountingSMTP(SMTP):
    def __init__(self, *a, stats=None, stall_greeting=0, **kw):
        super().__init__(*a, **kw)
        self._stats = stats
        self._stall_greeting = stall_greeting

    def connection_made(self, transport):
        # After STARTTLS the same session is handed the encrypted transport: not a new
        # connection (its handshake is counted by the handler).
        if getattr(self, "_tls_protocol", None) is None:
            self._stats.bump("connections")
            if transport.get_extra_info("ssl_object") is not None:
                self._stats.bump("tls_handshakes")
        super().connection_made(transport)

    async def _handle_client(self):
        if self._stall_greeting:
            self._stats.bump("stalls")
            await asyncio.sleep(self._stall_greeting)
        await super()._handle_client()


def serve(args):
    stats = Stats(args.dir)
    ctx = None
    if args.tls != "none":
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(args.cert, args.key)
    handler = Handler(args, stats)
    authenticator = make_authenticator(args, stats)

    def factory():
        return CountingSMTP(
            handler,
            stats=stats,
            stall_greeting=args.stall_seconds if args.stall == "greeting" else 0,
            tls_context=ctx if args.tls == "starttls" else None,
            require_starttls=args.tls == "starttls",
            authenticator=authenticator,
            # Without a login no AUTH is offered on a plain connection and none is asked.
            auth_require_tls=args.tls == "starttls" or args.no_login,
            auth_required=not args.no_login,
            decode_data=False,
            hostname="localhost",
        )

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(
        factory, host="127.0.0.1", port=0, ssl=ctx if args.tls == "implicit" else None))
    port = server.sockets[0].getsockname()[1]
    print("PORT %d" % port, flush=True)

    # The test ends the server by closing stdin (or by ending the process).
    def watch_stdin():
        sys.stdin.read()
        loop.call_soon_threadsafe(loop.stop)

    threading.Thread(target=watch_stdin, daemon=True).start()
    loop.run_forever()


def parse(args):
    with open(args.file, "rb") as f:
        raw = f.read()
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    out = {
        "subject": str(msg["subject"]),
        "from_name": msg["from"].addresses[0].display_name if msg["from"] else "",
        "from_address": msg["from"].addresses[0].addr_spec if msg["from"] else "",
        "to": [a.addr_spec for a in msg["to"].addresses] if msg["to"] else [],
        "headers": list(msg.keys()),
        "date": str(msg["date"]),
        "message_id": str(msg["message-id"]),
        "max_line": max((len(line) for line in raw.split(b"\r\n")), default=0),
        "defects": [type(d).__name__ for d in msg.defects],
        "attachments": [],
    }
    body = msg.get_body(preferencelist=("plain",))
    out["body"] = body.get_content() if body is not None else ""
    os.makedirs(args.out, exist_ok=True)
    for i, part in enumerate(msg.iter_attachments()):
        name = part.get_filename()
        path = os.path.join(args.out, "attachment-%d" % i)
        with open(path, "wb") as f:
            f.write(part.get_content())
        out["attachments"].append({"name": name, "type": part.get_content_type(),
                                   "path": path})
    json.dump(out, sys.stdout, ensure_ascii=False)


def main():
    p = argparse.ArgumentParser()
    sub = p.add_subparsers(dest="command", required=True)
    s = sub.add_parser("serve")
    s.add_argument("--dir", required=True)
    s.add_argument("--tls", choices=["implicit", "starttls", "none"], default="starttls")
    s.add_argument("--cert")
    s.add_argument("--key")
    s.add_argument("--user", required=True)
    s.add_argument("--password-file", required=True)
    s.add_argument("--mode", default="accept",
                   choices=["accept", "refuse-auth", "refuse-rcpt", "refuse-data", "drop"])
    s.add_argument("--refuse-address", default="")
    s.add_argument("--no-login", action="store_true")
    s.add_argument("--stall", default="", choices=["", "greeting", "ehlo", "auth", "mail",
                                                   "data"])
    s.add_argument("--stall-seconds", type=float, default=0)
    r = sub.add_parser("parse")
    r.add_argument("file")
    r.add_argument("out")
    args = p.parse_args()
    if args.command == "serve":
        serve(args)
    else:
        parse(args)


if __name__ == "__main__":
    main()
