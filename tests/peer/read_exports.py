#!/usr/bin/python3
"""Exports vCard files with the program in every form it writes and reads
them back with an independent reader (python vobject). 3.0 and 4.0 lines
must be folded within 75 octets, never inside a character. Every name part,
phone, e-mail, address part, organization, title, role, web site,
birthday and note must read back as the program stored it, which the
program's own JSON export tells.

    read_exports.py CARDWRIGHT INPUT.vcf...
"""
import collections
import io
import json
import os
import subprocess
import sys
import tempfile

import vobject

FORMS = [("vcf21", False), ("vcf21", True), ("vcf30", False), ("vcf30", True), ("vcf40", False)]
NAME_PARTS = [("family", "LastName"), ("given", "FirstName"), ("additional", "MiddleName"),
              ("prefix", "Prefix"), ("suffix", "Suffix")]
ADR_PARTS = ["box", "extended", "street", "city", "region", "code", "country"]
SINGLE = [("title", "Title"), ("role", "Role"), ("url", "Website"), ("bday", "Birthday")]


def text(value):
    # A reader may split a part at unescaped commas (2.1 has no escapes).
    if isinstance(value, list):
        return ",".join(value)
    return value


def lines(value):
    return value.replace("\r\n", "\n").replace("\r", "\n")


def fold_problems(data):
    """Lines over 75 octets outside quoted-printable values and the photo's
    own block of Base64 lines, and lines that are not whole UTF-8 (a fold
    inside a character)."""
    found = []
    in_qp = False
    in_photo = False
    for line in data.split(b"\r\n"):
        continued = line[:1] in (b" ", b"\t")
        head = b"" if continued else line.split(b":", 1)[0].upper()
        in_qp = in_qp or b"QUOTED-PRINTABLE" in head
        if not continued:
            in_photo = head.split(b";")[0].split(b".")[-1] == b"PHOTO"
        if not in_qp and not in_photo and len(line) > 75:
            found.append(f"a line of {len(line)} octets: {line[:30]!r}...")
        try:
            line.decode("utf-8")
        except UnicodeDecodeError:
            found.append(f"a fold inside a character: {line[-10:]!r}")
        in_qp = in_qp and line.endswith(b"=")
    return found


def basic_date(value):
    """A date in the basic form ("1980-03-22" as "19800322", "--03-22" as
    "--0322"); any other text as it is."""
    if len(value) == 10 and value[4] == "-" and value[7] == "-":
        return value.replace("-", "")
    if len(value) == 7 and value.startswith("--") and value[4] == "-":
        return "--" + value[2:4] + value[5:]
    return value


def run(program, args):
    subprocess.run([program, "--export"] + args, check=True, stdout=subprocess.DEVNULL)


def stored_contacts(program, inputs, folder):
    path = os.path.join(folder, "stored.json")
    run(program, [path, "--format", "json"] + inputs)
    with open(path, encoding="utf-8") as f:
        # Types without a stored row read as empty.
        return [collections.defaultdict(str, c["Values"]) for c in json.load(f)]


def mismatches(card, values, v21):
    found = []

    def check(what, got, want):
        if got != want:
            found.append(f"{what}: read {got!r}, stored {want!r}")

    # A line written as the card had it reads as the card's own line does:
    # a name part's "\;" is a space in the stored part, a 3.0 "\:" in a
    # web address a colon, a phone may be a "tel:" URI.
    name = card.n.value if "n" in card.contents else None
    for attr, key in NAME_PARTS:
        check(key, text(getattr(name, attr)).replace(";", " ") if name else "", values[key])
    for key, kind in (("Address", "HOME"), ("AddressWork", "WORK")):
        want = values[key]
        if not want:
            continue
        adrs = [a for a in card.contents.get("adr", [])
                if kind in [t.upper() for t in a.params.get("TYPE", [])] or kind in a.singletonparams]
        if not adrs:  # a custom type: the first address
            adrs = card.contents.get("adr", [])[:1]
        got = ";".join(text(getattr(adrs[0].value, p)) for p in ADR_PARTS) if adrs else None
        # A line break inside an address part, kept on the card's own line,
        # is a space in the one-line field.
        check(key, got.replace("\r\n", " ").replace("\n", " ") if got else got, want)
    # Kept lines may add further numbers and addresses.
    phones = {t.value[4:] if t.value.lower().startswith("tel:") else t.value for t in card.contents.get("tel", [])}
    for key in ("Phone1", "Phone2", "Phone3", "Email1", "Email2", "Email3"):
        read = phones if key.startswith("Phone") else {e.value for e in card.contents.get("email", [])}
        if values[key] and values[key] not in read:
            found.append(f"{key}: {values[key]!r} not among {sorted(read)!r}")
    # An empty last unit is no value: vobject leaves it out.
    org = ";".join(text(unit) for unit in card.contents["org"][0].value) if "org" in card.contents else ""
    check("Organization", org, values["Organization"].rstrip(";"))
    for attr, key in SINGLE:
        # A kept line of the same name follows the field's own line: the
        # first line is the field, as vobject's own attribute gives it.
        want = values[key]
        if v21 and attr in ("title", "role"):
            want = want.split(",")[0]  # see the note below
        got = card.contents[attr][0].value if attr in card.contents else ""
        if attr == "bday" and basic_date(got) == basic_date(want):
            got = want  # 4.0 writes a date in the basic form
        if attr == "url":
            got = got.replace("\\:", ":")
        if v21 and attr in ("title", "role") and got == values[key]:
            got = want  # a quoted-printable value is read whole
        check(key, got, want)
    note = card.contents["note"][0].value if "note" in card.contents else ""
    want = lines(values["Notes"])
    if v21:
        # vobject reads a 2.1 NOTE by the 3.0 rule that an unescaped comma
        # separates list values, and gives the first; 2.1 has no escape for
        # the comma, so only that part can be compared.
        want = want.split(",")[0]
    check("Notes", lines(note), want)
    return found


def main():
    program, inputs = sys.argv[1], sys.argv[2:]
    failures = 0
    readings = 0
    stored = []
    with tempfile.TemporaryDirectory() as folder:
        stored = stored_contacts(program, inputs, folder)
        for form, qp in FORMS:
            label = form + (" quoted-printable" if qp else "")
            path = os.path.join(folder, "out.vcf")
            run(program, [path, "--format", form] + (["--quoted-printable"] if qp else []) + inputs)
            with open(path, "rb") as f:
                data = f.read()
            if form != "vcf21":
                for problem in fold_problems(data):
                    failures += 1
                    print(f"{label}: {problem}")
            # allowQP: quoted-printable soft line breaks, as 2.1 writes them.
            cards = list(vobject.readComponents(io.StringIO(data.decode("utf-8")), allowQP=True))
            if len(cards) != len(stored):
                print(f"{label}: {len(cards)} cards read, {len(stored)} stored")
                failures += 1
                continue
            for card, values in zip(cards, stored):
                readings += 1
                for problem in mismatches(card, values, form == "vcf21"):
                    failures += 1
                    print(f"{label}, {values['FirstName']} {values['LastName']}: {problem}")
    print(f"{readings} readings of {len(stored)} contacts in {len(FORMS)} forms, {failures} values differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
