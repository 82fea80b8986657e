#!/usr/bin/env python3
"""Writes a simulator packages folder with AI livery packages, the same at every run.

Usage: make_packages.py PACKAGES_FOLDER [--size N]

PACKAGES_FOLDER gets Community (an AI traffic package laid out as real ones: manifest.json,
layout.json, SimObjects/Airplanes/<aircraft>/aircraft.cfg with texture.<x>/ folders), and Official
and Official2024 with one default aircraft each. --size N writes N liveries per aircraft (default 3).
"""
import argparse
import json
import os

# Types and airlines of the sample traffic.
AIRCRAFT = [
    ("B738", ["KLM", "DLH", "RYR"]),
    ("A320", ["DLH", "BAW", "EZY"]),
    ("A20N", ["DLH", "AFR", "EZY"]),
    ("B77W", ["UAE", "AFR", "KLM"]),
]


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="") as f:
        f.write(text)


def package(root, name, aircraft, size):
    base = os.path.join(root, "Community", name)
    files = []
    for type_code, airlines in aircraft:
        folder = os.path.join("SimObjects", "Airplanes", f"AI_{type_code}")
        lines = ["[VERSION]", "major = 1", "", "[General]", f'icao_type_designator = "{type_code}"', ""]
        for n in range(size * len(airlines)):
            airline = airlines[n % len(airlines)]
            texture = f"{airline}{n // len(airlines)}"
            lines += [f"[FLTSIM.{n}]", f'title = "AI {type_code} {airline} {n}"', f'texture = "{texture}"',
                      f'icao_airline = "{airline}"', "atc_parking_types = GATE", ""]
            os.makedirs(os.path.join(base, folder, f"texture.{texture}"), exist_ok=True)
        cfg = os.path.join(folder, "aircraft.cfg")
        write(os.path.join(base, cfg), "\r\n".join(lines) + "\r\n")
        files.append(cfg.replace(os.sep, "/"))
    write(os.path.join(base, "manifest.json"),
          json.dumps({"content_type": "AIRCRAFT", "title": name, "package_version": "1.0.0"}, indent=2) + "\n")
    write(os.path.join(base, "layout.json"),
          json.dumps({"content": [{"path": p, "size": 0, "date": 0} for p in files]}, indent=2) + "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--size", type=int, default=3)
    args = parser.parse_args()
    package(args.folder, "user-aitraffic-sample", AIRCRAFT, max(1, args.size))
    for official in ("Official", "Official2024"):
        cfg = os.path.join(args.folder, official, "OneStore", "asobo-aircraft-c172sp-classic", "SimObjects",
                           "Airplanes", "Asobo_C172sp_classic", "aircraft.cfg")
        write(cfg, "[General]\r\nicao_type_designator = \"C172\"\r\n[FLTSIM.0]\r\ntitle = \"Cessna Skyhawk\"\r\n")


if __name__ == "__main__":
    main()
