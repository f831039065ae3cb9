#!/usr/bin/env python3
"""Writes the page: web/nsuica.html with the program (emscripten's script, its WebAssembly
inline) and the worker's script (web/worker.js) in place of @PROGRAM@ and @WORKER@, the page's
script in place of @SCRIPT@, the version in place of @PROJECT_VERSION@, and the hashes that its
Content-Security-Policy allows for its one script and its one style. The page's script is its
modules (web/main.js and what it imports) bundled by esbuild; the worker's is made shorter by it.

Usage: page.py ESBUILD TEMPLATE PROGRAM VERSION OUT"""

import base64
import hashlib
import os
import re
import subprocess
import sys


def csp_hash(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def built(esbuild, folder, entry, bundled):
    """A script of the page by esbuild: `entry` with what it imports where `bundled`, else alone.
    esbuild names each module by its path from the folder it runs in, and reads the settings of
    a tsconfig.json that it finds above its sources: it runs in the project's folder and is
    given its settings, so that the page is the same bytes wherever the project lies. Its
    comments and whitespace are left out, its syntax made shorter and its names kept: the page,
    the program inline in it, stays within 200 KiB."""
    top = os.path.dirname(os.path.abspath(folder))
    options = ["--bundle", "--format=iife", "--banner:js=\"use strict\";"] if bundled else []
    run = subprocess.run(
        [esbuild, entry, *options, "--legal-comments=none", "--tsconfig=web/tsconfig.json",
         "--log-level=warning", "--minify-whitespace", "--minify-syntax"],
        cwd=top, capture_output=True, text=True, encoding="utf-8")
    if run.returncode != 0:
        sys.exit(f"page.py: esbuild failed:\n{run.stderr}")
    return run.stdout


def main(esbuild, template, program, version, out):
    with open(template, encoding="utf-8") as f:
        page = f.read()
    folder = os.path.dirname(template)
    with open(program, encoding="utf-8") as f:
        parts = {"@PROGRAM@": (program, f.read())}
    parts["@WORKER@"] = ("web/worker.js", built(esbuild, folder, "web/worker.js", False))
    parts["@SCRIPT@"] = ("the bundle of web/main.js", built(esbuild, folder, "web/main.js", True))
    # The style's comments are for who reads the template, not for the browser.
    page = re.sub(r"<style>.*?</style>", lambda style: re.sub(r"/\*.*?\*/\n?", "", style[0], flags=re.S),
                  page, flags=re.S)
    page = page.replace("@PROJECT_VERSION@", version)
    for mark, (what, code) in parts.items():
        # Each stands inside a <script> element: a closing tag in it would end the element, and
        # an opening comment would make a later one not end it.
        for bad in ("</script", "<!--"):
            if bad in code.lower():
                sys.exit(f"page.py: {what} holds '{bad}', which would break the page's script")
        page = page.replace(mark, code.strip())
    scripts = re.findall(r"<script>(.*?)</script>", page, re.S)
    styles = re.findall(r"<style>(.*?)</style>", page, re.S)
    if len(scripts) != 1 or len(styles) != 1:
        sys.exit(f"page.py: {template} must hold one <script> and one <style> to allow")
    page = page.replace("@SCRIPT_HASH@", csp_hash(scripts[0]))
    page = page.replace("@STYLE_HASH@", csp_hash(styles[0]))
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write(page)


if __name__ == "__main__":
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    main(*sys.argv[1:])
