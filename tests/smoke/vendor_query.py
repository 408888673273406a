#!/usr/bin/python3
"""The vendor query through the real program, end to end, in the X server it
was started under (xvfb-run), on the helpers of readme_run.py.

A loopback HTTPS service stands in for the vendor: its certificate comes
from an authority made here with openssl that nothing trusts, and the fresh
settings name it as the service's base URL.  On a copy of bzr.sdf the
"Query MolPort" command is run by a key stored for it in the "shortcuts"
group; two SMILES and an account are typed and "Search" is clicked (the
options column and the buttons keep to the dialog's right and bottom
edges), the certificate question is answered "Yes" as a user would, and "OK" imports
the answers: the set grows to 165 objects (the fingerprint file is rebuilt
over 165), the scene changes, and after the window closes the journal holds
the "ID" and "MolPort" records.  No settings file and no output holds the
authentication code; the exit code is 0 and no core file is left.
"""
import glob
import json
import os
import shutil
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from Xlib import X, XK
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import readme_run as rr  # noqa: E402
import smoke_support  # noqa: E402

CODE = "s3cr3t-code-42"
USER = "smoke"
QUERIES = ["c1ccccc1", "c1ccncc1"]


def make_certificates(folder):
    def run(*args):
        subprocess.run(["openssl"] + list(args), cwd=folder, check=True, capture_output=True)

    run("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", "ca.key",
        "-out", "ca.crt", "-days", "30", "-subj", "/CN=Smoke Test Authority",
        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    with open(os.path.join(folder, "leaf.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost,DNS:vendor.test\nbasicConstraints=CA:FALSE\n"
                "extendedKeyUsage=serverAuth\n")
    run("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", "leaf.key",
        "-out", "leaf.csr", "-subj", "/CN=localhost")
    run("x509", "-req", "-in", "leaf.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-set_serial", "7", "-out",
        "leaf.crt", "-days", "30", "-extfile", "leaf.ext")
    return os.path.join(folder, "leaf.crt"), os.path.join(folder, "leaf.key")


class Service(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    requests = []

    def log_message(self, *args):
        pass

    def answer(self, payload):
        body = json.dumps(payload).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        Service.requests.append(("GET", url.path, query))
        molecule = query.get("molecule", [""])[0]
        ok = query.get("authenticationcode", [""])[0] == CODE and query.get("username", [""])[0] == USER
        if url.path != "/api/molecule/load" or not ok:
            self.answer({"Result": {"Status": 0, "Message": "refused"}})
            return
        self.answer({"Result": {"Status": 1}, "Data": {"Molecule": {"SMILES": molecule}}})

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        Service.requests.append(("POST", self.path, body))
        self.answer({"Result": {"Status": 0, "Message": "lookups only"}})


def start_service(cert, key):
    server = ThreadingHTTPServer(("127.0.0.1", 0), Service)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def key(screen, name, shift=False):
    if shift:
        rr.press(screen, "Shift_L", True)
    code = screen.d.keysym_to_keycode(XK.string_to_keysym(name))
    xtest.fake_input(screen.d, X.KeyPress, code)
    xtest.fake_input(screen.d, X.KeyRelease, code)
    screen.d.sync()
    if shift:
        rr.press(screen, "Shift_L", False)
    time.sleep(0.05)


NAMES = {"-": "minus", "\n": "Return", "\t": "Tab"}


def type_text(screen, text):
    for c in text:
        key(screen, NAMES.get(c, c))


def click(screen, window, x, y):
    rr.point(screen, window, x, y)
    time.sleep(0.2)
    xtest.fake_input(screen.d, X.ButtonPress, 1)
    xtest.fake_input(screen.d, X.ButtonRelease, 1)
    screen.d.sync()
    time.sleep(0.3)


def first_button(img, y):
    """The middle of the leftmost button of the row at y: the first run of
    at least 30 pixels that differ from the dialog's background there (the
    buttons are as wide as their texts, so their places follow the style)."""
    background = img.getpixel((5, y))
    start = None
    for x in range(img.size[0]):
        differs = max(abs(a - b) for a, b in zip(img.getpixel((x, y)), background)) > 6
        if differs and start is None:
            start = x
        elif not differs and start is not None:
            if x - start >= 30:
                return (start + x) // 2
            start = None
    return None


def query_dialog(screen):
    for w in screen.windows():
        if screen.title(w) == "Query MolPort":
            return w
    return None


def certificate_question(screen):
    for w in screen.windows():
        if screen.is_dialog(w) and screen.title(w) not in ("Query MolPort", " "):
            return w
    return None


def fingerprint_count(path):
    try:
        return rr.fingerprint_records(path)
    except Exception:
        return -1


def scenario(args, home):
    samples = os.path.join(home, "veldra-samples")
    os.makedirs(samples)
    copy = os.path.join(samples, "bzr.sdf")
    shutil.copy(rr.SAMPLE, copy)
    certs = os.path.join(home, "certs")
    os.makedirs(certs)
    server = start_service(*make_certificates(certs))
    port = server.server_address[1]
    config = os.path.join(home, ".config")
    os.makedirs(os.path.join(config, "Quindrel"))
    with open(os.path.join(config, "Quindrel", "Veldra.conf"), "w") as f:
        f.write("[molport]\nbaseUrl=https://127.0.0.1:%d\n\n[shortcuts]\nQuery%%20MolPort=F8\n" % port)

    log_path = os.path.join(args.artefacts, "vendor_query.log")
    log = open(log_path, "wb")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config, LC_ALL="C.UTF-8", QT_QPA_PLATFORM="xcb")
    proc = subprocess.Popen([args.binary, copy], env=env, cwd=home, stdout=log, stderr=subprocess.STDOUT)
    try:
        screen = rr.Screen(proc.pid)
        start = time.monotonic()
        window = view = None
        while time.monotonic() - start < args.bound and view is None:
            if proc.poll() is not None:
                rr.fail("the program ended before its first frame, code %d" % proc.returncode)
            screen.answer_dialogs()
            for w in screen.windows():
                if copy in screen.title(w) and not screen.is_dialog(w):
                    v = screen.largest_child(w)
                    if v and rr.colour_counts(screen.picture(v))[1] > 20:
                        window, view = w, v
            time.sleep(0.25)
        if view is None:
            rr.fail("no molecules drawn within %.0f s" % args.bound)
        fingerprints = os.path.join(samples, "bzr", "FingerPrints.Rfp")
        message = rr.wait_for(args.bound, lambda: None if fingerprint_count(fingerprints) == rr.RECORDS
                              else "the fingerprint file has %d records" % fingerprint_count(fingerprints))
        if message:
            rr.fail(message)
        before = rr.steady_picture(screen, view)

        screen.press(window, "F8")
        message = rr.wait_for(20, lambda: None if query_dialog(screen) else "no \"Query MolPort\" window")
        if message:
            rr.fail("F8: " + message)
        dialog = query_dialog(screen)
        time.sleep(0.5)
        g = dialog.get_geometry()
        # The options column and the buttons keep to the right and bottom edges.
        click(screen, dialog, g.width // 5, g.height // 2)
        type_text(screen, "\n".join(QUERIES))
        click(screen, dialog, g.width - 150, 46)
        type_text(screen, USER)
        click(screen, dialog, g.width - 150, 100)
        type_text(screen, CODE)
        shown = screen.picture(dialog)
        shown.save(os.path.join(args.artefacts, "vendor_dialog.png"))
        search = first_button(shown, g.height - 25)
        if search is None:
            rr.fail("no buttons at the bottom of the \"Query MolPort\" window")
        click(screen, dialog, search, g.height - 25)  # "Search"
        message = rr.wait_for(60, lambda: None if certificate_question(screen) else "no certificate question")
        if message:
            rr.fail(message)
        question = certificate_question(screen)
        screen.picture(question).save(os.path.join(args.artefacts, "vendor_question.png"))
        screen.d.set_input_focus(question, X.RevertToParent, X.CurrentTime)
        screen.d.sync()
        time.sleep(0.3)
        key(screen, "y")
        message = rr.wait_for(60, lambda: None if len(Service.requests) >= len(QUERIES)
                              else "%d requests served" % len(Service.requests))
        if message:
            rr.fail(message)
        rr.handled(screen, dialog)
        for extra in screen.windows():
            if screen.is_dialog(extra) and screen.title(extra) not in ("Query MolPort", " "):
                rr.fail("a second question: %r" % screen.title(extra))
        click(screen, dialog, g.width - 129, g.height - 25)  # "OK"
        message = rr.wait_for(20, lambda: None if query_dialog(screen) is None else "the dialog is still open")
        if message:
            rr.fail("OK: " + message)
        message = rr.wait_for(args.bound, lambda: None if fingerprint_count(fingerprints) == rr.RECORDS + 2
                              else "the fingerprint file has %d records" % fingerprint_count(fingerprints))
        if message:
            rr.fail("after the import " + message)
        changed = rr.wait_until(lambda: not rr.at_rest(screen.picture(view), before), 60)
        screen.picture(view).save(os.path.join(args.artefacts, "vendor_query.png"))
        if not changed:
            rr.fail("the scene did not change after the import")
        print("imported: 165 objects", flush=True)

        screen.close(window)
        try:
            code = proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
            rr.fail("the program did not end within 30 s of WM_DELETE_WINDOW")
        if code != 0:
            rr.fail("exit code %d" % code)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        log.close()
        server.shutdown()

    gets = [r for r in Service.requests if r[0] == "GET"]
    molecules = sorted(r[2].get("molecule", [""])[0] for r in gets)
    if molecules != sorted(QUERIES):
        rr.fail("the service saw %r" % molecules)
    journal = open(os.path.join(samples, "bzr", "log.log"), "rb").read().decode("utf-8", "replace")
    for word in ("ID", "MolPort") + tuple(QUERIES):
        if word not in journal.split("\n"):
            open(os.path.join(args.artefacts, "vendor_journal.log"), "w").write(journal)
            rr.fail("the journal holds no %r record" % word)
    output = open(log_path, "rb").read().decode("utf-8", "replace")
    if CODE in output:
        rr.fail("the output holds the authentication code")
    for path in glob.glob(os.path.join(config, "**"), recursive=True):
        if os.path.isfile(path) and CODE.encode() in open(path, "rb").read():
            rr.fail("%s holds the authentication code" % path)
    cores = [c for f in (home, samples) for c in glob.glob(os.path.join(f, "core*"))]
    if cores:
        rr.fail("core files left: %r" % cores)
    print("journal records, no code in any output or settings file, exit 0", flush=True)


def run(args, home):
    scenario(args, home)
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    smoke_support.main(run, "veldra-smoke-")
