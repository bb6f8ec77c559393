#!/usr/bin/python3
"""Merges the duplicates of a file with the program's --merge-duplicates in
every vCard form it writes and reads the output back with an independent
reader (python vobject): every card must parse, and the merged card must
carry the values of both cards it came from, the kept ones included.

    read_merged.py CARDWRIGHT duplicates.vcf
"""
import os
import subprocess
import sys
import tempfile

import vobject

FORMS = [("vcf21", False), ("vcf21", True), ("vcf30", False), ("vcf30", True), ("vcf40", False)]


def values(card, name):
    return [getattr(line, "value") for line in card.contents.get(name, [])]


def main():
    program, source = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for form, qp in FORMS:
            label = form + (" quoted-printable" if qp else "")
            out = os.path.join(folder, "merged.vcf")
            args = [program, "--export", out, "--format", form, "--merge-duplicates"]
            subprocess.run(args + (["--quoted-printable"] if qp else []) + [source], check=True,
                           stderr=subprocess.DEVNULL, env=dict(os.environ, LC_ALL="C"))
            with open(out, encoding="utf-8") as f:
                cards = list(vobject.readComponents(f.read()))
            marie = [c for c in cards if "fn" in c.contents and c.fn.value == "Marie Dupont"]
            if len(marie) != 1:
                failures.append(f"{label}: {len(marie)} Marie Dupont cards")
                continue
            card = marie[0]
            expected = {
                "tel": "+33 6 12 34 56 78",
                "email": "marie@example.com",
                "nickname": "Mimi",
            }
            for name, value in expected.items():
                if value not in [str(v) for v in values(card, name)]:
                    failures.append(f"{label}: {name} {value!r} not among {values(card, name)!r}")
            note = "\n".join(str(v) for v in values(card, "note")).replace("\r\n", "\n")
            if "Met in Lyon" not in note or "Prefers e-mail" not in note:
                failures.append(f"{label}: notes {note!r}")
    for failure in failures:
        print(failure)
    print("merged exports read back" if not failures else f"{len(failures)} mismatches")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
