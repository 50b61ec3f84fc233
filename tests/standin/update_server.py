#!/usr/bin/python3
"""A local stand-in of the maker's update server, for the update check's tests.

- HTTPS on 127.0.0.1 at a free port, with a throwaway authority and server
  certificate made at start ("ca.pem" in the work folder is what the client
  must trust; with --untrusted the server's certificate comes from another
  authority that is written nowhere; with --wrong-host it is vouched for
  by "ca.pem" but made out to another host than 127.0.0.1);
- a GET of a path answers the file of that path under "files" in the work
  folder ("/downloads/PRUpdate25.inf" -> files/downloads/PRUpdate25.inf),
  or 404 when there is none;
- "routes.json" in the work folder may change the answer per path:
  {"/downloads/PRUpdate25.inf": {"redirect": "http://..."}} answers 302 to
  that address, {"delay": seconds} waits before answering;
- "port" in the work folder holds the port once it listens; it stops by
  itself after --lifetime seconds.
"""

import argparse
import datetime
import http.server
import ipaddress
import json
import os
import ssl
import sys
import threading
import time

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID


def make_cert(subject, issuer_name, issuer_key, key, is_ca, wrong_host=False):
    now = datetime.datetime.now(datetime.timezone.utc)
    builder = (x509.CertificateBuilder()
               .subject_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, subject)]))
               .issuer_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, issuer_name)]))
               .public_key(key.public_key())
               .serial_number(x509.random_serial_number())
               .not_valid_before(now - datetime.timedelta(hours=1))
               .not_valid_after(now + datetime.timedelta(days=2))
               .add_extension(x509.BasicConstraints(ca=is_ca, path_length=None), critical=True))
    if not is_ca:
        name = (x509.DNSName("updates.example.org") if wrong_host
                else x509.IPAddress(ipaddress.ip_address("127.0.0.1")))
        builder = builder.add_extension(x509.SubjectAlternativeName([name]), critical=False)
    return builder.sign(issuer_key, hashes.SHA256())


def make_tls(folder, untrusted, wrong_host):
    ca_key = ec.generate_private_key(ec.SECP256R1())
    ca = make_cert("Update test authority", "Update test authority", ca_key, ca_key, True)
    with open(os.path.join(folder, "ca.pem"), "wb") as f:
        f.write(ca.public_bytes(serialization.Encoding.PEM))
    issuer_name, issuer_key = "Update test authority", ca_key
    if untrusted:
        issuer_key = ec.generate_private_key(ec.SECP256R1())
        issuer_name = "An authority nobody trusts"
    key = ec.generate_private_key(ec.SECP256R1())
    cert = make_cert("updates.example.org" if wrong_host else "127.0.0.1", issuer_name,
                     issuer_key, key, False, wrong_host)
    server_pem = os.path.join(folder, "server.pem")
    with open(server_pem, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM)
                + key.private_bytes(serialization.Encoding.PEM,
                                    serialization.PrivateFormat.TraditionalOpenSSL,
                                    serialization.NoEncryption()))
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.minimum_version = ssl.TLSVersion.TLSv1_2
    ctx.load_cert_chain(server_pem)
    return ctx


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        folder = self.server.folder
        path = self.path.split("?", 1)[0]
        try:
            with open(os.path.join(folder, "routes.json"), encoding="utf-8") as f:
                route = json.load(f).get(path, {})
        except (OSError, ValueError):
            route = {}
        if "delay" in route:
            time.sleep(float(route["delay"]))
        if "redirect" in route:
            self.send_response(302)
            self.send_header("Location", route["redirect"])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        target = os.path.normpath(os.path.join(folder, "files", path.lstrip("/")))
        if not target.startswith(os.path.join(folder, "files") + os.sep) or not os.path.isfile(target):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        with open(target, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except OSError:
            pass  # the client gave up waiting


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def main():
    args = argparse.ArgumentParser()
    args.add_argument("--dir", required=True)
    args.add_argument("--untrusted", action="store_true")
    args.add_argument("--wrong-host", action="store_true")
    args.add_argument("--lifetime", type=float, default=120)
    opts = args.parse_args()
    folder = os.path.abspath(opts.dir)
    server = Server(("127.0.0.1", 0), Handler)
    server.folder = folder
    server.socket = make_tls(folder, opts.untrusted, opts.wrong_host).wrap_socket(server.socket, server_side=True)
    timer = threading.Timer(opts.lifetime, server.shutdown)
    timer.daemon = True
    timer.start()
    tmp = os.path.join(folder, "port.tmp")
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(tmp, os.path.join(folder, "port"))
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
