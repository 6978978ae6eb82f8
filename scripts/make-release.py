#!/usr/bin/env python3
"""make-release.py: the Windows release of one build.

  make-release.py --objcopy PROGRAM --source DIR --version X.Y.Z
                  --stage DIR --dist DIR DLL EXE README_TEMPLATE LICENSE

Strips the DLL and the EXE into STAGE (their debug information goes to
DIST/NAME.debug, linked from the binary by --add-gnu-debuglink so a crash
address can still be read), writes STAGE/README.txt from the template (the
version filled in, UTF-8 with a byte order mark), copies the licence, writes
SHA256SUMS of the four files as stored and packs all five into
DIST/vy_bio-VERSION-win32.zip. Every text file gets CR LF line ends, which
every Notepad reads; SHA256SUMS keeps sha256sum's format (hash, two spaces,
name), which README's PowerShell line splits and sha256sum -c reads.

The zip is reproducible: fixed entry order, attributes and compression, and
every entry dated from SOURCE_DATE_EPOCH or else the checkout's last commit
(1980-01-01 outside a git checkout), so two builds of one commit give the same
bytes.
"""
import argparse
import hashlib
import os
import subprocess
import sys
import time
import zipfile

ZIP_EPOCH = 315532800  # 1980-01-01, the earliest date a zip entry can hold


def commit_time(source):
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch:
        return int(epoch)
    try:
        out = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                             check=True, capture_output=True, text=True).stdout
        return int(out.strip())
    except (OSError, subprocess.CalledProcessError, ValueError):
        # Still one fixed date, so the build goes on and stays reproducible.
        print("make-release: %s is not a git checkout with a commit and SOURCE_DATE_EPOCH is "
              "not set: the zip's entries are dated 1980-01-01" % source, file=sys.stderr)
        return ZIP_EPOCH


def strip(objcopy, binary, stage, dist):
    name = os.path.basename(binary)
    debug = os.path.join(dist, name + ".debug")
    stripped = os.path.join(stage, name)
    # --preserve-dates keeps the link's time stamp (none) in the PE header, which
    # objcopy would otherwise set to now. The debug link holds the debug file's
    # base name and CRC only, so it reads the same wherever the build ran.
    subprocess.run([objcopy, "--preserve-dates", "--only-keep-debug", binary, debug], check=True)
    subprocess.run([objcopy, "--preserve-dates", "--strip-all", "--add-gnu-debuglink=" + debug,
                    binary, stripped], check=True)
    return stripped


def crlf(text):
    """Text with CR LF line ends, whatever ends the checkout gave it."""
    return text.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def write_readme(template, version, path):
    with open(template, encoding="utf-8") as f:
        text = f.read().replace("@VERSION@", version)
    with open(path, "wb") as f:
        f.write(b"\xef\xbb\xbf" + crlf(text.encode("utf-8")))


def write_license(source, path):
    with open(source, "rb") as f:
        text = f.read()
    with open(path, "wb") as f:
        f.write(crlf(text))


def write_sums(files, path):
    lines = []
    for name in files:
        with open(name, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        lines.append("%s  %s\n" % (digest, os.path.basename(name)))
    with open(path, "wb") as out:
        out.write(crlf("".join(lines).encode("ascii")))


def write_zip(path, files, epoch):
    stamp = time.gmtime(max(epoch, ZIP_EPOCH))[:6]
    temporary = path + ".part"
    with zipfile.ZipFile(temporary, "w") as archive:
        for name in files:
            entry = zipfile.ZipInfo(os.path.basename(name), date_time=stamp)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = 0
            entry.external_attr = 0
            with open(name, "rb") as f:
                archive.writestr(entry, f.read(), compresslevel=9)
    os.replace(temporary, path)


def main():
    parser = argparse.ArgumentParser()
    for option in ("--objcopy", "--source", "--version", "--stage", "--dist"):
        parser.add_argument(option, required=True)
    parser.add_argument("dll")
    parser.add_argument("exe")
    parser.add_argument("readme")
    parser.add_argument("license")
    args = parser.parse_args()
    os.makedirs(args.stage, exist_ok=True)
    os.makedirs(args.dist, exist_ok=True)
    files = [strip(args.objcopy, args.dll, args.stage, args.dist),
             strip(args.objcopy, args.exe, args.stage, args.dist),
             os.path.join(args.stage, "README.txt"),
             os.path.join(args.stage, "LICENSE")]
    write_readme(args.readme, args.version, files[2])
    write_license(args.license, files[3])
    sums = os.path.join(args.stage, "SHA256SUMS")
    write_sums(files, sums)
    zip_path = os.path.join(args.dist, "vy_bio-%s-win32.zip" % args.version)
    write_zip(zip_path, files + [sums], commit_time(args.source))
    print("release: %s" % zip_path)


if __name__ == "__main__":
    main()
