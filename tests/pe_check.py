#!/usr/bin/python3
"""Reads nimbra.exe as Windows will: a 64-bit GUI program, stripped, that names no DLL beyond
those of Windows itself, with the thermometer icon at 16, 32, 48 and 256 px and its Italian
version record. Prints what it found; exits 1 on the first thing that is wrong.
    pe_check.py nimbra.exe"""
import sys

import pefile

# DLLs that every Windows since 7 has in System32 (a Qt or MinGW DLL here would mean a file
# missing beside the program).
SYSTEM_DLLS = {
    "advapi32.dll", "authz.dll", "bcrypt.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll",
    "d3d11.dll", "d3d9.dll", "dwmapi.dll", "dwrite.dll", "dxgi.dll", "gdi32.dll", "imm32.dll",
    "kernel32.dll", "mpr.dll", "msvcrt.dll", "netapi32.dll", "ntdll.dll", "ole32.dll",
    "oleaut32.dll", "setupapi.dll", "shcore.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "userenv.dll",
    "uxtheme.dll", "version.dll", "winmm.dll", "ws2_32.dll", "wtsapi32.dll",
}

VERSION_RECORD = {
    "ProductName": "Nimbra",
    "ProductVersion": "1.00",
    "FileVersion": "1.00",
    "CompanyName": "la squadra di Nimbra",
    "LegalCopyright": "la squadra di Nimbra, GPL-3.0-or-later",
    "OriginalFilename": "nimbra.exe",
}


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def main(path):
    pe = pefile.PE(path)
    if pe.FILE_HEADER.Machine != pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"]:
        fail("not a 64-bit (x86-64) program")
    if pe.OPTIONAL_HEADER.Subsystem != pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"]:
        fail(f"subsystem {pe.OPTIONAL_HEADER.Subsystem}, not GUI: a console window would open")
    if pe.FILE_HEADER.NumberOfSymbols or any(s.Name.startswith(b".debug") for s in pe.sections):
        fail("not stripped: symbols or debug sections left")

    dlls = sorted({entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT})
    foreign = [d for d in dlls if d not in SYSTEM_DLLS and not d.startswith("api-ms-win-")]
    if foreign:
        fail(f"imports DLLs that are not part of Windows: {', '.join(foreign)}")
    print("imports:", " ".join(dlls))

    # Version record: the fixed part, then the Italian string table.
    fixed = pe.VS_FIXEDFILEINFO[0]
    if (fixed.FileVersionMS, fixed.ProductVersionMS) != (0x10000, 0x10000):
        fail("the fixed version is not 1.0")
    tables = {}
    translations = []
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                tables[table.LangID.decode().lower()] = {k.decode(): v.decode() for k, v in table.entries.items()}
        elif info.Key == b"VarFileInfo":
            for var in info.Var:
                translations += [var.entry[b"Translation"]] if b"Translation" in var.entry else []
    if "041004b0" not in tables:
        fail(f"no Italian (0x0410, Unicode) string table, only {sorted(tables)}")
    strings = tables["041004b0"]
    for key, want in VERSION_RECORD.items():
        if strings.get(key) != want:
            fail(f"version record {key} is {strings.get(key)!r}, not {want!r}")
    if not any(t.startswith("0x0410") for t in translations):
        fail(f"no Italian translation entry ({translations})")
    print("version record:", "; ".join(f"{k}={v}" for k, v in sorted(strings.items())))

    # The icon group: the sizes Windows picks from for the taskbar, Explorer and the shortcuts.
    sizes = set()
    resources = pe.DIRECTORY_ENTRY_RESOURCE.entries
    for kind in resources:
        if kind.id != pefile.RESOURCE_TYPE["RT_GROUP_ICON"]:
            continue
        for group in kind.directory.entries:
            for lang in group.directory.entries:
                data = pe.get_data(lang.data.struct.OffsetToData, lang.data.struct.Size)
                count = int.from_bytes(data[4:6], "little")
                for i in range(count):
                    entry = data[6 + 14 * i: 20 + 14 * i]
                    sizes.add(entry[0] or 256)
    if not {16, 32, 48, 256} <= sizes:
        fail(f"icon sizes {sorted(sizes)}, want 16, 32, 48 and 256")
    print("icon sizes:", " ".join(str(s) for s in sorted(sizes)))


if __name__ == "__main__":
    main(sys.argv[1])
