#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Rows the classic rules find that the enhanced ones do not.

    missed_rows.py CLASSIC_REPORT ENHANCED_REPORT

Reads two reports of `ostrel remove --report` over the same pages and prints
each classic row that no enhanced row covers (an enhanced row covers it when
it runs along more than half of it at about its place), then the count. On
pages without box rows every classic row is a false one; elsewhere look at
each that is left.
"""
import json
import sys


def rows_by_page(path):
    with open(path) as f:
        report = json.load(f)
    pages = {}
    for file in report["files"]:
        for page in file.get("pages", []):
            pages[(file.get("input", ""), page.get("page", 0))] = page.get("rows", [])
    return pages


def covers(row, other):
    overlap = min(row["rightX"], other["rightX"]) - max(row["leftX"], other["leftX"])
    return (2 * overlap > row["rightX"] - row["leftX"]
            and abs(row["leftY"] - other["leftY"]) <= other["height"])


def main():
    classic = rows_by_page(sys.argv[1])
    enhanced = rows_by_page(sys.argv[2])
    total = missed = 0
    for key, rows in sorted(classic.items()):
        for row in rows:
            total += 1
            if not any(covers(row, other) for other in enhanced.get(key, [])):
                missed += 1
                print(f"  {key[0]} page {key[1]}: x {row['leftX']}-{row['rightX']}, "
                      f"y {row['leftY']}, height {row['height']}")
    print(f"{missed} of {total} classic rows not found by the enhanced rules")


if __name__ == "__main__":
    main()
