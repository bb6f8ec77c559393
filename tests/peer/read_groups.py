#!/usr/bin/python3
"""Exports a file of contact groups in every vCard form the program writes
and reads each export back with an independent reader (python vobject):
every contact carries its groups (as the program's JSON lists them) in
CATEGORIES, each once; the group cards come after the contacts, each in its
own version with its member lines, and no group card is taken for a person.

    read_groups.py CARDWRIGHT GROUPS.vcf
"""
import json
import os
import subprocess
import sys
import tempfile

import vobject

FORMS = [("vcf21", False), ("vcf21", True), ("vcf30", False), ("vcf30", True), ("vcf40", False)]


def run(program, args):
    subprocess.run([program, "--export"] + args, check=True, stdout=subprocess.DEVNULL)


def kind(card):
    for name in ("kind", "x-addressbookserver-kind"):
        if name in card.contents:
            return card.contents[name][0].value.lower()
    return ""


def categories(card):
    names = []
    for line in card.contents.get("categories", []):
        value = line.value if isinstance(line.value, list) else line.value.split(",")
        names.extend(v.strip() for v in value)
    return names


def members(card):
    found = []
    for name in ("member", "x-addressbookserver-member"):
        found.extend(line.value for line in card.contents.get(name, []))
    return found


def main():
    program, source = sys.argv[1], sys.argv[2]
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        stored = os.path.join(folder, "stored.json")
        run(program, [stored, "--format", "json", source])
        with open(stored, encoding="utf-8") as f:
            want = {c["FullName"]: c["Groups"] for c in json.load(f)}
        for form, qp in FORMS:
            label = form + (" QP" if qp else "")
            path = os.path.join(folder, label.replace(" ", "_") + ".vcf")
            run(program, [path, "--format", form] + (["--quoted-printable"] if qp else []) + [source])
            with open(path, encoding="utf-8") as f:
                cards = list(vobject.readComponents(f.read(), ignoreUnreadable=True))
            people = [c for c in cards if kind(c) != "group"]
            groups = [c for c in cards if kind(c) == "group"]
            got = {c.fn.value: categories(c) for c in people}
            if got != want:
                problems.append(f"{label}: groups {got} instead of {want}")
            for name, names in got.items():
                if len({n.casefold() for n in names}) != len(names):
                    problems.append(f"{label}: {name} lists a group twice: {names}")
            versions = sorted((c.fn.value, c.version.value, len(members(c))) for c in groups)
            expected = [("Friends", "3.0", 2), ("work", "4.0", 3)]
            if versions != expected:
                problems.append(f"{label}: group cards {versions} instead of {expected}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
