#!/usr/bin/python3
"""Puts one build of a program's page together in a folder (called by scripts/web.sh; the
hosting tests call it to make two distinct builds of one test program).

    web_page.py OUT PROGRAM.js PROGRAM.wasm QTLOADER.js [--offline ICON-DIR] [--label TEXT] [--no-mirror]

OUT gets index.html (from packaging/web/), the program and Qt's loader and, with --offline,
the manifest, the two icons of ICON-DIR (icon-192.png, icon-512.png) and sw.js, the service
worker that keeps every file of the build for offline use.

Every file that runs code carries the build's stamp in its name (nimbra-<stamp>.js,
nimbra-<stamp>.wasm, qtloader-<stamp>.js, and specchio-<stamp>.js, the screen-reader mirror,
which --no-mirror leaves out of the bench's floor page), a hash of everything in the build,
and index.html names exactly those. A browser therefore never joins the .js of one build with the .wasm of
another, whatever its HTTP cache holds or however far a server's copy of a new build has got.

--label writes TEXT (up to 16 characters) into the test program's label (a test build's
state hook reports it, app/web/testhooks.cpp) and at the end of its .js, so that two builds of one
test program differ in both files and a test can tell which of each ran.
"""
import argparse
import hashlib
import os
import shutil
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEMPLATES = os.path.join(ROOT, "packaging", "web")
LABEL_MARK = b"NIMBRA-ETICHETTA:"
LABEL_SIZE = 16


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def label_program(js, wasm, label):
    where = wasm.find(LABEL_MARK)
    if where < 0 or wasm.find(LABEL_MARK, where + 1) >= 0:
        sys.exit("web_page.py: the .wasm holds no single test label to write (not a test build?)")
    text = label.encode().ljust(LABEL_SIZE, b"_")
    if len(text) != LABEL_SIZE:
        sys.exit("web_page.py: a label has at most %d characters" % LABEL_SIZE)
    start = where + len(LABEL_MARK)
    wasm = wasm[:start] + text + wasm[start + LABEL_SIZE:]
    js = js + b"\nglobalThis.nimbraEtichettaJs = %s;\n" % repr(label).encode()
    return js, wasm


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("js")
    parser.add_argument("wasm")
    parser.add_argument("loader")
    parser.add_argument("--offline", metavar="ICON-DIR")
    parser.add_argument("--label")
    parser.add_argument("--no-mirror", action="store_true")
    args = parser.parse_args()

    app = os.path.basename(args.js)[:-len(".js")]
    js, wasm, loader = read(args.js), read(args.wasm), read(args.loader)
    mirror = b"" if args.no_mirror else read(os.path.join(TEMPLATES, "specchio.js"))
    if args.label is not None:
        js, wasm = label_program(js, wasm, args.label)
    page = read(os.path.join(TEMPLATES, "index.html")).decode()
    files = {}
    if args.offline:
        files["manifest.webmanifest"] = read(os.path.join(TEMPLATES, "manifest.webmanifest"))
        for size in (192, 512):
            files["icon-%d.png" % size] = read(os.path.join(args.offline, "icon-%d.png" % size))
    worker = read(os.path.join(TEMPLATES, "sw.js")).decode()

    digest = hashlib.sha256()
    for part in [js, wasm, loader, mirror, page.encode(), worker.encode()] + [files[k] for k in sorted(files)]:
        digest.update(hashlib.sha256(part).digest())
    stamp = digest.hexdigest()[:16]

    program, qtloader, specchio = "%s-%s" % (app, stamp), "qtloader-%s.js" % stamp, "specchio-%s.js" % stamp
    if args.no_mirror:
        page = page.replace('<script src="@SPECCHIO@"></script>\n', "")
    else:
        files[specchio] = mirror
    files[program + ".js"] = js
    files[program + ".wasm"] = wasm
    files[qtloader] = loader
    for key, value in [("@BUILD@", stamp), ("@APP@", program), ("@LOADER@", qtloader), ("@SPECCHIO@", specchio),
                       ("@WASM_BYTES@", str(len(wasm))), ("@OFFLINE@", "true" if args.offline else "false")]:
        page = page.replace(key, value)
    files["index.html"] = page.encode()
    if args.offline:
        # "./" is the address the page is usually opened by; the worker itself is not kept.
        names = ["./"] + sorted(files)
        worker = worker.replace("@BUILD@", stamp).replace("@FILES@", ", ".join('"%s"' % n for n in names))
        files["sw.js"] = worker.encode()

    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    for name, data in files.items():
        write(os.path.join(args.out, name), data)
    print(stamp)


if __name__ == "__main__":
    main()
