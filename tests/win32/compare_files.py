#!/usr/bin/python3
"""Says where two builds of a file differ: the differing byte ranges and, for a PE file, the
header or section each lies in.

Usage: compare_files.py A B. Exits 0 if they are the same, 1 if not.
"""
import sys

try:
    import pefile
except ImportError:  # the ranges alone, then
    pefile = None


def regions(data):
    """(start, end, name) of the parts of a PE file, or [] for another file."""
    if pefile is None or not data.startswith(b"MZ"):
        return []
    try:
        pe = pefile.PE(data=data, fast_load=True)
    except pefile.PEFormatError:
        return []
    parts = [(0, pe.OPTIONAL_HEADER.SizeOfHeaders, "headers")]
    for section in pe.sections:
        name = section.Name.rstrip(b"\0").decode(errors="replace")
        start = section.PointerToRawData
        parts.append((start, start + section.SizeOfRawData, "section " + name))
    return parts


def where(offset, parts):
    for start, end, name in parts:
        if start <= offset < end:
            return name
    return "outside the sections (symbols, debug link names, appended data)" if parts else ""


def differing_ranges(a, b):
    ranges, start = [], None
    for i in range(max(len(a), len(b))):
        same = i < len(a) and i < len(b) and a[i] == b[i]
        if not same and start is None:
            start = i
        elif same and start is not None:
            ranges.append((start, i))
            start = None
    if start is not None:
        ranges.append((start, max(len(a), len(b))))
    return ranges


def main():
    with open(sys.argv[1], "rb") as f:
        a = f.read()
    with open(sys.argv[2], "rb") as f:
        b = f.read()
    if a == b:
        return 0
    if len(a) != len(b):
        print(f"sizes differ: {len(a)} and {len(b)} bytes")
    ranges = differing_ranges(a, b)
    parts = regions(a)
    print(f"{sum(end - start for start, end in ranges)} bytes differ, in {len(ranges)} ranges:")
    for start, end in ranges[:20]:
        print(f"  0x{start:x}-0x{end - 1:x} ({end - start} bytes) {where(start, parts)}: "
              f"{a[start:min(end, start + 16)].hex()} / {b[start:min(end, start + 16)].hex()}")
    if len(ranges) > 20:
        print(f"  and {len(ranges) - 20} more ranges")
    return 1


if __name__ == "__main__":
    sys.exit(main())
