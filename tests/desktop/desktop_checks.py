#!/usr/bin/env python3
"""The installed program and its package, checked with the desktop's own tools.

usage: desktop_checks.py install|package|keys|page-icons --build BUILD --source SOURCE [--write]

  install  `cmake --install` into a scratch folder (prefix and DESTDIR):
           every file in place, the menu entry and the AppStream metadata
           valid, the manual page rendered, the icons square PNGs, the
           players' README, and where it is built the core for emulator
           front ends with its description
  package  `cpack -G DEB`: its dependencies named, resolved by apt-get (a
           simulation), the program unpacked from it runs, and the core
           unpacked where Debian's RetroArch looks loads
  keys     the key tables of the READMEs (the repository's and the players')
           are the ones --help's keys make; with --write they are rewritten
  page-icons  the page's icons (web/icon-N.png) are the icon maker's; with
           --write they are drawn anew
"""
import argparse
import ctypes
import os
import re
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

ICON_SIZES = [16, 32, 48, 64, 128, 256]
# The page's favicon and the sizes a web app's manifest asks for.
PAGE_ICON_SIZES = [32, 192, 512]
APP_ID = "org.varlok.Varlok"


def run(*command, **options):
    finished = subprocess.run([str(part) for part in command], capture_output=True, text=True, **options)
    if finished.returncode != 0:
        sys.exit(f"{' '.join(map(str, command))} failed ({finished.returncode}):\n"
                 f"{finished.stdout}{finished.stderr}")
    return finished.stdout


def program_version(binary):
    return run(binary, "--version").split()[-1]


def core_built(build):
    return (build / "src" / "libretro" / "varlok_libretro.so").exists()


def core_files(root, architecture):
    """The core and its description under an installed prefix."""
    return (root / "lib" / architecture / "libretro" / "varlok_libretro.so",
            root / "share" / "libretro" / "info" / "varlok_libretro.info")


def check_core(core, info, version):
    """The description says what front ends need; the core loads and speaks their interface."""
    fields = dict(re.findall(r'^(\w+) = "(.*)"$', info.read_text(), re.MULTILINE))
    wanted = {"display_name": "Varlok", "supports_no_game": "true", "savestate": "true", "display_version": version}
    for key, value in wanted.items():
        if fields.get(key) != value:
            sys.exit(f"{info.name}: {key} is {fields.get(key)!r}, not {value!r}")
    library = ctypes.CDLL(str(core))
    if library.retro_api_version() != 1:
        sys.exit(f"{core.name} speaks version {library.retro_api_version()} of the interface")


def architecture():
    return run("dpkg-architecture", "-qDEB_HOST_MULTIARCH").strip()


def check_install(build, source, scratch):
    run("cmake", "--install", build, "--prefix", "/opt/varlok", env={**os.environ, "DESTDIR": str(scratch)})
    root = scratch / "opt" / "varlok"
    share = root / "share"
    expected = [root / "bin" / "varlok", share / "applications" / f"{APP_ID}.desktop",
                share / "metainfo" / f"{APP_ID}.metainfo.xml", share / "man" / "man6" / "varlok.6.gz",
                share / "doc" / "varlok" / "README.md", share / "doc" / "varlok" / "copyright"]
    expected += [share / "icons" / "hicolor" / f"{n}x{n}" / "apps" / "varlok.png" for n in ICON_SIZES]
    if core_built(build):
        expected += core_files(root, architecture())
    found = sorted(p for p in scratch.rglob("*") if p.is_file())
    if found != sorted(expected):
        sys.exit("installed files differ:\n  " + "\n  ".join(map(str, found)))

    desktop = share / "applications" / f"{APP_ID}.desktop"
    run("desktop-file-validate", desktop)
    if "Exec=varlok --user-hiscore --user-folders\n" not in desktop.read_text():
        sys.exit("the menu entry does not keep the high score and the pictures in the user's folders")
    if (share / "doc" / "varlok" / "README.md").read_text() != (source / "desktop" / "README.md").read_text():
        sys.exit("the installed README is not the players' one")
    metainfo = share / "metainfo" / f"{APP_ID}.metainfo.xml"
    run("appstreamcli", "validate", "--no-net", metainfo)
    newest = re.search(r'<release version="([^"]+)"', metainfo.read_text()).group(1)
    if newest != program_version(root / "bin" / "varlok"):
        sys.exit(f"the metadata's newest release is {newest}, the program's version is not")

    page = run("man", "-l", share / "man" / "man6" / "varlok.6.gz", env={**os.environ, "MANWIDTH": "100"})
    for needed in ["SYNOPSIS", "--user-hiscore", "--user-folders", "Ctrl+M", "varlok.conf", "FILES", "Pictures"]:
        if needed not in page:
            sys.exit(f"the manual page lacks {needed}:\n{page}")

    if core_built(build):
        check_core(*core_files(root, architecture()), program_version(root / "bin" / "varlok"))

    for size in ICON_SIZES:
        data = (share / "icons" / "hicolor" / f"{size}x{size}" / "apps" / "varlok.png").read_bytes()
        width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
        if data[:8] != b"\x89PNG\r\n\x1a\n" or (width, height) != (size, size) or (depth, colour) != (8, 6):
            sys.exit(f"icon {size}: {width}x{height}, depth {depth}, colour type {colour}; wanted RGBA")
    print(f"install: {len(found)} files in place; menu entry, metadata and manual page valid")


def check_package(build, scratch):
    run("cpack", "-G", "DEB", "-B", scratch, cwd=build)
    debs = list(scratch.glob("varlok_*.deb"))
    if len(debs) != 1:
        sys.exit(f"cpack made {debs}")
    deb = debs[0]
    info = run("dpkg-deb", "-I", deb)
    depends = re.search(r"^ Depends: (.*)$", info, re.MULTILINE)
    if not depends or "libsdl2-2.0-0" not in depends.group(1) or "libpng16-16" not in depends.group(1):
        sys.exit(f"the package does not name the libraries it needs:\n{info}")
    run("apt-get", "install", "-s", "--no-install-recommends", deb.resolve())
    unpacked = scratch / "unpacked"
    run("dpkg", "-x", deb, unpacked)
    version = program_version(unpacked / "usr" / "bin" / "varlok")
    if core_built(build):
        check_core(*core_files(unpacked / "usr", architecture()), version)
    print(f"package: {deb.name}, {deb.stat().st_size} bytes, version {version}; "
          f"Depends: {depends.group(1)}")


TABLE_HEAD = "| key | pad | does |\n|---|---|---|\n"
# The READMEs whose key tables are made from --help: the repository's and the
# one installed for players.
READMES = ["README.md", "desktop/README.md"]


def key_table(build):
    """The key table of the READMEs, made from the keys --help lists."""
    binary = next(build.glob("src/app/varlok"))
    help_text = run(binary, "--help")
    listed = help_text.split("\nKeys:\n", 1)[1].split("\n\n", 1)[0].splitlines()
    table = TABLE_HEAD
    for line in listed:
        keys, does = re.fullmatch(r"  (.+?)  +(.*)", line).groups()
        does, _, pad = does.partition("; pad: ")
        table += f"| {keys} | {pad} | {does} |\n"
    return table


def check_keys(build, source, write):
    table = key_table(build)
    for name in READMES:
        readme = source / name
        text = readme.read_text()
        before, found, after = text.partition(TABLE_HEAD)
        if not found:
            sys.exit(f"{name} has no key table")
        rows = after.split("\n\n", 1)
        current = TABLE_HEAD + rows[0] + "\n"
        if current == table:
            continue
        if write:
            readme.write_text(before + table + ("\n" + rows[1] if len(rows) > 1 else ""))
            print(f"keys: {name} rewritten")
        else:
            sys.exit(f"the key table of {name} is not the one --help makes "
                     f"(cmake --build BUILD --target regenerate-readme-keys):\n{current}--\n{table}")
    print(f"keys: {', '.join(READMES)} list the keys of --help, {table.count(chr(10)) - 2} rows")


def check_page_icons(build, source, scratch, write):
    """The page's icons are kept in the repository, as the browser build has
    no libpng to draw them: they must be what the icon maker draws."""
    maker = build / "desktop" / "varlok_icon"
    for size in PAGE_ICON_SIZES:
        kept = source / "web" / f"icon-{size}.png"
        drawn = scratch / kept.name
        run(maker, size, drawn)
        if write:
            kept.write_bytes(drawn.read_bytes())
        elif not kept.exists() or kept.read_bytes() != drawn.read_bytes():
            sys.exit(f"{kept} is not the icon maker's bat (cmake --build BUILD --target regenerate-page-icons)")
    done = "drawn anew" if write else "the icon maker's bat"
    print(f"page-icons: web/icon-N.png {done}, N = {', '.join(map(str, PAGE_ICON_SIZES))}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=["install", "package", "keys", "page-icons"])
    parser.add_argument("--build", type=Path, required=True)
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--write", action="store_true",
                        help="keys: rewrite the READMEs' tables from --help; page-icons: draw them anew")
    options = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="varlok-desktop-") as folder:
        scratch = Path(folder)
        if options.check == "install":
            check_install(options.build, options.source, scratch)
        elif options.check == "package":
            check_package(options.build, scratch)
        elif options.check == "page-icons":
            check_page_icons(options.build, options.source, scratch, options.write)
        else:
            check_keys(options.build, options.source, options.write)


if __name__ == "__main__":
    main()
