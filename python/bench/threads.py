#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Pages per second of ostrel.remove_boxes on 1 and N threads.

Shows that removals on several threads proceed at once (the interpreter lock
is released while a removal runs). Pages are A4 at 300 dpi (2480 x 3508),
uint8, with rows of boxes drawn on them.

    PYTHONPATH=build/python python3 python/bench/threads.py [PAGES] [THREADS]
"""

import os
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np

import ostrel


def a4_page(seed):
    rng = np.random.default_rng(seed)
    page = np.full((3508, 2480), 255, np.uint8)
    for y in range(200, 3300, 260):
        x, box_w, box_h = int(rng.integers(100, 200)), int(rng.integers(60, 90)), 110
        boxes = (2480 - x - 100) // box_w
        page[y:y + 4, x:x + boxes * box_w + 4] = 0
        page[y + box_h:y + box_h + 4, x:x + boxes * box_w + 4] = 0
        for i in range(boxes + 1):
            page[y:y + box_h + 4, x + i * box_w:x + i * box_w + 4] = 0
    return page


def pages_per_second(pages, threads):
    start = time.perf_counter()
    with ThreadPoolExecutor(max_workers=threads) as pool:
        list(pool.map(ostrel.remove_boxes, pages))
    return len(pages) / (time.perf_counter() - start)


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 16
    threads = int(sys.argv[2]) if len(sys.argv) > 2 else (os.cpu_count() or 2)
    pages = [a4_page(seed) for seed in range(count)]
    ostrel.remove_boxes(pages[0])  # warm up
    one = pages_per_second(pages, 1)
    many = pages_per_second(pages, threads)
    print(f"{count} A4 pages at 300 dpi: {one:.1f} pages/s on 1 thread, "
          f"{many:.1f} pages/s on {threads} threads ({many / one:.2f}x)")


if __name__ == "__main__":
    main()
