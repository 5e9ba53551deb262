#!/usr/bin/python3
"""check_imports.py PACKER INSTALLER: the packer neither imports nor
delay-imports the DLLs only the installer's toolkit needs (GDI+ and the
common controls), and the installer does delay-import both, so that the
reading of the delay imports is shown to work. Prints what is wrong and
exits 1 on any problem.

MinGW's delay-import libraries leave the PE header's delay-import directory
empty, so their descriptors are found by their shape: attributes 1 (RVAs),
then the RVAs of a DLL name, the module handle, the address table and the
name table, all inside the image."""
import re
import struct
import sys

import pefile

TOOLKIT_ONLY = {"gdiplus.dll", "comctl32.dll"}
DLL_NAME = re.compile(rb"[A-Za-z0-9_.\-]+\.dll\0", re.IGNORECASE)


def imports(pe):
    return {e.dll.decode().lower() for e in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])}


def delay_imports(pe):
    found = {e.dll.decode().lower() for e in getattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT", [])}
    image = pe.get_memory_mapped_image()
    size = len(image)
    for section in pe.sections:
        start = section.VirtualAddress
        end = min(start + section.Misc_VirtualSize, size) - 32
        for at in range(start, end + 1, 4):
            attrs, name, hmod, iat, names = struct.unpack_from("<5I", image, at)
            if attrs != 1 or not all(0 < rva < size for rva in (name, hmod, iat, names)):
                continue
            m = DLL_NAME.match(image, name)
            if m:
                found.add(m.group()[:-1].decode().lower())
    return found


def main():
    packer, installer = sys.argv[1:3]
    problems = []
    pe = pefile.PE(packer)
    for kind, dlls in (("imports", imports(pe)), ("delay-imports", delay_imports(pe))):
        for dll in sorted(dlls & TOOLKIT_ONLY):
            problems.append(f"{packer} {kind} {dll}")
    delayed = delay_imports(pefile.PE(installer))
    for dll in sorted(TOOLKIT_ONLY - delayed):
        problems.append(f"{installer} does not delay-import {dll} (found: {sorted(delayed)})")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
