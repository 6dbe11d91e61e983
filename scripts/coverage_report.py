#!/usr/bin/env python3
"""usage: coverage_report.py ROOT PROGRAM...

Reads, for each program, PROGRAM.txt and PROGRAM.json: what llvm-cov's show and export made of its run. Over the
library's own folders it prints each decision with a condition that no test shows deciding alone, then each branch
that no test takes one way or the other, then the totals.

A source that several programs compile, and each instance of a template, is one decision: a condition counts as shown
if any copy shows it, and a branch as taken if any copy takes it. A condition or branch that every copy settles at
compile time (a type's property in a template) depends on no input, and is counted apart.
"""

import json
import os
import re
import sys

LIBRARY_FOLDERS = ("frame", "platform", "raytrace", "sh", "image", "volume", "include")

FILE = re.compile(r"^(/.*):$")
BRANCH = re.compile(r"Branch \((\d+):(\d+)\): \[(.*)\]")
DECISION = re.compile(r"MC/DC Decision Region \((\d+):(\d+)\) to \((\d+):(\d+)\)")
CONDITION = re.compile(r"Condition C(\d+) --> \((\d+):(\d+)\)")
PAIR = re.compile(r"C(\d+)-Pair: (covered|not covered|constant folded)")
COUNTS = re.compile(r"True: ([\d.]+[kMGTPE]?), False: ([\d.]+[kMGTPE]?)")


class Merged:
    """Every copy of each decision and branch, merged by its place in the source."""

    def __init__(self, root):
        self.root = root
        # (path, line, column, end line, end column, conditions) -> [(start, state)...], state one of
        # "shown", "open" and "folded": shown in some copy, not shown in any, or settled at compile time in all.
        self.decisions = {}
        # (path, line, column) -> {"true": bool, "false": bool, "live": bool}, taken that way in some copy, and not
        # settled at compile time in some copy.
        self.branches = {}
        # (path, line, column) -> (end line, end column), from the exports.
        self.ends = {}

    def library_path(self, filename):
        path = os.path.relpath(os.path.realpath(filename), self.root)
        return path if path.split(os.sep)[0] in LIBRARY_FOLDERS else None

    def read_export(self, export):
        with open(export, encoding="utf-8") as f:
            data = json.load(f)["data"][0]
        for entry in data["files"]:
            path = self.library_path(entry["filename"])
            if path is not None:
                for record in entry["branches"]:
                    self.ends[(path, record[0], record[1])] = (record[2], record[3])

    def read_show(self, show):
        path = decision = None
        with open(show, encoding="utf-8") as f:
            for line in f:
                if match := FILE.match(line):
                    path = self.library_path(match[1])
                    decision = None
                elif path is None:
                    continue
                elif match := BRANCH.search(line):
                    self.add_branch(path, int(match[1]), int(match[2]), match[3])
                elif match := DECISION.search(line):
                    decision = {"span": tuple(int(g) for g in match.groups()), "starts": {}, "pairs": {}}
                elif decision is not None and (match := CONDITION.search(line)):
                    decision["starts"][int(match[1])] = (int(match[2]), int(match[3]))
                elif decision is not None and (match := PAIR.search(line)):
                    decision["pairs"][int(match[1])] = match[2]
                    if len(decision["pairs"]) == len(decision["starts"]):
                        self.add_decision(path, decision)
                        decision = None

    def add_branch(self, path, line, column, text):
        branch = self.branches.setdefault((path, line, column), {"true": False, "false": False, "live": False})
        if match := COUNTS.search(text):
            branch["live"] = True
            branch["true"] |= match[1] != "0"
            branch["false"] |= match[2] != "0"

    def add_decision(self, path, decision):
        count = len(decision["starts"])
        key = (path, *decision["span"], count)
        merged = self.decisions.setdefault(key, [[decision["starts"][i + 1], "folded"] for i in range(count)])
        for i, condition in enumerate(merged):
            pair = decision["pairs"][i + 1]
            if pair == "covered":
                condition[1] = "shown"
            elif pair == "not covered" and condition[1] == "folded":
                condition[1] = "open"


class Source:
    def __init__(self, root):
        self.root, self.lines = root, {}

    def text(self, path, start, end, width=110):
        if path not in self.lines:
            with open(os.path.join(self.root, path), encoding="utf-8") as f:
                self.lines[path] = f.read().split("\n")
        (line0, col0), (line1, col1) = start, end
        rows = self.lines[path][line0 - 1:line1]
        if len(rows) == 1:
            text = rows[0][col0 - 1:col1 - 1]
        else:
            text = " ".join([rows[0][col0 - 1:]] + rows[1:-1] + [rows[-1][:col1 - 1]])
        text = " ".join(text.split())
        return text if len(text) <= width else text[:width - 3] + "..."


def main():
    root = os.path.realpath(sys.argv[1])
    merged = Merged(root)
    for program in sys.argv[2:]:
        merged.read_export(program + ".json")
        merged.read_show(program + ".txt")
    source = Source(root)

    def condition_text(path, start):
        end = merged.ends.get((path, *start))
        return source.text(path, start, end) if end else f"the condition at {start[0]}:{start[1]}"

    totals = {"shown": 0, "open": 0, "folded": 0}
    open_decisions = 0
    folded = []
    print("Decisions with a condition that no test shows deciding alone:")
    for key, conditions in sorted(merged.decisions.items()):
        path, span = key[0], key[1:5]
        for _, state in conditions:
            totals[state] += 1
        folded += [(path, start) for start, state in conditions if state == "folded"]
        if all(state != "open" for _, state in conditions):
            continue
        open_decisions += 1
        print(f"  {path}:{span[0]}:{span[1]}  {source.text(path, span[0:2], span[2:4])}")
        for start, state in conditions:
            if state == "open":
                print(f"      not shown: {condition_text(path, start)}")

    print("\nBranches that no test takes:")
    taken = directions = 0
    for (path, line, column), branch in sorted(merged.branches.items()):
        if not branch["live"]:
            continue
        directions += 2
        taken += branch["true"] + branch["false"]
        if not (branch["true"] and branch["false"]):
            never = "either way" if not (branch["true"] or branch["false"]) else "true" if not branch["true"] else "false"
            print(f"  {path}:{line}:{column}  never {never}:  {condition_text(path, (line, column))}")

    print("\nConditions that every copy settles at compile time:")
    for path, start in folded:
        print(f"  {path}:{start[0]}:{start[1]}  {condition_text(path, start)}")

    conditions = totals["shown"] + totals["open"]
    print(f"\nConditions: {totals['shown']} of {conditions} shown deciding alone; {totals['open']}, in "
          f"{open_decisions} of {len(merged.decisions)} decisions, never are; {totals['folded']} more are settled at "
          "compile time.")
    print(f"Branches: {taken} of {directions} directions taken.")


if __name__ == "__main__":
    main()
