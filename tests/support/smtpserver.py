#!/usr/bin/python3
# A local SMTP server for the tests: plain, STARTTLS or implicit TLS, one
# login, a refusal at a chosen step, SMTPUTF8 offered or not, every accepted
# message written to a folder with its envelope, every command heard written
# to "commands.log" there. Prints "listening PORT" once it answers.
import argparse
import os
import socket
import ssl
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

parser = argparse.ArgumentParser()
parser.add_argument("--mode", choices=["plain", "starttls", "tls"], required=True)
parser.add_argument("--cert")
parser.add_argument("--key")
parser.add_argument("--user", default="vendas@teste.com.br")
parser.add_argument("--password", default="segredo")
parser.add_argument("--refuse", choices=["none", "mail", "rcpt", "data"], default="none")
parser.add_argument("--smtputf8", action="store_true", help="offer SMTPUTF8 (addresses outside ASCII)")
parser.add_argument("--out", required=True)
args = parser.parse_args()


class Handler:
    async def log_command(self, verb, address, options):
        with open(os.path.join(args.out, "commands.log"), "a", encoding="utf-8") as log:
            log.write("%s %s %s\n" % (verb, address, " ".join(options)))

    async def handle_MAIL(self, server, session, envelope, address, options):
        await self.log_command("MAIL", address, options)
        if args.refuse == "mail":
            return "550 5.7.1 Remetente recusado"
        envelope.mail_from = address
        envelope.mail_options.extend(options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        await self.log_command("RCPT", address, options)
        if args.refuse == "rcpt" and "recusado" in address:
            return "550 5.1.1 Destinatario inexistente"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if args.refuse == "data":
            return "554 5.6.0 Mensagem recusada"
        number = len([name for name in os.listdir(args.out) if name.endswith(".eml")])
        envelope_lines = "X-Envelope-From: %s\r\nX-Envelope-To: %s\r\n" % (envelope.mail_from, ",".join(envelope.rcpt_tos))
        with open(os.path.join(args.out, "%03d.eml" % number), "wb") as f:
            f.write(envelope_lines.encode() + envelope.original_content)
        return "250 2.0.0 OK"


def authenticator(server, session, envelope, mechanism, auth_data):
    good = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == args.user
            and auth_data.password.decode() == args.password)
    return AuthResult(success=good, handled=False)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


context = None
if args.mode != "plain":
    # A context of no fixed side: the controller also opens it as a client to see the server up.
    context = ssl.SSLContext(ssl.PROTOCOL_TLS)
    context.load_cert_chain(args.cert, args.key)

port = free_port()
options = dict(hostname="127.0.0.1", port=port, authenticator=authenticator, auth_required=True,
               auth_require_tls=False, enable_SMTPUTF8=args.smtputf8)
if args.mode == "tls":
    options["ssl_context"] = context
elif args.mode == "starttls":
    options.update(tls_context=context, require_starttls=True)
controller = Controller(Handler(), **options)
controller.start()
print("listening %d" % port, flush=True)
try:
    while sys.stdin.readline():
        pass
finally:
    controller.stop()
