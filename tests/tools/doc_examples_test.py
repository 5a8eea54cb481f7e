#!/usr/bin/env python3
"""The examples of docs/listing-format.md: every ```listing block is a program test (a
listing with its expectations), assembled, round-tripped, packed and run by
run_program_test.py like the tests in tests/programs/.

Usage: doc_examples_test.py FERRY WORK_DIR DOC
"""
import re
import subprocess
import sys
from pathlib import Path


def main():
    ferry, work, doc = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])
    runner = Path(__file__).resolve().parent.parent / "run_program_test.py"
    blocks = re.findall(r"```listing\n(.*?)```", doc.read_text(), re.S)
    if not blocks:
        print(f"FAIL: no listing examples in {doc}")
        return 1
    work = work / "doc-examples"
    work.mkdir(parents=True, exist_ok=True)
    failed = 0
    for n, block in enumerate(blocks, 1):
        listing = work / f"example{n}.lst"
        listing.write_text(block)
        r = subprocess.run([sys.executable, str(runner), "--ferry", ferry, "--work", str(work), str(listing)],
                           capture_output=True, text=True, timeout=120)
        if r.returncode != 0:
            failed += 1
            print(f"FAIL: example {n} of {doc.name}:\n{block}\n{r.stdout}{r.stderr}")
    print(f"{len(blocks) - failed} of {len(blocks)} examples pass")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
