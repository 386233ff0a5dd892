#!/usr/bin/python3
"""Reads the version record, icons, picture, manifest and imports back from clock.exe.

Usage: check_pe.py clock.exe. Prints one line per failed check, saying what was expected and
what was seen, and exits 1 if any failed.
"""
import struct
import sys

import pefile

RT_ICON = pefile.RESOURCE_TYPE["RT_ICON"]
RT_GROUP_ICON = pefile.RESOURCE_TYPE["RT_GROUP_ICON"]
RT_RCDATA = pefile.RESOURCE_TYPE["RT_RCDATA"]
RT_MANIFEST = pefile.RESOURCE_TYPE["RT_MANIFEST"]

# DLLs every Windows has; the C++ runtime must be linked in, not imported.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "ole32.dll", "oleaut32.dll", "comctl32.dll", "oleacc.dll",
    "shell32.dll", "advapi32.dll", "msvcrt.dll", "ucrtbase.dll", "windowscodecs.dll",
    "shcore.dll", "uxtheme.dll", "ntdll.dll", "comdlg32.dll", "shlwapi.dll", "version.dll",
}


def resources(pe, type_id):
    """{id: bytes} of one resource type in directory order, first language of each."""
    found = {}
    directory = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for entry in directory.entries if directory else []:
        if entry.id != type_id:
            continue
        for item in entry.directory.entries:
            language = item.directory.entries[0]
            found[item.id if item.id is not None else str(item.name)] = pe.get_data(
                language.data.struct.OffsetToData, language.data.struct.Size)
    return found


def icon_groups(pe):
    """Icon groups in directory order (the first is the program's icon in Explorer), each a list
    of (width, height, colours, bpp, icon id)."""
    groups = []
    for data in resources(pe, RT_GROUP_ICON).values():
        _, _, count = struct.unpack_from("<HHH", data, 0)
        frames = []
        for i in range(count):
            width, height, colours, _, _, bpp, _, icon_id = struct.unpack_from(
                "<BBBBHHIH", data, 6 + 14 * i)
            frames.append((width or 256, height or 256, colours, bpp, icon_id))
        groups.append(frames)
    return groups


def icon_image_bpp(pe, icon_id):
    """Bits per pixel of one RT_ICON image, from its own header (a DIB or a PNG)."""
    data = resources(pe, RT_ICON).get(icon_id, b"")
    if data.startswith(b"\x89PNG"):
        return "png"
    return struct.unpack_from("<H", data, 14)[0] if len(data) >= 16 else None


def jpeg_frame(data):
    """(SOF marker, height, width) of the first frame header of a JPEG, or None."""
    if not data.startswith(b"\xff\xd8"):
        return None
    i = 2
    while i + 4 <= len(data):
        if data[i] != 0xFF:
            return None
        marker = data[i + 1]
        if marker == 0xFF:  # fill byte
            i += 1
            continue
        length = struct.unpack_from(">H", data, i + 2)[0]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            height, width = struct.unpack_from(">HH", data, i + 5)
            return marker, height, width
        i += 2 + length
    return None


def string_table(pe):
    tables = {}
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                tables[table.LangID.decode().upper()] = {
                    k.decode(): v.decode() for k, v in table.entries.items()}
    return tables


def translations(pe):
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            for var in getattr(entry, "Var", []):
                if b"Translation" in var.entry:
                    return var.entry[b"Translation"].lower()
    return None


def checks(pe):
    fixed = getattr(pe, "VS_FIXEDFILEINFO", [None])[0]
    version = lambda ms, ls: (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF) if fixed else None
    tables = string_table(pe)
    block = tables.get("040904B0", {})
    groups = icon_groups(pe)
    pictures = resources(pe, RT_RCDATA)
    first_picture = next(iter(pictures.values()), b"")
    manifest = resources(pe, RT_MANIFEST).get(1, b"").decode("utf-8", "replace")
    imports = sorted(d.dll.decode().lower() for d in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []))
    foreign = [d for d in imports if d not in SYSTEM_DLLS and not d.startswith("api-ms-win-")]
    sizes = lambda group: [(w, h) for w, h, *_ in group]

    yield "FILEVERSION", (1, 0, 0, 0), version(*(fixed and (fixed.FileVersionMS, fixed.FileVersionLS) or (0, 0)))
    yield "PRODUCTVERSION", (1, 0, 0, 0), version(
        *(fixed and (fixed.ProductVersionMS, fixed.ProductVersionLS) or (0, 0)))
    yield "string tables", ["040904B0"], sorted(tables)
    for name, value in [("FileVersion", "1.00"), ("ProductVersion", "1.00"),
                        ("InternalName", "clock"), ("OriginalFilename", "clock.exe"),
                        ("ProductName", "Clock")]:
        yield name, value, block.get(name)
    for name in ["CompanyName", "FileDescription", "InternalName", "OriginalFilename",
                 "ProductName", "LegalCopyright"]:
        yield name + " is set", True, bool(block.get(name, "").strip())
    yield "Translation", "0x0409 0x04b0", translations(pe)
    yield "icon groups", 2, len(groups)
    if len(groups) == 2:
        yield "clock face icon sizes", [(32, 32), (16, 16)], sizes(groups[0])
        yield "grid icon sizes", [(32, 32), (16, 16), (14, 14)], sizes(groups[1])
        for group_name, group in [("clock face", groups[0]), ("grid", groups[1])]:
            for width, height, colours, bpp, icon_id in group:
                frame = f"{group_name} {width}x{height}"
                yield frame + " colours, bpp in the group", (16, 4), (colours, bpp)
                yield frame + " bpp of the image", 4, icon_image_bpp(pe, icon_id)
    yield "picture starts as a JPEG", "ffd8", first_picture[:2].hex()
    yield "picture frame (SOF2 = progressive), height, width", (0xC2, 70, 60), \
        jpeg_frame(first_picture)
    yield "manifest: common controls 6", True, "Microsoft.Windows.Common-Controls" in manifest
    yield "manifest: per-monitor DPI awareness", True, "PerMonitorV2" in manifest
    yield "imports outside Windows' own DLLs", [], foreign


def main():
    pe = pefile.PE(sys.argv[1])
    results = list(checks(pe))
    failed = 0
    for what, expected, seen in results:
        if expected != seen:
            failed += 1
            print(f"FAIL {what}: expected {expected!r}, seen {seen!r}")
    print(f"{len(results) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
