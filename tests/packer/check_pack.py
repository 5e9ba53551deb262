#!/usr/bin/python3
"""Independent reader of a packed installer (python3-pefile).

check_pack.py PACKED TEMPLATE MANIFEST [--version a.b.c.d] [--group]

- every language-0 resource is one of the manifest's [type, name, file] and
  holds exactly that file, and every manifest entry is there;
- with --group, the icon group 32512 is written at language 0 naming the
  manifest's icon images, and without it there is no language-0 group;
- every resource of the template is still there unchanged, except the
  version block, which is rewritten in place (same name and language);
- with --version, the fixed file and product version and the texts
  "FileVersion"/"ProductVersion" say it, and every other text and the
  translation list are the template's; without it the block is the
  template's byte for byte.
Prints what differs and exits 1 on any difference."""
import json
import sys

import pefile

RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16
problems = []


def resources(path):
    pe = pefile.PE(path, fast_load=True)
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    found = {}
    for t in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for n in t.directory.entries:
            name = str(n.name) if n.name is not None else n.id
            for lang in n.directory.entries:
                d = lang.data.struct
                found[(t.id, name, lang.id)] = pe.get_data(d.OffsetToData, d.Size)
    return pe, found


def version_info(pe):
    fixed = pe.VS_FIXEDFILEINFO[0]
    strings, translations = {}, None
    for fi in pe.FileInfo[0]:
        if fi.Key == b"StringFileInfo":
            for st in fi.StringTable:
                strings[st.LangID.decode()] = {k.decode(): v.decode() for k, v in st.entries.items()}
        elif fi.Key == b"VarFileInfo":
            translations = [v.entry for v in fi.Var]
    return fixed, strings, translations


def main():
    packed_path, template_path, manifest_path = sys.argv[1:4]
    version = None
    if "--version" in sys.argv:
        version = [int(x) for x in sys.argv[sys.argv.index("--version") + 1].split(".")]
    want_group = "--group" in sys.argv
    manifest = json.load(open(manifest_path, encoding="utf-8"))

    packed_pe, packed = resources(packed_path)
    template_pe, template = resources(template_path)

    expected = {}
    for rtype, name, path in manifest:
        expected[(rtype, name if isinstance(name, int) else name.upper(), 0)] = open(path, "rb").read()
    if want_group:
        icons = sorted(n for (t, n, _l) in expected if t == RT_ICON)
        group = packed.get((RT_GROUP_ICON, 32512, 0))
        if group is None:
            problems.append("no icon group 32512 at language 0")
        else:
            count = int.from_bytes(group[4:6], "little")
            ids = [int.from_bytes(group[6 + 14 * i + 12: 6 + 14 * i + 14], "little") for i in range(count)]
            sizes = [int.from_bytes(group[6 + 14 * i + 8: 6 + 14 * i + 12], "little") for i in range(count)]
            if ids != icons:
                problems.append(f"icon group names {ids}, expected {icons}")
            for i, s in zip(ids, sizes):
                if s != len(expected[(RT_ICON, i, 0)]):
                    problems.append(f"icon group size of {i} is {s}")
    neutral = {k: v for k, v in packed.items() if k[2] == 0 and not (want_group and k[:2] == (RT_GROUP_ICON, 32512))}
    for key in sorted(set(neutral) | set(expected), key=str):
        if key not in neutral:
            problems.append(f"missing {key}")
        elif key not in expected:
            problems.append(f"unexpected language-0 entry {key}")
        elif neutral[key] != expected[key]:
            problems.append(f"{key} holds {len(neutral[key])} bytes, not its input ({len(expected[key])})")

    for key, data in template.items():
        if key not in packed:
            problems.append(f"template entry {key} is gone")
        elif key[0] != RT_VERSION and packed[key] != data:
            problems.append(f"template entry {key} changed")
        elif key[0] == RT_VERSION and version is None and packed[key] != data:
            problems.append(f"version block {key} changed without a version")

    packed_pe.full_load()
    template_pe.full_load()
    fixed, strings, translations = version_info(packed_pe)
    tfixed, tstrings, ttranslations = version_info(template_pe)
    if version is not None:
        ms, ls = (version[0] << 16) | version[1], (version[2] << 16) | version[3]
        for field in ("FileVersionMS", "ProductVersionMS"):
            if getattr(fixed, field) != ms:
                problems.append(f"{field} {getattr(fixed, field):#x}")
        for field in ("FileVersionLS", "ProductVersionLS"):
            if getattr(fixed, field) != ls:
                problems.append(f"{field} {getattr(fixed, field):#x}")
        text = ", ".join(str(v) for v in version)
        for table, values in tstrings.items():
            want = dict(values, FileVersion=text, ProductVersion=text)
            if strings.get(table) != want:
                problems.append(f"string table {table}: {strings.get(table)} != {want}")
        if translations != ttranslations:
            problems.append(f"translations {translations} != {ttranslations}")
        for field in ("Signature", "FileFlagsMask", "FileOS", "FileType", "FileDate"):
            if getattr(fixed, field, None) != getattr(tfixed, field, None):
                problems.append(f"fixed {field} changed")

    for p in problems:
        print("check_pack:", p)
    print(f"check_pack: {len(neutral)} language-0 entries, {len(template)} template entries checked")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
