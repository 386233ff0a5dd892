#!/usr/bin/python3
"""Reads the version record, icons, picture, manifest and imports back from clock.exe, and
what makes it a release: stripped, with its debug info in the file its debug link names,
hardened, small, and dated by nothing.

It also holds the Windows it claims: the PE header, the manifest and the import table say the
same oldest Windows, and the import table is the reviewed one, clock_imports.txt beside this.

Usage: check_pe.py clock.exe VERSION VERSION_TEXT FLOOR, the version as Windows numbers it
("1.0.0.0") and as users read it ("1.00"), and the oldest Windows it runs on ("6.1"), all from
the build. Prints one line per failed check, saying what was expected and what was seen, and
exits 1 if any failed.
"""
import os
import re
import struct
import sys
import zlib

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

# The KnownDLLs of both Windows 7 and Windows 10, which Windows takes from System32 whatever lies
# beside the exe. An imported DLL outside them is looked for in the exe's own folder first,
# before the program runs, so clock.exe loads any other from System32 itself.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "known_dlls.txt"),
          encoding="utf-8") as known:
    KNOWN_DLLS = {line.strip() + ".dll" for line in known
                  if line.strip() and not line.startswith("#")}
# Nor is comctl32: the manifest's side-by-side dependency has Windows take it from its store, but
# what it imports in turn is looked for beside the exe first, as any other DLL's imports are.
# The C runtime's local time follows a TZ variable over the user's zone, and knows no time
# before 1970 or after 3000: the clock's local time is Windows' own.
CRT_LOCAL_TIME = re.compile(
    r"_?(localtime|mktime|mkgmtime|gmtime|ctime|wctime|tzset|ftime|strftime|wcsftime|timezone"
    r"|daylight|dstbias|tzname|get_timezone|get_daylight|get_dstbias|get_tzname|__p__tzname"
    r"|__p__timezone|__p__daylight|__daylight|__timezone|__tzname)(32|64)?(_s)?$")
CRT_DLLS = re.compile(r"(msvcrt|ucrtbase|msvcr\d+|api-ms-win-crt-.*)\.dll$")

# The manifest's compatibility ids, by Windows version.
SUPPORTED_OS = [
    ((6, 1), "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"),  # Windows 7
    ((6, 2), "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"),  # Windows 8
    ((6, 3), "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"),  # Windows 8.1
    ((10, 0), "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"),  # Windows 10 and 11
]
# Functions newer than Windows 7 that the program looks up at run time, each with the Windows
# that brought it: none may be imported while the floor is below it.
LOOKED_UP = {
    "SetDefaultDllDirectories": (6, 2),
    "GetSystemTimePreciseAsFileTime": (6, 2),
    "GetDpiForSystem": (10, 0),
    "GetDpiForWindow": (10, 0),
    "AdjustWindowRectExForDpi": (10, 0),
    "GetSystemMetricsForDpi": (10, 0),
    "SystemParametersInfoForDpi": (10, 0),
}
REVIEWED_IMPORTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "clock_imports.txt")
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2

# Kept small: the clock with the C++ runtime linked in, optimised for size (about 205 KB).
MAX_SIZE = 250_000
HARDENING_FLAGS = ["DYNAMIC_BASE", "NX_COMPAT", "HIGH_ENTROPY_VA", "TERMINAL_SERVER_AWARE"]
SSP_MESSAGE = b"*** stack smashing detected ***"


def string_table_entry(pe, offset):
    """A name from the COFF string table, which follows the symbol table."""
    header = pe.FILE_HEADER
    start = header.PointerToSymbolTable + 18 * header.NumberOfSymbols + offset
    end = pe.__data__.find(b"\0", start)
    return pe.__data__[start:end].decode(errors="replace")


def section_names(pe):
    """Section names, long ones ("/4") looked up in the string table."""
    names = {}
    for section in pe.sections:
        name = section.Name.rstrip(b"\0").decode(errors="replace")
        if name.startswith("/") and name[1:].isdigit():
            name = string_table_entry(pe, int(name[1:]))
        names[name] = section
    return names


def coff_symbols(pe):
    """Names of the COFF symbols (the debug file keeps them; the stripped exe has none)."""
    header = pe.FILE_HEADER
    data = pe.__data__
    names, i = set(), 0
    while i < header.NumberOfSymbols:
        at = header.PointerToSymbolTable + 18 * i
        raw = data[at:at + 8]
        if raw[:4] == b"\0\0\0\0":
            names.add(string_table_entry(pe, struct.unpack_from("<I", raw, 4)[0]))
        else:
            names.add(raw.rstrip(b"\0").decode(errors="replace"))
        i += 1 + data[at + 17]  # and its auxiliary records
    return names


def debug_link(pe):
    """(file name, CRC-32) from .gnu_debuglink, or None."""
    section = section_names(pe).get(".gnu_debuglink")
    if section is None:
        return None
    data = section.get_data()
    name = data[:data.index(b"\0")].decode()
    crc_at = (len(name) + 1 + 3) // 4 * 4
    return name, struct.unpack_from("<I", data, crc_at)[0]


def imported_names(pe):
    """{dll: [function names]} of the import table."""
    return {d.dll.decode().lower(): [i.name.decode() for i in d.imports if i.name]
            for d in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])}


def release_checks(pe, path):
    header = pe.OPTIONAL_HEADER
    names = section_names(pe)
    for flag in HARDENING_FLAGS:
        yield "DllCharacteristics " + flag, True, bool(
            getattr(header, "IMAGE_DLLCHARACTERISTICS_" + flag))
    yield "base relocations kept (for ASLR)", (False, True), (
        bool(pe.FILE_HEADER.IMAGE_FILE_RELOCS_STRIPPED), ".reloc" in names)
    yield "TimeDateStamp", 0, pe.FILE_HEADER.TimeDateStamp
    yield "size at most 250 KB", True, os.path.getsize(path) <= MAX_SIZE
    yield "symbols in the exe", 0, pe.FILE_HEADER.NumberOfSymbols
    yield "debug sections in the exe", [], sorted(n for n in names if n.startswith(".debug"))

    link = debug_link(pe)
    yield "debug link names", "clock.debug", link and link[0]
    debug_path = os.path.join(os.path.dirname(path), link[0] if link else "clock.debug")
    debug = open(debug_path, "rb").read() if os.path.exists(debug_path) else b""
    yield "debug file beside the exe", True, bool(debug)
    if debug:
        yield "debug link CRC-32 matches the debug file", link and link[1], zlib.crc32(debug)
        debug_pe = pefile.PE(data=debug, fast_load=True)
        yield "debug file has the debug info", True, ".debug_info" in section_names(debug_pe)
        yield "stack protector's failure path, in the debug file's symbols", True, \
            "__stack_chk_fail" in coff_symbols(debug_pe)
    yield "stack protector's runtime linked in", True, pe.__data__.find(SSP_MESSAGE) >= 0



def floor_checks(pe, floor):
    """The oldest Windows, as the header, the manifest and the imports say it."""
    header = pe.OPTIONAL_HEADER
    yield "subsystem (Windows GUI)", IMAGE_SUBSYSTEM_WINDOWS_GUI, header.Subsystem
    yield "subsystem version", floor, (header.MajorSubsystemVersion, header.MinorSubsystemVersion)
    yield "OS version", floor, (header.MajorOperatingSystemVersion,
                                header.MinorOperatingSystemVersion)
    manifest = resources(pe, RT_MANIFEST).get(1, b"").decode("utf-8", "replace")
    yield "manifest: supported systems, from the floor on", \
        [os_id for version, os_id in SUPPORTED_OS if version >= floor], \
        re.findall(r'<supportedOS Id="([^"]+)"', manifest)

    imports = imported_names(pe)
    imported = {f for functions in imports.values() for f in functions}
    for name, since in sorted(LOOKED_UP.items()):
        if since > floor:
            yield f"{name} looked up, not imported", False, name in imported
    # The two that every start looks up: the DLL search limit and the precise wall clock. A
    # whole name, ending in its NUL; what lies before it is the compiler's.
    for name in ["SetDefaultDllDirectories", "GetSystemTimePreciseAsFileTime"]:
        yield f"{name}'s name in the file, for GetProcAddress", True, \
            re.search(rb"(?<![\w])" + name.encode() + rb"\0", pe.__data__) is not None
    yield "kernel32 imports to look them up", ["GetModuleHandleW", "GetProcAddress"], [
        f for f in ["GetModuleHandleW", "GetProcAddress"] if f in imports.get("kernel32.dll", [])]

    seen = {f"{dll}!{f}" for dll, functions in imports.items() for f in functions}
    with open(REVIEWED_IMPORTS, encoding="utf-8") as listed:
        reviewed = {line.strip() for line in listed
                    if line.strip() and not line.startswith("#")}
    yield "imports not in clock_imports.txt", [], sorted(seen - reviewed)
    yield "clock_imports.txt's imports no longer imported", [], sorted(reviewed - seen)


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
    """(SOF marker, height, width, components) of the first frame header of a JPEG, or None."""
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
            height, width, components = struct.unpack_from(">HHB", data, i + 5)
            return marker, height, width, components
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


def checks(pe, numbers, text):
    fixed = getattr(pe, "VS_FIXEDFILEINFO", [None])[0]
    version = lambda ms, ls: (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF) if fixed else None
    tables = string_table(pe)
    block = tables.get("040904B0", {})
    groups = icon_groups(pe)
    pictures = resources(pe, RT_RCDATA)
    first_picture = pictures.get(1, b"")
    picture_2x = pictures.get(2, b"")
    manifest = resources(pe, RT_MANIFEST).get(1, b"").decode("utf-8", "replace")
    imports = sorted(d.dll.decode().lower() for d in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []))
    foreign = [d for d in imports if d not in SYSTEM_DLLS and not d.startswith("api-ms-win-")]
    sizes = lambda group: [(w, h) for w, h, *_ in group]

    yield "FILEVERSION", numbers, version(*(fixed and (fixed.FileVersionMS, fixed.FileVersionLS) or (0, 0)))
    yield "PRODUCTVERSION", numbers, version(
        *(fixed and (fixed.ProductVersionMS, fixed.ProductVersionLS) or (0, 0)))
    yield "string tables", ["040904B0"], sorted(tables)
    for name, value in [("FileVersion", text), ("ProductVersion", text),
                        ("InternalName", "clock"), ("OriginalFilename", "clock.exe"),
                        ("ProductName", "Clock")]:
        yield name, value, block.get(name)
    for name in ["CompanyName", "FileDescription", "InternalName", "OriginalFilename",
                 "ProductName", "LegalCopyright"]:
        yield name + " is set", True, bool(block.get(name, "").strip())
    yield "Translation", "0x0409 0x04b0", translations(pe)
    yield "icon groups", 2, len(groups)
    if len(groups) == 2:
        # With the 200 % renderings of 32 and 14 px.
        yield "clock face icon sizes", [(64, 64), (32, 32), (16, 16)], sizes(groups[0])
        yield "grid icon sizes", [(64, 64), (32, 32), (28, 28), (16, 16), (14, 14)], \
            sizes(groups[1])
        for group_name, group in [("clock face", groups[0]), ("grid", groups[1])]:
            for width, height, colours, bpp, icon_id in group:
                frame = f"{group_name} {width}x{height}"
                yield frame + " colours, bpp in the group", (16, 4), (colours, bpp)
                yield frame + " bpp of the image", 4, icon_image_bpp(pe, icon_id)
    yield "picture starts as a JPEG", "ffd8", first_picture[:2].hex()
    yield "picture frame (SOF2 = progressive), height, width, components", (0xC2, 70, 60, 3), \
        jpeg_frame(first_picture)
    yield "2x picture frame (SOF2 = progressive), height, width, components", \
        (0xC2, 140, 120, 3), jpeg_frame(picture_2x)
    yield "manifest: common controls 6", True, "Microsoft.Windows.Common-Controls" in manifest
    yield "manifest: the program's version", True, \
        f'name="Clock.Clock" version="{".".join(map(str, numbers))}"' in manifest
    yield "manifest: per-monitor DPI awareness", True, "PerMonitorV2" in manifest
    yield "imports outside Windows' own DLLs", [], foreign
    yield "imported DLLs that Windows would look for beside the exe first (no KnownDLLs)", [], [
        d for d in imports if d not in KNOWN_DLLS]
    yield "the C runtime's local-time functions imported", [], sorted(
        f"{dll}!{f}" for dll, functions in imported_names(pe).items() if CRT_DLLS.match(dll)
        for f in functions if CRT_LOCAL_TIME.match(f))


def main():
    path, quad, text, floor_text = sys.argv[1:5]
    numbers = tuple(int(part) for part in quad.split("."))
    floor = tuple(int(part) for part in floor_text.split("."))
    pe = pefile.PE(path)
    results = list(checks(pe, numbers, text)) + list(release_checks(pe, path)) + list(
        floor_checks(pe, floor))
    failed = 0
    for what, expected, seen in results:
        if expected != seen:
            failed += 1
            print(f"FAIL {what}: expected {expected!r}, seen {seen!r}")
    print(f"{len(results) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
