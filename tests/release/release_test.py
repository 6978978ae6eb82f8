#!/usr/bin/env python3
"""The release, checked as its users meet it.

usage: release_test.py CHECK --build DIR --source DIR --version X.Y.Z --zip ZIP
                       --build-type TYPE --werror ON|OFF

CHECK is one of
  zip           the files and nothing else, their dates from the commit (in UTC,
                whatever TZ says), CR LF in every text file, the sums as
                sha256sum -c and README's PowerShell line read them, README's
                commands as biohost's, no debug sections (the debug files beside
                the zip, linked by name and CRC), the version resources and
                biohost.exe's manifest read back under Wine, and the DLL's export,
                import and relocation tables as the build's DLL;
  standalone    the zip unpacked into a new Wine prefix's %USERPROFILE%\\vy_bio\\, as
                README suggests, with drive Z: (the Unix root, and so the build
                tree) removed: README's example as a batch file, render, title,
                info and compat as from the build tree, --version;
  reproducible  scripts/release.sh of a copy of the checkout in another directory,
                under another time zone, puts the same zip and debug files into
                the copy's dist/, byte for byte;
  install       cmake --install into a temporary prefix, HOME a temporary folder:
                DIR/bin/biohost render from elsewhere gives the build tree's
                pixels, sets up its Wine prefix once and reuses it."""
import argparse
import calendar
import getpass
import hashlib
import os
import re
import shutil
import subprocess
import sys
import time
import zipfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FILES = ["vy_bio.dll", "biohost.exe", "README.txt", "LICENSE", "SHA256SUMS"]
TEXT_FILES = FILES[2:]
# What biohost.exe's manifest must give Windows: no elevation, every system from
# Vista to Windows 11 declared (Microsoft's published GUIDs), and DPI awareness.
MANIFEST = [
    "runlevel asInvoker uiAccess 0",
    "supportedOS {e2011457-1546-43c5-a5fe-008deee3d3f0}",  # Vista
    "supportedOS {35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
    "supportedOS {4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
    "supportedOS {1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
    "supportedOS {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # 10 and 11
    "dpiAware true",
    "dpiAwareness PerMonitorV2",
]
# What each half of README.txt must tell a user, in its own words: (Korean,
# English, what).
README_MUSTS = [
    ("SSE2를 지원하는 CPU", "A CPU with SSE2", "the CPU it needs"),
    ("24비트 이미지", "24 bits per pixel", "that images must be 24-bit"),
    ("아무것도 그리지 않습니다", "any other depth it draws nothing",
     "that other depths get nothing drawn"),
    ("호스트의 플러그인 폴더", "the host's plug-in folder", "where the host keeps plug-ins"),
    ("호스트를 다시 시작합니다", "Start the host again", "to restart the host"),
    ('--out "%USERPROFILE%\\', '--out "%USERPROFILE%\\', "an example writing into %USERPROFILE%"),
    ('rmdir /s /q "%APPDATA%\\biohost"', 'rmdir /s /q "%APPDATA%\\biohost"',
     "how to remove biohost's settings"),
]
# The PowerShell line as README gives it; SEP is the separator it splits on.
POWERSHELL = re.compile(r"^ +Get-Content SHA256SUMS \| ForEach-Object \{ \$sum, \$name = "
                        r"\$_ -split '(?P<sep>[^']+)', 2; if \(\(Get-FileHash -LiteralPath "
                        r"\$name -Algorithm SHA256\)\.Hash -eq \$sum\) \{ \"OK +\$name\" \} "
                        r"else \{ \"FAILED +\$name\" \} \}$", re.M)
DESCRIPTIONS = {
    "vy_bio.dll": ("생체 리듬 그래프 필터 플러그인", "Biorhythm chart filter plug-in", 2),
    "biohost.exe": ("생체 리듬 플러그인 시험용 호스트", "Biorhythm plug-in test host", 1),
}
# Commands whose output must be the same from the zip and from the build tree.
COMMANDS = [
    ["render", "--out", "chart.bmp"],
    ["render", "--out", "chart.bmp", "--size", "777x333", "--birth", "1985-02-28",
     "--month", "2010-12", "--background", "250,240,200"],
    ["title"],
    ["info", "--birth", "1985-02-28", "--month", "2010-12"],
    ["compat", "--man", "1970-07-06", "--woman", "1985-02-28"],
]

failures = []


def check(ok, what, got=None):
    if not ok:
        failures.append(what if got is None else "%s; got %r" % (what, got))
        print("FAIL: " + failures[-1], file=sys.stderr)


def run(command, **kwargs):
    kwargs.setdefault("timeout", 300)
    return subprocess.run(command, capture_output=True, **kwargs)


def fresh_dir(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def commit_time(source):
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch:
        return int(epoch)
    out = run(["git", "-C", source, "log", "-1", "--format=%ct"], check=True).stdout
    return int(out.strip())


def unpack(zip_path, into):
    with zipfile.ZipFile(zip_path) as archive:
        archive.extractall(into)


def stop_prefix(prefix):
    subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=prefix),
                   capture_output=True, timeout=60)


def wine_biohost(prefix, program, arguments, cwd):
    """biohost.exe as the wrapper runs it: UTF-8 text, the host's Korean locale
    (the code page) and the texts in English, as for a user of the C locale."""
    env = dict(os.environ, BIOHOST_UTF8="1", BIO_WINE_LOCALE="ko_KR.UTF-8", BIOHOST_LANG="en")
    return run([os.path.join(ROOT, "scripts", "wine-run"), prefix, program] + arguments, cwd=cwd,
               env=env)


def build_tree_run(args, arguments, cwd):
    """The build tree's biohost.exe in the build tree's prefix."""
    return wine_biohost(os.path.join(args.build, "wineprefix"),
                        os.path.join(args.build, "bin", "biohost.exe"), arguments, cwd)


def objdump(flag, path):
    return run(["i686-w64-mingw32-objdump", flag, path], check=True).stdout.decode()


def sections(path):
    names = []
    for line in objdump("-h", path).splitlines():
        fields = line.split()
        if len(fields) > 1 and fields[0].isdigit():
            names.append(fields[1])
    return names


def tables(path):
    """What objdump -p shows from the import table on: imports, exports, relocations."""
    dump = objdump("-p", path)
    return dump[dump.find("There is an import table"):]


def check_readme_commands(args, halves):
    """Each half's command block, one command a line, lists each of biohost's
    commands once: the synopses biohost prints as its usage."""
    listed = {}
    for language, half in halves.items():
        block = re.search(r"^  -- \S+ --\n(.*?)^  --\n", half, re.M | re.S)
        check(block is not None, "README.txt's %s half has a command block" % language)
        listed[language] = [line.split()[0] for line in block.group(1).splitlines()] \
            if block else []
    usage = wine_biohost(os.path.join(args.build, "wineprefix"),
                         os.path.join(args.build, "bin", "biohost.exe"), [], args.build)
    commands = re.findall(r"^  biohost (\S+)", usage.stderr.decode(), re.M)
    check(usage.returncode == 2 and len(commands) > 1, "biohost without a command lists its "
          "commands", usage.stderr)
    for language, names in listed.items():
        check(sorted(names) == sorted(commands),
              "README.txt's %s command block lists biohost's commands %s" %
              (language, commands), names)


def check_powershell_line(halves, read, sums):
    """README's PowerShell line, the same in both halves, modelled on SHA256SUMS:
    Get-Content gives the lines without their ends, -split SEP, 2 cuts each into
    the hash and the name, and -eq compares the hash with Get-FileHash's
    upper-case hex regardless of case. Every file but SHA256SUMS must come out OK."""
    lines = {language: POWERSHELL.findall(half) for language, half in halves.items()}
    check(len(lines["Korean"]) == 1 and lines["Korean"] == lines["English"],
          "README.txt gives one PowerShell line, the same in both halves", lines)
    if not lines["English"]:
        return
    separator = re.compile(lines["English"][0])
    checked = []
    for line in re.split(r"\r\n|\n|\r", sums.decode("ascii"))[:-1]:
        parts = separator.split(line, maxsplit=1)
        data = read(parts[1]) if len(parts) == 2 else None
        check(data is not None and re.fullmatch(r"[0-9a-fA-F]{64}", parts[0]) and
              parts[0].upper() == hashlib.sha256(data).hexdigest().upper(),
              "the PowerShell line finds an OK hash and file in %r" % line, parts)
        checked.append(parts[-1])
    check(checked == FILES[:-1], "the PowerShell line checks " + ", ".join(FILES[:-1]), checked)


def check_zip(args):
    unpacked = fresh_dir(os.path.join(args.build, "release-test", "zip"))
    with zipfile.ZipFile(args.zip) as archive:
        entries = archive.infolist()
        archive.extractall(unpacked)
    check([e.filename for e in entries] == FILES, "the zip holds %s in that order" % FILES,
          [e.filename for e in entries])
    stamp = time.gmtime(commit_time(args.source))[:6]
    # Zip times count in steps of two seconds.
    expected = stamp[:5] + (stamp[5] - stamp[5] % 2,)
    for entry in entries:
        check(entry.date_time == expected, "%s dated from the commit %s" % (entry.filename,
                                                                          expected),
              entry.date_time)

    def read(name):
        with open(os.path.join(unpacked, name), "rb") as f:
            return f.read()

    for name in TEXT_FILES:
        data = read(name)
        check(data.endswith(b"\r\n") and b"\n" not in data.replace(b"\r\n", b"") and
              b"\r" not in data.replace(b"\r\n", b""), name + " has CR LF line ends only",
              data[:200])
    # sha256sum's own format, of the files as stored; sha256sum -c reads it
    # the way a Linux user checks the zip.
    sums = "".join("%s  %s\r\n" % (hashlib.sha256(read(name)).hexdigest(), name)
                   for name in FILES[:-1])
    check(read("SHA256SUMS").decode() == sums, "SHA256SUMS lists the other four files",
          read("SHA256SUMS"))
    verified = run(["sha256sum", "--strict", "-c", "SHA256SUMS"], cwd=unpacked)
    check(verified.returncode == 0 and verified.stdout.decode().splitlines() ==
          ["%s: OK" % name for name in FILES[:-1]], "sha256sum -c accepts SHA256SUMS",
          (verified.stdout, verified.stderr))
    with open(os.path.join(ROOT, "LICENSE"), "rb") as f:
        check(read("LICENSE") == f.read().replace(b"\n", b"\r\n"),
              "LICENSE is the checkout's with CR LF")
    readme = read("README.txt")
    text = readme[3:].decode("utf-8").replace("\r\n", "\n")
    check(readme.startswith(b"\xef\xbb\xbf"), "README.txt starts with a UTF-8 byte order mark")
    check(args.version in text.splitlines()[0], "README.txt names version " + args.version,
          text.splitlines()[0])
    korean_at, english_at = text.find("== 한국어 =="), text.find("== English ==")
    check(0 <= korean_at < english_at, "README.txt: Korean first, then English")
    halves = {"Korean": text[korean_at:english_at], "English": text[english_at:]}
    for korean, english, what in README_MUSTS:
        for language, must in (("Korean", korean), ("English", english)):
            check(must in halves[language], "README.txt in %s says %s (%r)" % (language, what,
                                                                                must))
    check("Program Files\\vy_bio" not in text,
          "README.txt sends nobody to C:\\Program Files\\vy_bio, which a user cannot write")
    check_readme_commands(args, halves)
    check_powershell_line(halves, lambda name: read(name) if name in FILES else None,
                          read("SHA256SUMS"))

    for name in FILES[:2]:
        binary = os.path.join(unpacked, name)
        names = sections(binary)
        check(not [s for s in names if s.startswith(".debug")], name + " has no debug sections",
              names)
        debug = os.path.join(os.path.dirname(args.zip), name + ".debug")
        check(".debug_info" in sections(debug), name + ".debug beside the zip has .debug_info")
        dumped = os.path.join(unpacked, name + ".link")
        run(["i686-w64-mingw32-objcopy", "--dump-section", ".gnu_debuglink=" + dumped, binary,
             os.path.join(unpacked, name + ".copy")])
        with open(dumped, "rb") as f:
            link = f.read()
        with open(debug, "rb") as f:
            crc = zlib.crc32(f.read())
        check(link.split(b"\0")[0] == (name + ".debug").encode() and
              int.from_bytes(link[-4:], "little") == crc,
              name + " links its debug file by name and CRC", link)

    # The build's DLL is the one every other test checks; the release's must not differ.
    dll = os.path.join(unpacked, "vy_bio.dll")
    tables_run = run([os.path.join(ROOT, "scripts", "check-dll-tables.sh"), dll])
    check(tables_run.returncode == 0, "the zip's DLL exports its contract and imports system "
          "DLLs only", tables_run.stdout + tables_run.stderr)
    check(tables(dll) == tables(os.path.join(args.build, "bin", "vy_bio.dll")),
          "the zip's DLL has the build's import, export and relocation tables")

    # The company and the copyright are LICENSE's copyright holder.
    with open(os.path.join(ROOT, "LICENSE"), encoding="utf-8") as f:
        year, holder = re.search(r"^Copyright \(c\) (\d{4}) (.+)$", f.read(), re.M).groups()
    for name, (korean, english, file_type) in DESCRIPTIONS.items():
        version = args.version + ".0"
        expected = ["fixed %s %s %d" % (version, version, file_type),
                    "translation 0412 1200", "translation 0409 1200"]
        for block, description in (("041204b0", korean), ("040904b0", english)):
            for key, value in (("CompanyName", holder), ("FileDescription", description),
                               ("FileVersion", args.version), ("InternalName", name),
                               ("LegalCopyright", "Copyright (c) %s %s, MIT License" %
                                (year, holder)),
                               ("OriginalFilename", name), ("ProductName", "vy_bio"),
                               ("ProductVersion", args.version)):
                expected.append("%s %s=%s" % (block, key, value))
        result = run([os.path.join(ROOT, "scripts", "wine-run"),
                      os.path.join(args.build, "wineprefix"),
                      os.path.join(args.build, "bin", "version_info.exe"),
                      os.path.join(unpacked, name)])
        got = result.stdout.decode("utf-8", "replace").replace("\r\n", "\n").splitlines()
        check(result.returncode == 0 and got == expected,
              "%s's version resource reads back as %s" % (name, expected),
              (got, result.stderr[-300:]))
    result = run([os.path.join(ROOT, "scripts", "wine-run"), os.path.join(args.build, "wineprefix"),
                  os.path.join(args.build, "bin", "manifest_info.exe"),
                  os.path.join(unpacked, "biohost.exe")])
    got = result.stdout.decode("utf-8", "replace").replace("\r\n", "\n").splitlines()
    check(result.returncode == 0 and got == MANIFEST, "biohost.exe's manifest reads back as %s" %
          MANIFEST, (got, result.stderr[-300:]))


def check_readme_example(prefix, profile, work):
    """README's example, its lines as they stand in the English half, run by cmd
    from a batch file: a 600x400 PNG in the profile's Pictures folder."""
    with open(os.path.join(profile, "vy_bio", "README.txt"), encoding="utf-8-sig") as f:
        half = f.read().split("== English ==")[1]
    lines = re.search(r"^ +(cd /d .*)\n +(biohost\.exe render .*)\n", half, re.M)
    check(lines is not None, "README.txt's English half has an example after cd /d")
    if lines is None:
        return
    out = re.search(r'--out "%USERPROFILE%\\([^"]+)"', lines.group(2))
    check(out is not None, "the example writes into %USERPROFILE%", lines.group(2))
    if out is None:
        return
    with open(os.path.join(work, "example.cmd"), "w", encoding="ascii", newline="\r\n") as f:
        f.write("@echo off\n%s\n%s\n" % lines.groups())
    env = dict(os.environ, BIOHOST_UTF8="1", BIO_WINE_LOCALE="ko_KR.UTF-8")
    result = run([os.path.join(ROOT, "scripts", "wine-run"), prefix, "cmd", "/c",
                  r"C:\work\example.cmd"], cwd=work, env=env)
    image = os.path.join(profile, *out.group(1).split("\\"))
    check(os.path.realpath(image).startswith(os.path.realpath(prefix) + os.sep),
          "the example's image lies inside the prefix", os.path.realpath(image))
    header = b""
    if os.path.isfile(image):
        with open(image, "rb") as f:
            header = f.read(24)
    check(result.returncode == 0 and header[:8] == b"\x89PNG\r\n\x1a\n" and
          (int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")) ==
          (600, 400), "README's example writes a 600x400 PNG into %USERPROFILE%\\" +
          out.group(1), (result.returncode, result.stdout, result.stderr, header))


def check_standalone(args):
    base = fresh_dir(os.path.join(args.build, "release-test", "standalone"))
    prefix = os.path.join(base, "prefix")
    setup = run([os.path.join(ROOT, "scripts", "wine-prefix.sh"), prefix], timeout=600)
    check(setup.returncode == 0, "a new Wine prefix", setup.stderr[-500:])
    # Without drive Z: nothing outside the prefix's drive C: is reachable.
    os.remove(os.path.join(prefix, "dosdevices", "z:"))
    # Wine names the profile folder after the Unix user.
    profile = os.path.join(prefix, "drive_c", "users", getpass.getuser())
    # Nor through the profile's folders (Pictures, Desktop, ...), which Wine
    # links to the Unix home: they become folders of the prefix's own.
    for name in os.listdir(profile):
        folder = os.path.join(profile, name)
        if os.path.islink(folder):
            os.remove(folder)
            os.makedirs(folder)
    unpack(args.zip, os.path.join(profile, "vy_bio"))
    work = fresh_dir(os.path.join(prefix, "drive_c", "work"))
    tree = fresh_dir(os.path.join(base, "tree"))
    program = r"C:\users\%s\vy_bio\biohost.exe" % getpass.getuser()
    try:
        check_readme_example(prefix, profile, work)
        for arguments in COMMANDS:
            alone = wine_biohost(prefix, program, arguments, work)
            built = build_tree_run(args, arguments, tree)
            what = " ".join(arguments)
            check(alone.returncode == 0 and built.returncode == 0,
                  what + " succeeds from the zip and the build tree",
                  (alone.returncode, alone.stderr, built.returncode, built.stderr))
            check(alone.stdout == built.stdout, what + " prints what the build tree's prints",
                  (alone.stdout, built.stdout))
            if arguments[0] == "render":
                with open(os.path.join(work, "chart.bmp"), "rb") as a, \
                        open(os.path.join(tree, "chart.bmp"), "rb") as b:
                    check(a.read() == b.read(), what + ": the same image bytes")
        version = wine_biohost(prefix, program, ["--version"], work)
        # Paths are shown the Unix way (Wine names drive C: through the prefix's
        # dosdevices link): the zip's folder inside the new prefix.
        folder = os.path.join(os.path.realpath(profile), "vy_bio")
        shown = re.findall(r"^(biohost|plug-in) (\S+) \((/.*)\)$", version.stdout.decode(), re.M)
        check(version.returncode == 0 and
              [(name, number, os.path.realpath(path)) for name, number, path in shown] ==
              [("biohost", args.version, os.path.join(folder, "biohost.exe")),
               ("plug-in", args.version, os.path.join(folder, "vy_bio.dll"))],
              "--version shows " + args.version + " for both", (version.stdout, version.stderr))
    finally:
        stop_prefix(prefix)


def check_reproducible(args):
    base = fresh_dir(os.path.join(args.build, "release-test", "reproducible"))
    # A copy of the checkout at a path of another length, and its own build tree.
    source = os.path.join(base, "a", "checkout", "in", "another", "place")
    listed = run(["git", "-C", args.source, "ls-files", "-z", "--cached", "--others",
                  "--exclude-standard"], check=True).stdout.split(b"\0")
    for name in filter(None, listed):
        path = os.path.join(args.source, name.decode())
        if os.path.isfile(path):
            os.makedirs(os.path.dirname(os.path.join(source, name.decode())), exist_ok=True)
            shutil.copy2(path, os.path.join(source, name.decode()))
    build = os.path.join(base, "build")
    # The script a maintainer runs, with this build's options and without the
    # tests: it builds only the release. No input, so that its install step
    # fails at once rather than asking for a password should a package be missing. The time zone is far from the first
    # build's (see the tests' CMakeLists), so a zip dated from local time differs.
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(commit_time(args.source)), TZ="America/Adak",
               CMAKE_BUILD_PARALLEL_LEVEL="4")
    made = run([os.path.join(source, "scripts", "release.sh"), build,
                "-DCMAKE_BUILD_TYPE=" + args.build_type, "-DBIO_WERROR=" + args.werror,
                "-DBIO_TESTS=OFF"], env=env, timeout=700, stdin=subprocess.DEVNULL)
    copied = [os.path.basename(args.zip), "vy_bio.dll.debug", "biohost.exe.debug"]
    check(made.returncode == 0, "release.sh makes the copy's release",
          (made.stdout[-800:], made.stderr[-800:]))
    check(sorted(made.stdout.decode().splitlines()[-len(copied):]) ==
          sorted("dist/" + name for name in copied), "release.sh names the files it copied",
          made.stdout[-800:])
    dist = os.path.join(source, "dist")
    check(os.path.isdir(dist) and sorted(os.listdir(dist)) == sorted(copied),
          "release.sh copies the zip and both debug files into dist/",
          os.listdir(dist) if os.path.isdir(dist) else None)
    if failures:
        return
    first = os.path.dirname(args.zip)
    for name in copied:
        with open(os.path.join(first, name), "rb") as a, open(os.path.join(dist, name),
                                                              "rb") as b:
            one, two = a.read(), b.read()
        at = next((i for i, (x, y) in enumerate(zip(one, two)) if x != y), min(len(one),
                                                                                len(two)))
        check(one == two, name + " is the same from both builds",
              "first difference at byte %d of %d and %d" % (at, len(one), len(two)))
    if not failures:
        shutil.rmtree(base, ignore_errors=True)


def check_install(args):
    base = fresh_dir(os.path.join(args.build, "release-test", "install"))
    installed = os.path.join(base, "usr")
    home = fresh_dir(os.path.join(base, "home"))
    elsewhere = fresh_dir(os.path.join(base, "elsewhere"))
    result = run(["cmake", "--install", args.build, "--prefix", installed])
    check(result.returncode == 0, "cmake --install", result.stderr)
    files = sorted(os.path.relpath(os.path.join(d, f), installed)
                   for d, _, names in os.walk(installed) for f in names)
    expected = sorted(["bin/biohost", "share/doc/vy_bio/LICENSE"] +
                      ["lib/vy_bio/" + f for f in ("vy_bio.dll", "biohost.exe", "wine-run",
                                                   "wine-prefix.sh", "prefix-registry.sh",
                                                   "private-locale.sh")])
    check(files == expected, "the installed files", files)
    with zipfile.ZipFile(args.zip) as archive:
        with open(os.path.join(installed, "lib", "vy_bio", "vy_bio.dll"), "rb") as f:
            check(f.read() == archive.read("vy_bio.dll"), "the installed DLL is the release's")

    built = build_tree_run(args, ["render", "--out", "built.bmp"], elsewhere)
    check(built.returncode == 0, "the build tree renders", built.stderr)
    env = dict(os.environ, HOME=home)
    for variable in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "BIOHOST_PREFIX", "BIOHOST_BUILD",
                     "BIO_WINE_LOCALE"):
        env.pop(variable, None)
    prefix = os.path.join(home, ".local", "share", "biohost", "wineprefix")
    biohost = os.path.join(installed, "bin", "biohost")
    # Run as a user's symlink to it would run it: found relative to the real file.
    link = os.path.join(base, "bin-of-the-user", "biohost")
    os.makedirs(os.path.dirname(link))
    os.symlink(biohost, link)
    try:
        for run_number, (program, notice) in enumerate(
                ((biohost, "biohost: setting up the Wine prefix in %s" % prefix), (link, None))):
            out = "run%d.bmp" % run_number
            result = run([program, "render", "--out", out], cwd=elsewhere, env=env, timeout=600)
            err = result.stderr.decode()
            check(result.returncode == 0, "installed biohost render, run %d" % run_number, err)
            if notice:
                # One line for the prefix, one for the settings home's first file.
                lines = err.splitlines()
                check(len(lines) == 2 and lines[0].startswith(notice) and
                      lines[1].startswith("biohost: first use: %s holds the module's defaults"
                                          % os.path.join(home, ".config", "biohost",
                                                         "vy_bio.dat")),
                      "the first run says in one line each that it sets up the prefix and "
                      "the settings", err)
                stamp = os.stat(os.path.join(prefix, ".biohost-ready")).st_mtime_ns
            else:
                check(err == "", "a second run reuses the prefix silently", err)
                check(os.stat(os.path.join(prefix, ".biohost-ready")).st_mtime_ns == stamp,
                      "a second run leaves the prefix as it was")
            with open(os.path.join(elsewhere, out), "rb") as a, \
                    open(os.path.join(elsewhere, "built.bmp"), "rb") as b:
                check(a.read() == b.read(), "run %d gives the build tree's pixels" % run_number)
    finally:
        stop_prefix(prefix)
    if not failures:
        shutil.rmtree(base, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=["zip", "standalone", "reproducible", "install"])
    for option in ("--build", "--source", "--version", "--zip", "--build-type", "--werror"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    args.build, args.source, args.zip = map(os.path.abspath, (args.build, args.source, args.zip))
    {"zip": check_zip, "standalone": check_standalone, "reproducible": check_reproducible,
     "install": check_install}[args.check](args)
    if failures:
        sys.exit("%d check(s) failed" % len(failures))
    print("release %s: all checks passed" % args.check)


if __name__ == "__main__":
    main()
