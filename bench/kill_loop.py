#!/usr/bin/env python3
"""Kills the window at random moments of its work and checks what comes back.

    bench/kill_loop.py PROGRAM_FOLDER [--kills 20] [--seed N] [--contacts 5000]

PROGRAM_FOLDER holds a built `cardwright` and `empty.db` (build/test-plain/bin,
build/bench/bin, ...). The script copies them into a throw-away folder and
drives the window offscreen through its scripted mode (CW_TEST_DRIVER=1).
Each round starts an import (a dropped vCard file), a save (three fields of a
listed contact), a delete (the contacts a search lists) or an export, kills
the process with SIGKILL after a random delay within the time that kind of
work took before, and then checks:

- the left book passes `PRAGMA integrity_check` (checked on a copy, so the
  program itself meets the interrupted transaction);
- it holds either the state before the work or the state after it, never a
  mix, and the state after it whenever the work had reported its end (nothing
  that a commit reached is lost); an export changes nothing, and its file is
  either absent or whole;
- the next start offers the book back; answered Yes, the new run's book holds
  exactly the left book's contacts and the left file is gone.

The next round goes on from the restored run. Not a timed test: the figures
(how many kills fell before or after the commit, restore times) are printed
at the end.
"""

import argparse
import collections
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

def is_working_name(name):
    if name == "books.db":
        return True
    return name.startswith("books (") and name.endswith(").db") and name[7:-4].isdigit()


def card(first, last):
    phone = sum(map(ord, first)) % 10000
    return (f"BEGIN:VCARD\r\nVERSION:3.0\r\nN:{last};{first};;;\r\nFN:{first} {last}\r\n"
            f"ORG:Org of {first}\r\nTEL;TYPE=CELL:+1 555 {phone:04d}\r\nEND:VCARD\r\n")


def write_cards(path, names):
    with open(path, "w", encoding="utf-8", newline="") as f:
        for first, last in names:
            f.write(card(first, last))


def read_state(path):
    """The contacts of a working database: a multiset of their non-empty
    values (the contact numbers may change on a restore)."""
    db = sqlite3.connect(path, timeout=10)
    try:
        check = db.execute("PRAGMA integrity_check;").fetchone()[0]
        contacts = collections.defaultdict(list)
        for no, kind, value in db.execute("select CONTACTNO, INFOTYPE, INFOVALUE from CONTACTS;"):
            if value:
                contacts[no].append((kind, value))
        return check, collections.Counter(tuple(sorted(v)) for v in contacts.values())
    finally:
        db.close()


def value_of(contact, kind):
    for k, v in contact:
        if k == kind:
            return v
    return ""


def full_name(contact):
    return " ".join(p for p in (value_of(contact, t) for t in ("FirstName", "MiddleName", "LastName")) if p)


class Run:
    def __init__(self, folder, home, arguments=()):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=home, XDG_DATA_HOME=home + "/data",
                   XDG_CONFIG_HOME=home + "/config", XDG_RUNTIME_DIR=home, CW_TEST_DRIVER="1")
        self.proc = subprocess.Popen([os.path.join(folder, "cardwright"), *arguments], env=env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     bufsize=0)
        os.set_blocking(self.proc.stdout.fileno(), False)
        self.buffer = b""
        self.lines = []

    def send(self, *lines):
        self.proc.stdin.write(("".join(line + "\n" for line in lines)).encode())

    def poll_lines(self):
        try:
            chunk = self.proc.stdout.read()
        except BlockingIOError:
            chunk = None
        if chunk:
            self.buffer += chunk
        while b"\n" in self.buffer:
            line, self.buffer = self.buffer.split(b"\n", 1)
            self.lines.append(line.decode("utf-8", "replace"))

    def expect(self, prefix, timeout=300):
        end = time.monotonic() + timeout
        seen = 0
        while time.monotonic() < end:
            self.poll_lines()
            for i in range(seen, len(self.lines)):
                if self.lines[i].startswith(prefix):
                    line = self.lines[i]
                    del self.lines[: i + 1]
                    return line
            seen = len(self.lines)
            if self.proc.poll() is not None and not self.buffer:
                self.poll_lines()
                if not any(l.startswith(prefix) for l in self.lines):
                    raise RuntimeError(f"the program ended while waiting for {prefix!r}")
            time.sleep(0.005)
        raise RuntimeError(f"no {prefix!r} within {timeout} s; last lines: {self.lines[-5:]}")

    def wait_idle(self):
        self.send("wait")
        self.expect("idle")

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()
        self.poll_lines()


class Loop:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.root = tempfile.mkdtemp(prefix="cw-kill-loop-")
        self.folder = os.path.join(self.root, "program")
        self.home = os.path.join(self.root, "home")
        self.work = os.path.join(self.root, "work")
        for d in (self.folder, self.home, self.work):
            os.makedirs(d)
        for name in ("cardwright", "empty.db"):
            shutil.copy2(os.path.join(args.program_folder, name), self.folder)
        with open(os.path.join(self.folder, "settings.ini"), "wb") as f:
            f.write(b"[Settings]\r\nServerHost=127.0.0.1:1\r\nHomePage=http://127.0.0.1:1/\r\n")
        self.durations = collections.defaultdict(lambda: 1.0)
        self.plan = ["import", "save", "delete", "export"] * (args.kills // 4 + 1)
        self.rng.shuffle(self.plan)
        self.figures = collections.defaultdict(collections.Counter)
        self.restore_times = []
        self.largest = 0

    def books(self):
        return sorted(n for n in os.listdir(self.folder) if is_working_name(n))

    def book_path(self):
        books = self.books()
        if len(books) != 1:
            raise RuntimeError(f"expected one working database, found {books}")
        return os.path.join(self.folder, books[0])

    def state(self):
        check, contacts = read_state(self.book_path())
        if check != "ok":
            raise RuntimeError(f"integrity_check of the running book: {check}")
        return contacts

    def left_state(self):
        """The left book as the next run will find it, read from a copy so
        that the program itself meets an interrupted transaction."""
        path = self.book_path()
        copy = os.path.join(self.work, "left-copy.db")
        for suffix in ("", "-journal", "-wal", "-shm"):
            if os.path.exists(copy + suffix):
                os.remove(copy + suffix)
            if os.path.exists(path + suffix):
                shutil.copy2(path + suffix, copy + suffix)
        check, contacts = read_state(copy)
        if check != "ok":
            raise RuntimeError(f"integrity_check of the left book: {check}")
        return contacts

    # The kinds of work: each sends its commands and returns a test that
    # tells the state after the work is committed, the line that reports
    # the end of the work, and the export's file.
    def start_import(self, run, before, round_no):
        count = self.rng.randint(2000, 12000)
        names = [(f"Imp{round_no}n{i:05d}", f"Family{i:05d}") for i in range(count)]
        path = os.path.join(self.work, f"import{round_no}.vcf")
        write_cards(path, names)
        expected = sorted(first for first, _ in names)

        def is_after(left):
            added = left - before
            return before - left == collections.Counter() and \
                sorted(value_of(c, "FirstName") for c in added.elements()) == expected

        run.send(f"drop {path}", "wait")
        return is_after, "idle", None

    def start_save(self, run, before, round_no):
        contacts = list(before.elements())
        if not contacts:
            return None
        run.send(f"select {self.rng.randrange(min(len(contacts), 500))}")
        run.expect("done select")
        shown = {}
        for edit in ("firstNameEdit", "lastNameEdit"):
            run.send(f"get {edit}")
            shown[edit] = run.expect(f"value {edit}").split(" ", 2)[2:] or [""]
        first, last = shown["firstNameEdit"][0], shown["lastNameEdit"][0]
        old = next(c for c in contacts if value_of(c, "FirstName") == first and value_of(c, "LastName") == last)
        changed = {"FirstName": f"Saved{round_no}", "LastName": f"Edit{round_no}", "Organization": f"Kill {round_no}"}
        values = dict(old)
        values.update(changed)
        after = before.copy()
        after[old] -= 1
        after += collections.Counter([tuple(sorted(values.items()))])
        run.send(f"set firstNameEdit {changed['FirstName']}", f"set lastNameEdit {changed['LastName']}",
                 f"set organizationEdit {changed['Organization']}")
        for _ in range(3):
            run.expect("done set")
        run.send("click saveButton")
        return (lambda left: left == after), "done click", None

    def start_delete(self, run, before, round_no):
        text = f"{self.rng.randrange(10)}{self.rng.randrange(10)}"
        gone = collections.Counter({c: n for c, n in before.items() if text.lower() in full_name(c).lower()})
        if not gone or gone == before:
            return None
        run.send(f"set searchEdit {text}", "enter searchEdit", "wait")
        run.expect("idle")
        run.send("click selectAllAction")
        run.expect("done click")
        # The question is answered from the line after the command.
        run.send("click deleteAction", "6")
        after = before - gone
        return (lambda left: left == after), "done click", None

    def start_export(self, run, before, round_no):
        path = os.path.join(self.work, f"export{round_no}.vcf")
        run.send("click exportVCardAction", path)
        return (lambda left: left == before), "done click", path

    def round(self, run, round_no):
        before = self.state()
        kinds = ["import", "save", "delete", "export"]
        if sum(before.values()) > 40000:
            kinds.remove("import")
        # Each kind takes its turn equally often; one that cannot run now
        # (nothing to save, a search that lists nothing) gives way.
        kind = self.plan[round_no - 1] if self.plan[round_no - 1] in kinds else self.rng.choice(kinds)
        while True:
            started = getattr(self, "start_" + kind)(run, before, round_no)
            if started:
                break
            kind = self.rng.choice(kinds)
        is_after, end_line, export_path = started
        begun = time.monotonic()
        # Denser early: a delete commits before the compaction that takes
        # most of its time, a save in its first milliseconds.
        delay = 1.2 * self.durations[kind] * self.rng.random() ** 2
        ended = False
        while time.monotonic() - begun < delay:
            run.poll_lines()
            if any(l.startswith(end_line) for l in run.lines):
                ended = True
                self.durations[kind] = time.monotonic() - begun
                break
            time.sleep(0.002)
        run.kill()
        ended = ended or any(l.startswith(end_line) for l in run.lines)

        left = self.left_state()
        if kind == "export":
            landed = "before its end" if not ended else "after its end"
            if left != before:
                raise RuntimeError(f"round {round_no}: an export changed the book")
        elif is_after(left):
            landed = "after the commit"
        elif left == before:
            landed = "before the commit"
        else:
            raise RuntimeError(f"round {round_no} ({kind}): the left book is neither the state before nor after")
        if ended and kind != "export" and not is_after(left):
            raise RuntimeError(f"round {round_no} ({kind}): the work had ended, but its commit is lost")
        if export_path and os.path.exists(export_path):
            with open(export_path, "rb") as f:
                written = f.read().count(b"BEGIN:VCARD")
            if written != sum(left.values()):
                raise RuntimeError(f"round {round_no}: a partial export file ({written} cards)")
        self.figures[kind][landed] += 1
        print(f"round {round_no:2}: {kind:6} killed after {delay:6.3f} s, {landed}; "
              f"{sum(left.values())} contacts", flush=True)

        started = time.monotonic()
        run = Run(self.folder, self.home)
        if sum(left.values()):
            question = run.expect("ask ")
            if "was not closed properly" not in question:
                raise RuntimeError(f"unexpected question: {question}")
            run.send("6")
        run.wait_idle()
        self.restore_times.append(time.monotonic() - started)
        restored = self.state()
        if restored != left:
            raise RuntimeError(f"round {round_no}: the restored book differs from the left one")
        self.largest = max(self.largest, sum(restored.values()))
        return run

    def main(self):
        base = os.path.join(self.work, "base.vcf")
        write_cards(base, [(f"Given{i:05d}", f"Family{i:05d}") for i in range(self.args.contacts)])
        run = Run(self.folder, self.home, [base])
        run.wait_idle()
        for round_no in range(1, self.args.kills + 1):
            run = self.round(run, round_no)
        run.send("close")
        run.expect("ask Do you want to save")
        run.send("7")
        run.proc.wait(timeout=60)
        if self.books():
            raise RuntimeError(f"working databases left after a normal close: {self.books()}")

        print(f"\n{self.args.kills} kills, seed {self.args.seed}; every left book passed integrity_check "
              f"and came back whole")
        for kind in ("import", "save", "delete", "export"):
            f = self.figures[kind]
            first, second = ("before its end", "after its end") if kind == "export" else \
                ("before the commit", "after the commit")
            print(f"  {kind:6}: {sum(f.values()):2} kills, {f[first]:2} {first}, {f[second]:2} {second}")
        times = sorted(self.restore_times)
        print(f"  start with the restore: median {times[len(times) // 2]:.2f} s, longest {times[-1]:.2f} s; "
              f"largest book {self.largest} contacts")
        shutil.rmtree(self.root)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program_folder")
    parser.add_argument("--kills", type=int, default=20)
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--contacts", type=int, default=5000)
    try:
        Loop(parser.parse_args()).main()
    except RuntimeError as e:
        print(f"FAILED: {e}", file=sys.stderr)
        sys.exit(1)
