#!/usr/bin/env python3
"""Writes a simulator packages folder with AI livery packages, the same at every run.

Usage: make_packages.py PACKAGES_FOLDER [--size N]

PACKAGES_FOLDER gets Official and Official2024 with one default aircraft each, and Community with
AI traffic packages laid out as real ones (manifest.json, layout.json,
SimObjects/Airplanes/<aircraft>/aircraft.cfg with texture.<x>/ folders):

- vav-aitraffic-oci, fsltl-traffic-base, justflight-aircraft-traffic-fleet and
  user-aitraffic-sample, one for each package search of the automatic scan; the DLH A320 liveries
  stand in all four, so the package order decides which survive a prioritized scan;
- _CVT_vav-aitraffic-oci (a converted copy the scan never takes), flytampa-airport-eddf (a scenery
  package holding an aircraft.cfg the walk prunes) and IVAO_MTL (titles carrying the airline);
- the titles of data/server-sources/regcodes.txt, one of them a livery the scan leaves out;
- the type as a quoted, bare, lower-case and over-long icao_type_designator, from a
  base_container alone, and from a database fix of the designator (data/server-sources/fixes.txt);
- icao_airline valid, "ZZZZ", "", with an X or C suffix, "RFO" and invalid; atc_id single, a
  list, with ';', too short, with '*'; cargo and gate parking; private light aircraft;
- repeated titles, bad numbering, no [fltsim.N] section; UTF-8 with a byte-order mark, UTF-16 LE
  and BE with one and UTF-16 LE without, LF and CR LF line ends; damaged files (binary bytes, a
  100 KB line, a base_container under three characters).

Airlines, types and registrations come from data/server-sources and cover the sample traffic.
--size N adds N aircraft.cfg files of ten liveries each to fsltl-traffic-base (default 0), a
large tree for timing the scan.
"""
import argparse
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = os.path.join(HERE, "..", "..", "data", "server-sources")


def table(name, columns):
    """The rows of a data/server-sources table, each cut or padded to the number of columns."""
    rows = []
    with open(os.path.join(SOURCES, name), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split(";")
            rows.append((cells + [""] * columns)[:columns])
    return rows


AIRLINES = {row[0] for row in table("airlines.txt", 3)}
TYPES = {row[0] for row in table("types.txt", 4)}
REGISTRATIONS = {row[0]: (row[1], row[2]) for row in table("registrations.txt", 5)}
REGCODE_TITLES = [row[0] for row in table("regcodes.txt", 3)]


def need(airline, type_code):
    assert airline in AIRLINES, airline
    assert type_code in TYPES, type_code
    return airline, type_code


def write_bytes(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def encode(text, encoding):
    """The file's bytes: utf-8, utf-8-bom, utf-16-le, utf-16-be (both with a byte-order mark) or
    utf-16-le-nobom."""
    if encoding == "utf-8":
        return text.encode("utf-8")
    if encoding == "utf-8-bom":
        return b"\xef\xbb\xbf" + text.encode("utf-8")
    if encoding == "utf-16-le":
        return b"\xff\xfe" + text.encode("utf-16-le")
    if encoding == "utf-16-be":
        return b"\xfe\xff" + text.encode("utf-16-be")
    if encoding == "utf-16-le-nobom":
        return text.encode("utf-16-le")
    raise ValueError(encoding)


class Package:
    """One Community package: its aircraft.cfg files, manifest.json and layout.json."""

    def __init__(self, community, name):
        self.base = os.path.join(community, name)
        self.name = name
        self.files = []

    def cfg(self, aircraft, general, sections, textures=(), eol="\r\n", encoding="utf-8", raw=None,
            folder="Airplanes"):
        """Writes SimObjects/<folder>/<aircraft>/aircraft.cfg: the [General] lines, then each section
        (a list of key lines) as [FLTSIM.n] in order, or the raw bytes; makes the texture folders."""
        rel = os.path.join("SimObjects", folder, aircraft)
        for texture in textures:
            os.makedirs(os.path.join(self.base, rel, f"texture.{texture}"), exist_ok=True)
        if raw is None:
            lines = ["[VERSION]", "major = 1", "", "[General]"] + general + [""]
            for n, keys in enumerate(sections):
                lines += [f"[FLTSIM.{n}]"] + keys + [""]
            raw = encode(eol.join(lines) + eol, encoding)
        path = os.path.join(rel, "aircraft.cfg")
        write_bytes(os.path.join(self.base, path), raw)
        self.files.append(path.replace(os.sep, "/"))

    def finish(self):
        write_bytes(os.path.join(self.base, "manifest.json"),
                    (json.dumps({"content_type": "AIRCRAFT", "title": self.name, "package_version": "1.0.0"},
                                indent=2) + "\n").encode())
        write_bytes(os.path.join(self.base, "layout.json"),
                    (json.dumps({"content": [{"path": p, "size": 0, "date": 0} for p in self.files]},
                                indent=2) + "\n").encode())


def livery(title, airline, texture, *extra):
    return [f'title = "{title}"', f'texture = "{texture}"', f'icao_airline = "{airline}"'] + list(extra)


def fleet(package, type_code, airlines, count, general=None, eol="\r\n", encoding="utf-8", parking="GATE",
          aircraft=None):
    """An aircraft of count liveries per airline, titled "AI <type> <airline> <package> <n>"."""
    tag = {"justflight": "JF"}.get(package.name.split("-")[0], package.name.split("-")[0]).upper()
    sections, textures = [], []
    for n in range(count * len(airlines)):
        airline, _ = need(airlines[n % len(airlines)], type_code)
        texture = f"{airline}{n // len(airlines)}"
        sections.append(livery(f"AI {type_code} {airline} {tag} {n}", airline, texture,
                               f"atc_parking_types = {parking}"))
        textures.append(texture)
    general = general if general is not None else [f'icao_type_designator = "{type_code}"']
    package.cfg(aircraft or f"AI_{type_code}", general, sections, textures, eol, encoding)


def vav(community):
    """VAV: the titles of regcodes.txt, code lists in atc_id, a UTF-8 file with a byte-order mark."""
    p = Package(community, "vav-aitraffic-oci")
    # title of regcodes.txt -> (type, airline, atc_id line)
    codes = {
        "AI Boeing 737-800 KLM PH-BXA": ("B738", "KLM", 'atc_id = "PH-BXA"'),
        "AI Boeing 737-800 KLM": ("B738", "KLM", 'atc_id = "PH-BXB,PH-BXC"'),
        "AI Boeing 787-9 KLM 100 years": ("B789", "KLM", 'atc_id = "PH-BHA ; old"'),
        "AI Airbus A380 Lufthansa": ("A388", "DLH", 'atc_id = "D-AI"'),
        "AI Boeing 777-300ER Emirates": ("B77W", "UAE", 'atc_id = "A6-EG*"'),
        "AI Airbus A319 test livery": ("A319", "EZY", ""),
    }
    assert sorted(codes) == sorted(REGCODE_TITLES), REGCODE_TITLES
    by_type = {}
    for title, (type_code, airline, atc) in codes.items():
        need(airline, type_code)
        by_type.setdefault(type_code, []).append((title, airline, atc))
    for type_code in sorted(by_type):
        sections, textures = [], []
        for title, airline, atc in by_type[type_code]:
            texture = title.split()[-1]
            sections.append(livery(title, airline, texture, *([atc] if atc else [])))
            textures.append(texture)
        p.cfg(f"VAV_{type_code}", [f'icao_type_designator = "{type_code}"'], sections, textures)
    fleet(p, "A320", ["DLH", "VLG", "IBE"], 1, encoding="utf-8-bom")
    fleet(p, "A359", ["DLH", "SIA"], 1)
    p.finish()
    return p


def fsltl(community, size):
    """FSLTL: the type bare, lower case and over four characters; UTF-16 files; LF line ends; and
    the large tree of --size."""
    p = Package(community, "fsltl-traffic-base")
    fleet(p, "A320", ["DLH", "EZY"], 1, eol="\n")
    fleet(p, "A20N", ["DLH", "SAS", "EWG"], 1, general=["icao_type_designator = A20N"])
    fleet(p, "A321", ["DLH", "THY", "IBE"], 1, general=['icao_type_designator = "a321"'])
    fleet(p, "B748", ["DLH"], 1, general=['icao_type_designator = "B748-8i"'])
    fleet(p, "B77L", ["FDX"], 1, encoding="utf-16-le", parking="CARGO")
    fleet(p, "B752", ["DHK"], 1, encoding="utf-16-be", parking="RAMP_CARGO")
    fleet(p, "B763", ["UAL"], 1, parking="CARGO, GATE_HEAVY")
    # Without a byte-order mark the UTF-16 text reads as 8-bit bytes: no section is found.
    fleet(p, "A333", ["DAL"], 1, encoding="utf-16-le-nobom")
    types = sorted(t for t in ["A320", "A319", "A321", "B738", "B77W", "A20N", "E195", "B789"])
    airlines = sorted(["DLH", "BAW", "KLM", "AFR", "UAL", "DAL", "AAL", "EZY", "RYR", "SWR"])
    for f in range(size):
        type_code = types[f % len(types)]
        sections = [livery(f"Bulk {type_code} {airlines[(f + s) % len(airlines)]} {f:05}-{s}",
                           airlines[(f + s) % len(airlines)], f"T{s}", "atc_parking_types = GATE")
                    for s in range(10)]
        p.cfg(os.path.join("bulk", f"{f // 500:02}", f"ac{f:05}"), [f'icao_type_designator = "{type_code}"'],
              sections)
    p.finish()
    return p


def justflight(community):
    """JF: the type from base_container alone, quoted and bare, and from a database fix; a
    base_container under three characters."""
    p = Package(community, "justflight-aircraft-traffic-fleet")
    fleet(p, "A20N", ["DLH", "TAP"], 1, general=['base_container = "..\\Asobo_A320_NEO"'])
    fleet(p, "B748", ["DLH"], 1, general=["base_container = ..\\Asobo_B747_8i"])
    p.cfg("JF_A320", ['icao_type_designator = "A320"'],
          [livery(f"AI A320 DLH JF {n}", "DLH", f"DLH{n}") for n in range(2)], ["DLH0", "DLH1"])
    p.cfg("JF_BROKEN", ['base_container = ".."'], [livery("AI broken container", "DLH", "X")])
    # B77F is no type: only the database's fix makes it a B77L.
    fleet(p, "B77L", ["FDX"], 1, general=['icao_type_designator = "B77F"'], parking="CARGO", aircraft="JF_B77F")
    p.finish()
    return p


def user(community):
    """user-aitraffic: the demo's sample fleet, private light aircraft, the airline and atc_id
    variants, and the damaged files."""
    p = Package(community, "user-aitraffic-sample")
    for type_code, airlines in [("B738", ["KLM", "DLH", "RYR"]), ("A320", ["DLH", "BAW", "EZY"]),
                                ("A20N", ["DLH", "AFR", "EZY"]), ("B77W", ["UAE", "AFR", "KLM"])]:
        fleet(p, type_code, airlines, 3)
    fleet(p, "A319", ["AFR", "EWG"], 1)
    fleet(p, "B77W", ["QTR", "ACA"], 1, aircraft="AI_B77W_2")
    fleet(p, "BCS3", ["SWR"], 1)
    fleet(p, "E195", ["AUA"], 1)
    fleet(p, "A21N", ["WZZ"], 1)
    fleet(p, "B789", ["ETD"], 1)
    fleet(p, "A388", ["UAE"], 1)
    # Private light aircraft: no icao_airline; the registration from atc_id, the database or the title.
    assert REGISTRATIONS["D-EABC"][0] == "PVT" and REGISTRATIONS["N5SP"][0] == "PVT"
    p.cfg("PVT_C172", ['icao_type_designator = "C172"'],
          [['title = "Cessna 172 N5SP"', 'texture = "N5SP"'],
           ['title = "Cessna 172 Skyhawk D-EABC"', 'texture = "DEABC"', 'atc_id = "D-EABC"'],
           ['title = Cessna 172 club ; repainted', 'texture = "CLUB"', 'atc_id = "D-EXYZ"']],
          ["N5SP", "DEABC", "CLUB"])
    # Airline codes and registrations as installed packages write them.
    p.cfg("VARIANTS_A320", ['icao_type_designator = "A320"'],
          [livery("AI A320 house colours", "ZZZZ", "H", 'atc_id = "D-AIZZ"'),
           livery("AI A320 no airline", "", "N"),
           livery("AI A320 DLH X suffix", "DLHX", "X", 'atc_id = "D-AINA"'),
           livery("AI A320 BAW C suffix", "BAWC", "C"),
           livery("AI A320 retro", "RFO", "R"),
           livery("AI A320 unknown airline", "QQQ", "Q", 'atc_id = "D-AIZQ"'),
           livery("AI A320 Condor", "CFG", "CFG"),
           livery("AI A320 DLH X suffix", "DLH", "DUP"),
           ['texture = "NOTITLE"', 'icao_airline = "DLH"'],
           livery("AI A320 DLH two titles", "DLH", "TT", 'title = "AI A320 DLH second title"')],
          ["H", "N", "X", "C", "R", "Q", "CFG", "DUP", "NOTITLE", "TT"])
    # Numbering: 0, 1, 3 is refused; a file without [fltsim.N] is listed as empty.
    p.cfg("BAD_NUMBERS", ['icao_type_designator = "A320"'], [], raw=(
        "[General]\r\nicao_type_designator = A320\r\n[fltsim.0]\r\ntitle = AI bad numbers 0\r\n"
        "icao_airline = DLH\r\n[fltsim.1]\r\ntitle = AI bad numbers 1\r\nicao_airline = DLH\r\n"
        "[fltsim.3]\r\ntitle = AI bad numbers 3\r\nicao_airline = DLH\r\n").encode())
    p.cfg("NO_FLTSIM", [], [], raw=b"[General]\r\nicao_type_designator = A320\r\nui_manufacturer = X\r\n")
    # Damaged files: binary bytes, a 100 KB key line.
    p.cfg("DAMAGED_BINARY", [], [], raw=bytes((i * 37 + 11) % 256 for i in range(4096)))
    p.cfg("DAMAGED_LONG_LINE", [], [], raw=(
        "[General]\r\nicao_type_designator = A320\r\n[fltsim.0]\r\ntitle = " + "A" * 100000 +
        "\r\nicao_airline = DLH\r\n[fltsim.1]\r\ntitle = AI A320 after long line\r\nicao_airline = DLH\r\n"
    ).encode())
    # A branch of a scenery publisher inside the package is pruned.
    p.cfg("inibuilds-airport-vehicles", ['icao_type_designator = "A320"'],
          [livery("AI pruned vehicle", "DLH", "V")], folder="Landmarks")
    p.finish()
    return p


def copies(community):
    """The converted VAV copy, a scenery package with an aircraft.cfg, and IVAO_MTL."""
    p = Package(community, "_CVT_vav-aitraffic-oci")
    fleet(p, "A320", ["DLH"], 1)
    p.finish()
    p = Package(community, "flytampa-airport-eddf")
    p.cfg("tug", ['icao_type_designator = "A320"'], [livery("AI scenery tug", "DLH", "T")], folder="Misc")
    p.finish()
    p = Package(community, "IVAO_MTL")
    p.cfg("IVAO_A320", [], [['title = "A320 VLG 1"', 'texture = "VLG"'],
                            ['title = "A320BAW 2"', 'texture = "BAW"'],
                            ['title = "Airbus KLM special"', 'texture = "VLG"', 'atc_id = "PH-BXA"'],
                            ['title = "A320 DLH missing texture"', 'texture = "NOPE"']], ["VLG", "BAW"])
    p.cfg("IVAO_B738WLfa", [], [['title = "B738W RYR 1"', 'texture = "RYR"'],
                                ['title = "B738 KLM no W"', 'texture = "RYR"']], ["RYR"])
    p.finish()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--size", type=int, default=0, help="aircraft.cfg files added to fsltl-traffic-base")
    args = parser.parse_args()
    community = os.path.join(args.folder, "Community")
    vav(community)
    fsltl(community, max(0, args.size))
    justflight(community)
    user(community)
    copies(community)
    for official in ("Official", "Official2024"):
        cfg = os.path.join(args.folder, official, "OneStore", "asobo-aircraft-c172sp-classic", "SimObjects",
                           "Airplanes", "Asobo_C172sp_classic", "aircraft.cfg")
        write_bytes(cfg, b"[General]\r\nicao_type_designator = \"C172\"\r\n[FLTSIM.0]\r\ntitle = \"Cessna Skyhawk\"\r\n")


if __name__ == "__main__":
    main()
