#!/usr/bin/python3
"""A local stand-in of the revenue service's PAYE employers REST interface.

Written apart from the program's own signing code so that the tests check
the program against an independent reading of the service's rules:

- HTTPS on 127.0.0.1 at a free port, with a throwaway authority and server
  certificate made at start ("ca.pem" in the work folder is what the
  client must trust; with --untrusted the server's certificate comes from
  another authority that is not written anywhere; with --old-tls it speaks
  only TLS 1.0 and 1.1);
- every request is checked as the service would: the Signature against the
  certificate in its keyId (rsa-sha512 over the listed headers), the digest
  of the body, the x-date within 90 minutes of this clock, the path and the
  query items of the endpoint (from the published contract when given,
  else the handshake alone), and POST bodies against the contract's schema;
- it answers from scripted replies ("replies.json" in the work folder: a
  list, the first is used and removed at each request; each has "status",
  "body" or "bodyFile", "delay" seconds, or "drop": true to close the
  connection without an answer, or "cut": true to send only the first half
  of the body it announced); a request that fails a check gets the
  service's 401 body; with no script it answers 200;
- without the contract it still knows the handshake and the RPN
  endpoints (paths and query items); an RPN path's employment must be
  {PPSN}-{employment ID}, every employeeIDs item too; a request line of
  8 KB or more is refused with 414, as servers do;
- it knows the payroll submission and its status check: a POST it answers
  with 200 (and no "REJECTED") is stored in "payroll_store.json" (every
  payslip by its line item ID, a replacement taking the place of its
  previous line, deletions removed); a scripted reply may say "store": true
  or false (a stall or a dropped connection after the body is stored unless
  told otherwise).  Without a scripted answer a POST gets the published
  acknowledgement, or 400 when the submission ID was used before, a GET
  of a submission its status from the store, or the published 404, and a
  GET of a run reference the run's stored submissions and a summary of
  every payslip it holds under the run, or a 404 with the code 2506 when
  it holds none, and a GET of returns_reconciliation the totals of the
  stored payslips whose pay date falls in the period, by run reference;
  "store": true with "drop": true is a submission accepted but never
  answered;
- it knows the enhanced reporting of expenses and benefits in the same
  way, stored in "expense_store.json" (every item by its line item ID,
  with its submission, run reference and day of receipt): a POST it
  answers with 200 stores the items (an item whose previousLineItemID it
  does not hold is refused with code 2049 and not stored; one that it
  holds takes its place) and removes the lineItemIDsToDelete (one it does
  not hold gives a validation error with that "id"); a GET of a
  submission gives its status with its summary and refused items, a GET
  of a run reference the run's submissions and every item it holds under
  the run, a GET of a monthly report the totals of the stored items paid
  in that month by category, sub-category and run reference; unknown
  submissions and runs get the published 404;
- it appends one JSON line per request to "requests.jsonl": the method,
  target, headers, body and the problems found;
- "port" in the work folder holds the port once it listens; it stops by
  itself after --lifetime seconds.
"""

import argparse
import base64
import datetime
import hashlib
import http.server
import ipaddress
import json
import os
import re
import ssl
import sys
import threading
import time
import urllib.parse
import warnings

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding, rsa
from cryptography.x509.oid import NameOID

REST = "/paye-employers/v1/rest"
UNAUTHENTICATED = {"validationErrors": [{"code": "1012", "description":
                   "Unable to authenticate request: Invalid request header provided."}]}
SOFTWARE = ["softwareUsed", "softwareVersion"]
BUILT_IN = [("get", "/handshake", {"query": ["employerRegistrationNumber", "agentTain"] + SOFTWARE,
                                   "required": SOFTWARE, "schema": None}),
            ("get", "/rpn/{employerRegistrationNumber}/{taxYear}",
             {"query": ["dateLastUpdated", "agentTain", "employeeIDs", "ppsns"] + SOFTWARE,
              "required": SOFTWARE, "schema": None}),
            ("post", "/rpn/{employerRegistrationNumber}/{taxYear}",
             {"query": ["agentTain"] + SOFTWARE, "required": SOFTWARE, "schema": None}),
            ("get", "/rpn/{employerRegistrationNumber}/{taxYear}/{employeeId}",
             {"query": ["agentTain"] + SOFTWARE, "required": SOFTWARE, "schema": None}),
            ("post", "/payroll/{employerRegistrationNumber}/{taxYear}/{payrollRunReference}/{submissionID}",
             {"query": ["agentTain"] + SOFTWARE, "required": SOFTWARE, "schema": None}),
            ("get", "/payroll/{employerRegistrationNumber}/{taxYear}/{payrollRunReference}/{submissionID}",
             {"query": ["agentTain"] + SOFTWARE, "required": SOFTWARE, "schema": None}),
            ("get", "/payroll/{employerRegistrationNumber}/{taxYear}/{payrollRunReference}",
             {"query": ["agentTain"] + SOFTWARE, "required": SOFTWARE, "schema": None}),
            ("post", "/enhanced_reporting/{employerRegistrationNumber}/{taxYear}/{runReference}/{submissionID}",
             {"query": ["agentTain"] + SOFTWARE, "required": SOFTWARE, "schema": None}),
            ("get", "/enhanced_reporting/{employerRegistrationNumber}/{taxYear}/{runReference}/{submissionID}",
             {"query": ["agentTain"] + SOFTWARE, "required": SOFTWARE, "schema": None}),
            ("get", "/enhanced_reporting/{employerRegistrationNumber}/{taxYear}/{runReference}",
             {"query": ["agentTain"] + SOFTWARE, "required": SOFTWARE, "schema": None}),
            ("get", "/enhanced-reporting/reports/monthly/{employerRegistrationNumber}/{taxYear}/{month}",
             {"query": ["agentTain"] + SOFTWARE, "required": SOFTWARE, "schema": None}),
            ("get", "/returns_reconciliation/{employerRegistrationNumber}",
             {"query": ["periodStartDate", "periodEndDate", "agentTain"] + SOFTWARE,
              "required": ["periodStartDate", "periodEndDate"] + SOFTWARE, "schema": None})]
PAYROLL = re.compile(r"^/payroll/[^/]+/[^/]+/([^/]+)/([^/?]+)$")
ACKNOWLEDGED = {"acknowledgementStatus": "ACKNOWLEDGED"}
# The published 404 body (sample-http/Resource_Not_Found404_Response.txt),
# its code a number as published.
NOT_FOUND = {"validationErrors": [{"code": 1017, "description": "Cannot find resource."}]}
# A run reference the service holds no submission of.
RUN_NOT_FOUND = {"validationErrors": [{"code": "2506", "description":
                 "No submissions found for the payroll run reference."}]}
RUN = re.compile(r"^/payroll/[^/]+/[^/]+/([^/]+)$")
PERIOD = re.compile(r"^/returns_reconciliation/([^/]+)$")
DUPLICATE = {"validationErrors": [{"code": "1106", "path": "submissionID",
                                   "description": "Submission ID already used for this run"}]}
ER_SUBMISSION = re.compile(r"^/enhanced_reporting/[^/]+/[^/]+/([^/]+)/([^/?]+)$")
ER_RUN = re.compile(r"^/enhanced_reporting/[^/]+/[^/]+/([^/]+)$")
ER_MONTHLY = re.compile(r"^/enhanced-reporting/reports/monthly/([^/]+)/([^/]+)/([^/]+)$")
MONTHS = ["JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY", "AUGUST",
          "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"]
EMPLOYEE_ID = re.compile(r"[0-9A-Za-z]{8,10}-[A-Za-z0-9_\-]*")
MAX_REQUEST_LINE = 8 * 1024


def amounts(slips):
    """The service's four totals of the payslips, in euro."""
    keys = [("taxOnIncome", "incomeTaxPaid"), ("prsi", "employeePRSIPaid"),
            ("usc", "uscPaid"), ("lpt", "lptDeducted")]
    return {out: round(sum(float(s.get(key, 0) or 0) for s in slips), 2) for out, key in keys}


def payslip_summary(line, slip):
    employee = slip.get("employeeID", {})
    summary = {"lineItemID": line}
    if employee.get("employeePpsn"):
        summary["employeeID"] = {"employeePpsn": employee["employeePpsn"],
                                 "employmentID": employee.get("employmentID", "")}
    elif slip.get("employerReference"):
        summary["employerReference"] = slip["employerReference"]
    summary.update(amounts([slip]))
    return summary


def template_pattern(path):
    return "^" + re.sub(r"\\\{[^}]+\\\}", "[^/]+", re.escape(path)) + "$"


def make_cert(subject, issuer_name, issuer_key, key, is_ca, days=2):
    now = datetime.datetime.now(datetime.timezone.utc)
    builder = (x509.CertificateBuilder()
               .subject_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, subject)]))
               .issuer_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, issuer_name)]))
               .public_key(key.public_key())
               .serial_number(x509.random_serial_number())
               .not_valid_before(now - datetime.timedelta(hours=1))
               .not_valid_after(now + datetime.timedelta(days=days))
               .add_extension(x509.BasicConstraints(ca=is_ca, path_length=None), critical=True))
    if not is_ca:
        builder = builder.add_extension(
            x509.SubjectAlternativeName([x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]),
            critical=False)
    return builder.sign(issuer_key, hashes.SHA256())


def write_pem(path, data):
    with open(path, "wb") as f:
        f.write(data)


def make_tls(folder, untrusted, old_tls):
    ca_key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    ca = make_cert("Stand-in test authority", "Stand-in test authority", ca_key, ca_key, True)
    write_pem(os.path.join(folder, "ca.pem"), ca.public_bytes(serialization.Encoding.PEM))
    issuer_name, issuer_key = "Stand-in test authority", ca_key
    if untrusted:
        issuer_key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
        issuer_name = "An authority nobody trusts"
    key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    cert = make_cert("127.0.0.1", issuer_name, issuer_key, key, False)
    write_pem(os.path.join(folder, "server.pem"),
              cert.public_bytes(serialization.Encoding.PEM)
              + key.private_bytes(serialization.Encoding.PEM,
                                  serialization.PrivateFormat.TraditionalOpenSSL,
                                  serialization.NoEncryption()))
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    if old_tls:
        # A server stuck on TLS 1.0 and 1.1, which the client must refuse.
        ctx.set_ciphers("DEFAULT:@SECLEVEL=0")
        ctx.minimum_version = ssl.TLSVersion.MINIMUM_SUPPORTED
        ctx.maximum_version = ssl.TLSVersion.TLSv1_1
    else:
        ctx.minimum_version = ssl.TLSVersion.TLSv1_2
    ctx.load_cert_chain(os.path.join(folder, "server.pem"))
    return ctx


def load_endpoints(contract_path):
    """(method, template regex) -> query items and body schema, from the contract."""
    table = {}
    if not contract_path:
        for method, path, rule in BUILT_IN:
            table[(method, template_pattern(path))] = rule
        return table, None
    with open(contract_path, encoding="utf-8") as f:
        contract = json.load(f)
    for path, ops in contract["paths"].items():
        pattern = template_pattern(path)
        for method, op in ops.items():
            params = op.get("parameters", [])
            body = [p for p in params if p.get("in") == "body"]
            table[(method, pattern)] = {
                "query": [p["name"] for p in params if p.get("in") == "query"],
                "required": [p["name"] for p in params if p.get("in") == "query" and p.get("required")],
                "schema": body[0]["schema"] if body else None,
            }
    return table, contract


def signature_problems(method, target, headers, body):
    problems = []
    sig = headers.get("signature", "")
    params = dict(re.findall(r'(\w+)="([^"]*)"', sig))
    for name in ("keyId", "algorithm", "headers", "signature"):
        if name not in params:
            problems.append("Signature has no " + name)
    if problems:
        return problems
    if params["algorithm"] != "rsa-sha512":
        problems.append("algorithm is not rsa-sha512")
    listed = params["headers"].split(" ")
    expected = ["(request-target)", "host", "x-date"] + (["digest"] if method == "post" else [])
    if listed != expected:
        problems.append("signed headers are %r" % params["headers"])
    lines = []
    for name in listed:
        if name == "(request-target)":
            lines.append("(request-target): %s %s" % (method, target))
        else:
            lines.append("%s: %s" % (name, headers.get(name, "")))
    try:
        cert = x509.load_der_x509_certificate(base64.b64decode(params["keyId"], validate=True))
        cert.public_key().verify(base64.b64decode(params["signature"]), "\n".join(lines).encode(),
                                 padding.PKCS1v15(), hashes.SHA512())
    except Exception as e:  # noqa: BLE001 - any failure is a refusal
        problems.append("signature does not verify: %s" % (e.__class__.__name__,))
    if method == "post":
        digest = base64.b64encode(hashlib.sha512(body).digest()).decode()
        if headers.get("digest") != digest:
            problems.append("digest does not match the body")
    try:
        sent = datetime.datetime.strptime(headers.get("x-date", ""), "%a, %d %b %Y %H:%M:%S GMT")
        sent = sent.replace(tzinfo=datetime.timezone.utc)
        if abs((datetime.datetime.now(datetime.timezone.utc) - sent).total_seconds()) > 90 * 60:
            problems.append("x-date is more than 90 minutes away")
    except ValueError:
        problems.append("x-date %r is not an HTTP date" % headers.get("x-date", ""))
    return problems


def endpoint_problems(method, target, body, endpoints, contract):
    parsed = urllib.parse.urlsplit(target)
    if not parsed.path.startswith(REST + "/"):
        return ["path outside the REST interface"]
    path = parsed.path[len(REST):]
    rule = next((s for (m, p), s in endpoints.items() if m == method and re.match(p, path)), None)
    if rule is None:
        return ["no endpoint %s %s" % (method.upper(), path)]
    problems = []
    items = parsed.query.split("&") if parsed.query else []
    names = []
    for item in items:
        name, _, value = item.partition("=")
        names.append(name)
        if name not in rule["query"]:
            problems.append("unknown query item %r" % name)
        if not re.fullmatch(r"[A-Za-z0-9.\-]*", value):
            problems.append("query item %r has characters that need encoding" % name)
    for name in rule["required"]:
        if name not in names:
            problems.append("query item %r missing" % name)
    if path.startswith("/rpn/"):
        segments = path.split("/")
        ids = [v for n, _, v in (i.partition("=") for i in items) if n == "employeeIDs"]
        if len(segments) == 5:
            ids.append(segments[4])
        for value in ids:
            if not EMPLOYEE_ID.fullmatch(value):
                problems.append("employee ID %r is not {PPSN}-{employment ID}" % value)
    if rule["schema"] is not None:
        import jsonschema
        try:
            doc = json.loads(body.decode("utf-8"))
            schema = dict(rule["schema"])
            schema["definitions"] = contract.get("definitions", {})
            jsonschema.validate(doc, schema)
        except Exception as e:  # noqa: BLE001
            problems.append("body does not match the contract: %s" % str(e).splitlines()[0])
    return problems


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self, method):
        if len(self.path) >= MAX_REQUEST_LINE:
            self.send_response(414)
            self.send_header("Content-Length", "0")
            self.end_headers()
            with open(os.path.join(self.server.folder, "requests.jsonl"), "a", encoding="utf-8") as f:
                f.write(json.dumps({"method": method.upper(), "target": self.path, "headers": [],
                                    "body": "", "problems": ["request line too long"]}) + "\n")
            return
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        headers = {k.lower(): v for k, v in self.headers.items()}
        problems = signature_problems(method, self.path, headers, body)
        problems += endpoint_problems(method, self.path, body, self.server.endpoints,
                                      self.server.contract)
        with self.server.lock:
            reply = self.server.next_reply()
            with open(os.path.join(self.server.folder, "requests.jsonl"), "a", encoding="utf-8") as f:
                f.write(json.dumps({"method": method.upper(), "target": self.path,
                                    "headers": list(self.headers.items()),
                                    "body": body.decode("utf-8", "replace"),
                                    "problems": problems}) + "\n")
        if not problems:
            reply = self.server.payroll(method, self.path, body, reply)
            reply = self.server.expenses(method, self.path, body, reply)
        if reply.get("delay"):
            time.sleep(float(reply["delay"]))
        if reply.get("drop"):
            self.close_connection = True
            self.connection.shutdown(2)
            return
        if problems:
            status, text = 401, json.dumps(UNAUTHENTICATED)
        else:
            status = int(reply.get("status", 200))
            text = reply.get("body")
            if "bodyFile" in reply:
                with open(reply["bodyFile"], encoding="utf-8") as f:
                    text = f.read()
            if text is None:
                text = ""
        data = text.encode("utf-8")
        self.send_response(status)
        if status == 302:
            self.send_header("Location", "https://127.0.0.1/offline")
        self.send_header("Content-Type", "application/json;charset=UTF-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if reply.get("cut") and not problems:
            self.wfile.write(data[:len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(2)
            return
        self.wfile.write(data)

    def do_GET(self):
        self.handle_any("get")

    def do_POST(self):
        self.handle_any("post")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def load_store(self):
        try:
            with open(os.path.join(self.folder, "payroll_store.json"), encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return {"submissions": {}, "payslips": {}}

    def save_store(self, store):
        tmp = os.path.join(self.folder, "payroll_store.tmp")
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump(store, f, indent=1)
        os.replace(tmp, os.path.join(self.folder, "payroll_store.json"))

    def payroll(self, method, target, body, reply):
        """The reply to a payroll request, storing an accepted submission."""
        path = urllib.parse.urlsplit(target).path[len(REST):]
        match = PAYROLL.match(path)
        run = RUN.match(path)
        if run and method == "get" and not ("status" in reply or "body" in reply
                                             or "bodyFile" in reply):
            with self.lock:
                store = self.load_store()
            held = {line: kept for line, kept in store["payslips"].items()
                    if kept["submission"].split("/", 1)[0] == run.group(1)}
            subs = []
            for key, known in store["submissions"].items():
                if key.split("/", 1)[0] != run.group(1):
                    continue
                summary = amounts([kept["payslip"] for kept in held.values()
                                   if kept["submission"] == key])
                summary.update(payslipCount=known["payslips"],
                               payslipToDeleteCount=known["deletions"])
                subs.append({"submissionID": key.split("/", 1)[1], "status": "COMPLETED",
                             "submissionSummary": summary})
            if not subs:
                return dict(reply, status=404, body=json.dumps(RUN_NOT_FOUND))
            doc = {"status": "PROCESSED"}
            doc.update(amounts([kept["payslip"] for kept in held.values()]))
            doc["submissions"] = subs
            doc["payslipSummaries"] = [payslip_summary(line, kept["payslip"])
                                       for line, kept in sorted(held.items())]
            return dict(reply, status=200, body=json.dumps(doc))
        period = PERIOD.match(path)
        if period and method == "get" and not ("status" in reply or "body" in reply
                                                or "bodyFile" in reply):
            query = dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(target).query))
            start, end = query.get("periodStartDate", ""), query.get("periodEndDate", "")
            with self.lock:
                store = self.load_store()
            runs = {}
            for kept in store["payslips"].values():
                if start <= kept["payslip"].get("payDate", "")[:10] <= end:
                    runs.setdefault(kept["submission"].split("/", 1)[0], []).append(kept["payslip"])
            slips = [s for group in runs.values() for s in group]
            doc = {"employerReg": period.group(1),
                   "returnPeriod": {"periodStartDate": start, "periodEndDate": end},
                   "dateLastUpdated": datetime.datetime.now(datetime.timezone.utc)
                   .strftime("%Y-%m-%dT%H:%M:%SZ"),
                   "version": "1",
                   "periodSummary": amounts(slips),
                   "payrollRunDetails": [dict(payrollRunReference=ref,
                                              runDate=max(s.get("payDate", "") for s in group)
                                              + "T00:00:00Z",
                                              multiPeriod=False, **amounts(group))
                                         for ref, group in sorted(runs.items())]}
            return dict(reply, status=200, body=json.dumps(doc))
        if not match:
            return reply
        key = match.group(1) + "/" + match.group(2)
        scripted = "status" in reply or "body" in reply or "bodyFile" in reply
        with self.lock:
            store = self.load_store()
            if method == "get":
                if scripted:
                    return reply
                known = store["submissions"].get(key)
                if known is None:
                    return dict(reply, status=404, body=json.dumps(NOT_FOUND))
                return dict(reply, status=200, body=json.dumps({
                    "submissionID": match.group(2), "status": "COMPLETED",
                    "submissionSummary": {"payslipCount": known["payslips"],
                                          "payslipToDeleteCount": known["deletions"]}}))
            if not scripted and key in store["submissions"]:
                return dict(reply, status=400, body=json.dumps(DUPLICATE))
            status = int(reply.get("status", 200))
            text = reply.get("body") or ""
            store_it = reply.get("store", status == 200 and "REJECTED" not in text)
            if store_it:
                doc = json.loads(body.decode("utf-8"))
                for slip in doc.get("payslips", []):
                    store["payslips"].pop(slip.get("previousLineItemID", ""), None)
                    store["payslips"][slip["lineItemID"]] = {"submission": key, "payslip": slip}
                for item in doc.get("lineItemIDsToDelete", []):
                    store["payslips"].pop(item["lineItem"], None)
                store["submissions"][key] = {"payslips": len(doc.get("payslips", [])),
                                             "deletions": len(doc.get("lineItemIDsToDelete", []))}
                self.save_store(store)
            if not scripted:
                reply = dict(reply, status=200, body=json.dumps(
                    dict(ACKNOWLEDGED, acknowledgementID="ACK-%04d" % len(store["submissions"]))))
            return reply

    def load_expenses(self):
        try:
            with open(os.path.join(self.folder, "expense_store.json"), encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return {"submissions": {}, "items": {}}

    def save_expenses(self, store):
        tmp = os.path.join(self.folder, "expense_store.tmp")
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump(store, f, indent=1)
        os.replace(tmp, os.path.join(self.folder, "expense_store.json"))

    def expenses(self, method, target, body, reply):
        """The reply to an enhanced-reporting request, storing accepted items."""
        path = urllib.parse.urlsplit(target).path[len(REST):]
        scripted = "status" in reply or "body" in reply or "bodyFile" in reply
        monthly = ER_MONTHLY.match(path)
        if monthly and method == "get":
            if scripted:
                return reply
            with self.lock:
                store = self.load_expenses()
            month = monthly.group(3)
            number = MONTHS.index(month) + 1 if month in MONTHS else 0
            prefix = "%s-%02d" % (monthly.group(2), number)
            items = [kept for kept in store["items"].values()
                     if kept["item"]["paymentDate"].startswith(prefix)]
            categories, runs = {}, {}
            for kept in items:
                item = kept["item"]
                cat = categories.setdefault(item["category"], {"totalAmount": 0.0,
                                                               "subCategoryBreakdown": {}})
                cat["totalAmount"] = round(cat["totalAmount"] + item["amount"], 2)
                if item.get("subCategory"):
                    subs = cat["subCategoryBreakdown"]
                    subs[item["subCategory"]] = round(subs.get(item["subCategory"], 0) + item["amount"], 2)
                run = runs.setdefault(kept["run"], {"submissionDate": kept["received"],
                                                    "totalAmount": 0.0})
                run["submissionDate"] = max(run["submissionDate"], kept["received"])
                run["totalAmount"] = round(run["totalAmount"] + item["amount"], 2)
            doc = {"employerRegistrationNumber": monthly.group(1),
                   "taxYear": int(monthly.group(2)), "month": month,
                   "dateTimeEffective": datetime.datetime.now(datetime.timezone.utc)
                   .strftime("%Y-%m-%dT%H:%M:%SZ"),
                   "numberOfExpensesBenefits": len(items),
                   "totalAmount": round(sum(k["item"]["amount"] for k in items), 2),
                   "categoryBreakdowns": categories, "runReferenceBreakdowns": runs}
            return dict(reply, status=200, body=json.dumps(doc))
        run = ER_RUN.match(path)
        if run and method == "get":
            if scripted:
                return reply
            with self.lock:
                store = self.load_expenses()
            ref = run.group(1)
            subs = [dict(self.expense_status(sub, known), submissionID=sub.split("/", 1)[1])
                    for sub, known in sorted(store["submissions"].items())
                    if sub.split("/", 1)[0] == ref]
            if not subs:
                return dict(reply, status=404, body=json.dumps(NOT_FOUND))
            for sub in subs:
                sub.pop("invalidExpensesBenefits", None)
                sub.pop("validationErrors", None)
            held = sorted((line, kept) for line, kept in store["items"].items() if kept["run"] == ref)
            summaries = []
            for line, kept in held:
                item = kept["item"]
                summary = {"lineItemID": line}
                if item.get("employeeID"):
                    summary["employeeID"] = item["employeeID"]
                if item.get("employerReference"):
                    summary["employerReference"] = item["employerReference"]
                summary["category"] = item["category"]
                if item.get("subCategory"):
                    summary["subCategory"] = item["subCategory"]
                summary["amount"] = item["amount"]
                summaries.append(summary)
            doc = {"status": "PROCESSED",
                   "amount": round(sum(k["item"]["amount"] for _, k in held), 2),
                   "expenseBenefitSubmissions": subs, "expenseBenefitSummaries": summaries}
            return dict(reply, status=200, body=json.dumps(doc))
        match = ER_SUBMISSION.match(path)
        if not match:
            return reply
        key = match.group(1) + "/" + match.group(2)
        with self.lock:
            store = self.load_expenses()
            if method == "get":
                if scripted:
                    return reply
                known = store["submissions"].get(key)
                if known is None:
                    return dict(reply, status=404, body=json.dumps(NOT_FOUND))
                return dict(reply, status=200, body=json.dumps(
                    dict(self.expense_status(key, known), submissionID=match.group(2))))
            if not scripted and key in store["submissions"]:
                return dict(reply, status=400, body=json.dumps(DUPLICATE))
            status = int(reply.get("status", 200))
            text = reply.get("body") or ""
            if reply.get("store", status == 200 and "REJECTED" not in text):
                self.store_expenses(store, key, json.loads(body.decode("utf-8")))
                self.save_expenses(store)
            if not scripted:
                reply = dict(reply, status=200, body=json.dumps(
                    dict(ACKNOWLEDGED, acknowledgementID="ERR-%04d" % len(store["submissions"]))))
            return reply

    @staticmethod
    def store_expenses(store, key, doc):
        """Keeps the items of an accepted submission as the service would."""
        run = key.split("/", 1)[0]
        invalid, errors, amount = [], [], 0.0
        items = doc.get("expensesBenefits", [])
        for item in items:
            previous = item.get("previousLineItemID")
            if previous:
                if store["items"].get(previous, {}).get("run") != run:
                    invalid.append({"lineItemID": item["lineItemID"], "errors": [
                        {"code": "2049", "path": "previousLineItemID",
                         "description": "Previous line item ID not found for this run"}]})
                    continue
                store["items"].pop(previous)
            store["items"][item["lineItemID"]] = {
                "submission": key, "run": run, "item": item,
                "received": datetime.date.today().isoformat()}
            amount += item["amount"]
        deletions = doc.get("lineItemIDsToDelete", [])
        for gone in deletions:
            if store["items"].get(gone["lineItem"], {}).get("run") != run:
                errors.append({"code": "2050", "path": "lineItemIDsToDelete",
                               "description": "Line item to delete not found for this run",
                               "id": gone["lineItem"]})
                continue
            store["items"].pop(gone["lineItem"])
        store["submissions"][key] = {"items": len(items), "deletions": len(deletions),
                                     "amount": round(amount, 2), "invalid": invalid,
                                     "errors": errors}

    @staticmethod
    def expense_status(key, known):
        doc = {"status": "COMPLETED",
               "expenseBenefitSubmissionSummary": {
                   "amount": known["amount"], "expensesBenefitsCount": known["items"],
                   "expensesBenefitsToDeleteCount": known["deletions"]}}
        if known["invalid"]:
            doc["invalidExpensesBenefits"] = known["invalid"]
        if known["errors"]:
            doc["validationErrors"] = known["errors"]
        return doc

    def next_reply(self):
        path = os.path.join(self.folder, "replies.json")
        try:
            with open(path, encoding="utf-8") as f:
                queue = json.load(f)
        except (OSError, ValueError):
            return {}
        if not queue:
            return {}
        with open(path, "w", encoding="utf-8") as f:
            json.dump(queue[1:], f)
        return queue[0]


def main():
    warnings.filterwarnings("ignore", category=DeprecationWarning)  # the old TLS versions
    args = argparse.ArgumentParser()
    args.add_argument("--dir", required=True)
    args.add_argument("--contract")
    args.add_argument("--untrusted", action="store_true")
    args.add_argument("--old-tls", action="store_true")
    args.add_argument("--lifetime", type=float, default=120)
    opts = args.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    server.folder = opts.dir
    server.lock = threading.Lock()
    server.endpoints, server.contract = load_endpoints(opts.contract)
    server.socket = make_tls(opts.dir, opts.untrusted, opts.old_tls).wrap_socket(server.socket, server_side=True)
    timer = threading.Timer(opts.lifetime, server.shutdown)
    timer.daemon = True
    timer.start()
    tmp = os.path.join(opts.dir, "port.tmp")
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(tmp, os.path.join(opts.dir, "port"))
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
