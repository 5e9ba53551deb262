#!/usr/bin/python3
"""check_manifest.py PROGRAM...: each program carries the application
manifest Windows expects (python3-pefile reads it): resource 24/1, run as
the invoker without UI access, Common Controls 6 as a dependency, and
Windows 7, 8, 8.1 and 10/11 as supported systems. Prints what is wrong and
exits 1 on any problem."""
import sys
import xml.etree.ElementTree as ET

import pefile

RT_MANIFEST = 24
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPAT = "{urn:schemas-microsoft-com:compatibility.v1}"
SUPPORTED = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}


def manifests(path):
    pe = pefile.PE(path, fast_load=True)
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    found = []
    for t in pe.DIRECTORY_ENTRY_RESOURCE.entries if hasattr(pe, "DIRECTORY_ENTRY_RESOURCE") else []:
        if t.id != RT_MANIFEST:
            continue
        for n in t.directory.entries:
            for lang in n.directory.entries:
                d = lang.data.struct
                found.append((n.id, lang.id, pe.get_data(d.OffsetToData, d.Size)))
    return found


def check(path):
    problems = []
    found = manifests(path)
    if [i for i, _, _ in found] != [1]:
        return [f"manifest resources {[(i, lang) for i, lang, _ in found]}, wanted exactly one, named 1"]
    root = ET.fromstring(found[0][2])
    levels = root.findall(f".//{ASM_V3}requestedExecutionLevel")
    if [(e.get("level"), e.get("uiAccess")) for e in levels] != [("asInvoker", "false")]:
        problems.append(f"execution levels {[e.attrib for e in levels]}")
    controls = [
        a.attrib
        for a in root.findall(f"{ASM_V1}dependency/{ASM_V1}dependentAssembly/{ASM_V1}assemblyIdentity")
        if a.get("name") == "Microsoft.Windows.Common-Controls"
    ]
    want = {"type": "win32", "version": "6.0.0.0", "publicKeyToken": "6595b64144ccf1df"}
    if len(controls) != 1 or any(controls[0].get(k) != v for k, v in want.items()):
        problems.append(f"Common Controls dependency {controls}")
    ids = [e.get("Id") for e in root.findall(f"{COMPAT}compatibility/{COMPAT}application/{COMPAT}supportedOS")]
    if sorted(ids) != sorted(SUPPORTED):
        problems.append(f"supported systems {ids}, wanted {list(SUPPORTED.values())}")
    return problems


def main():
    status = 0
    for path in sys.argv[1:]:
        for p in check(path):
            print(f"{path}: {p}")
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
