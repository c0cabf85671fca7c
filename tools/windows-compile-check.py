#!/usr/bin/env python3
"""Compiles every source of the launcher and its libraries that uses Qt for 64-bit Windows with
mingw-w64, syntax only, against Debian's Qt 6 headers and the moc and ui_*.h files of a Linux
build. There is no Qt for Windows here to link against: this catches what a Windows compiler
rejects (a Windows-only branch, a header Windows does not have), not what a link or MSVC would.

Usage: windows-compile-check.py LINUX_BUILD_DIR HEADERS_DIR
  LINUX_BUILD_DIR  a configured Linux build whose *_autogen targets have run
  HEADERS_DIR      scratch folder for the curl and libjpeg headers the Windows compiler may see
"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import time

COMPILER = "x86_64-w64-mingw32-g++-posix"
LINUX_MKSPEC = "/mkspecs/linux-g++"
WINDOWS_MKSPEC = "/mkspecs/win32-g++"
# The OS layer is cross-built for real and run under Wine; it is not checked again here.
OS_LAYER = "src/platform/os/"
# Only these library headers are lent to the Windows compiler: the rest of /usr/include is
# glibc's and must stay out of its sight.
LIBRARY_HEADERS = [
    ("curl", "/usr/include/x86_64-linux-gnu/curl"),
    ("jconfig.h", "/usr/include/x86_64-linux-gnu/jconfig.h"),
    ("jpeglib.h", "/usr/include/jpeglib.h"),
    ("jmorecfg.h", "/usr/include/jmorecfg.h"),
    ("jerror.h", "/usr/include/jerror.h"),
]


def lend_library_headers(folder):
    os.makedirs(folder, exist_ok=True)
    for name, source in LIBRARY_HEADERS:
        link = os.path.join(folder, name)
        if not os.path.lexists(link):
            os.symlink(source, link)


def is_launcher_source(path, root, build):
    if path.startswith(build + "/src/"):
        return path.endswith("/mocs_compilation.cpp")
    return path.startswith(root + "/src/") and not path.startswith(root + "/" + OS_LAYER)


def windows_command(linux_command, headers):
    words = shlex.split(linux_command)
    command = [COMPILER, "-fsyntax-only", "-DUNICODE", "-D_UNICODE"]
    i = 1
    while i < len(words):
        word = words[i]
        if word in ("-o", "-c"):
            i += 2
            continue
        if word in ("-I", "-isystem"):
            command += [word, words[i + 1].replace(LINUX_MKSPEC, WINDOWS_MKSPEC)]
            i += 2
            continue
        # Warnings as errors are the Linux build's rule; here only errors count.
        if word.startswith(("-D", "-I", "-std=", "-W")) and not word.startswith("-Werror"):
            command.append(word)
        i += 1
    return command + ["-isystem", headers]


def check(entry, headers):
    command = windows_command(entry["command"], headers) + [entry["file"]]
    run = subprocess.run(command, cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], run.returncode, run.stderr


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    build = os.path.realpath(sys.argv[1])
    headers = os.path.realpath(sys.argv[2])
    root = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = [e for e in json.load(f) if is_launcher_source(os.path.realpath(e["file"]), root, build)]
    if not entries:
        sys.exit("no launcher sources in " + build + "/compile_commands.json")
    lend_library_headers(headers)

    failed = 0
    done = 0
    shown = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        for path, code, errors in pool.map(lambda e: check(e, headers), entries):
            done += 1
            if code != 0:
                failed += 1
                print("FAILED for Windows: " + os.path.relpath(path, root) + "\n" + errors, end="")
            if time.monotonic() - shown >= 5:
                shown = time.monotonic()
                print("  %d of %d sources checked" % (done, len(entries)), flush=True)
    print("Windows compile check: %d of %d sources compile" % (len(entries) - failed, len(entries)))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
