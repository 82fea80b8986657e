#!/usr/bin/env python3
"""Writes the sample traffic file for the demonstration: about forty aircraft around Frankfurt
(EDDF, runway 25C in use) on plausible tracks - departures from their stands through pushback,
taxi, takeoff and climb-out, arrivals from the approach to their stands, aircraft taxiing or
parked, and overflights - as RealTraffic traffic lines, one report per line, ordered by time.

Field order of a line (fields counted from 0):
  0 "RTTFC", 1 aircraft number, 2 latitude, 3 longitude, 4 altitude ft, 5 vertical speed fpm,
  6 airborne 1/0, 7 track deg, 8 ground speed kt, 9 callsign, 10 type, 11 registration,
  12 origin, 13 destination, 14 time stamp s, 15 source, 16 ICAO address, 17 message kind,
  18 geometric altitude ft, 19 selected altitude ft, 20 true airspeed kt, 21 indicated airspeed
  kt, 22 Mach, 23 roll deg, 24 magnetic heading deg, 25 true heading deg, 26 wind direction,
  27 wind speed, 28 emitter category, then a few more that the program does not read.

Usage: make_sample_traffic.py [output file]   (default: data/sample_traffic.txt)
       make_sample_traffic.py --scenarios [folder]   (default: tests/data/motion)
The second form writes short files of one situation each (see SCENARIOS) for the motion checks
of the replay tests, and a two-minute file of airborne traffic for the program-level test.
The output is the same for every run (fixed random seeds).
"""
import math
import random
import sys
from pathlib import Path

R_NM = 3437.746770784939  # earth radius in nautical miles
BASE_TIME = 1766318400.0  # recorded start of the sample (a Sunday, 12:00 UTC)
DURATION = 600.0          # seconds of traffic
ELEV = 364.0              # field elevation, feet
APT = (50.0333, 8.5706)   # airport reference point
THR25C = (50.0452, 8.5869)  # east end of runway 07C/25C, where 25C starts
END25C = (50.0325, 8.5348)  # west end
RWY_HDG = 249.0

rng = random.Random(2612)


def dest(p, brg_deg, dist_nm):
    lat1, lon1 = math.radians(p[0]), math.radians(p[1])
    b, d = math.radians(brg_deg), dist_nm / R_NM
    lat2 = math.asin(math.sin(lat1) * math.cos(d) + math.cos(lat1) * math.sin(d) * math.cos(b))
    lon2 = lon1 + math.atan2(math.sin(b) * math.sin(d) * math.cos(lat1),
                             math.cos(d) - math.sin(lat1) * math.sin(lat2))
    return (math.degrees(lat2), (math.degrees(lon2) + 540.0) % 360.0 - 180.0)


def dist(a, b):
    la1, lo1, la2, lo2 = map(math.radians, (a[0], a[1], b[0], b[1]))
    h = math.sin((la2 - la1) / 2) ** 2 + math.cos(la1) * math.cos(la2) * math.sin((lo2 - lo1) / 2) ** 2
    return 2 * R_NM * math.asin(math.sqrt(h))


def bearing(a, b):
    la1, lo1, la2, lo2 = map(math.radians, (a[0], a[1], b[0], b[1]))
    y = math.sin(lo2 - lo1) * math.cos(la2)
    x = math.cos(la1) * math.sin(la2) - math.sin(la1) * math.cos(la2) * math.cos(lo2 - lo1)
    return (math.degrees(math.atan2(y, x)) + 360.0) % 360.0


def lerp(a, b, f):
    return a + (b - a) * f


class Track:
    """A track as timed legs: each leg runs from one point to the next with speed and altitude
    changing linearly over the leg; a hold keeps the aircraft still."""

    def __init__(self, t0, p, alt, gs, hdg=0.0):
        self.t = t0
        self.legs = []  # (t_start, t_end, p0, p1, alt0, alt1, gs0, gs1, track, nose heading)
        self.p, self.alt, self.gs, self.trk, self.hdg = p, alt, gs, hdg, hdg

    def to(self, p, alt, gs, reverse=False, nose=None):
        d = dist(self.p, p)
        avg = max((self.gs + gs) / 2.0, 1.0)
        dt = d / avg * 3600.0
        if d > 0:
            self.trk = bearing(self.p, p)
            self.hdg = (self.trk + 180.0) % 360.0 if reverse else self.trk
        if nose is not None:
            self.hdg = nose % 360.0
        self.legs.append((self.t, self.t + dt, self.p, p, self.alt, alt, self.gs, gs, self.trk, self.hdg))
        self.t += dt
        self.p, self.alt, self.gs = p, alt, gs
        return self

    def hold(self, seconds):
        self.legs.append((self.t, self.t + seconds, self.p, self.p, self.alt, self.alt, 0.0, 0.0, self.trk, self.hdg))
        self.t += seconds
        self.gs = 0.0
        return self

    def shift(self, seconds):
        """The whole track earlier (negative) or later by that many seconds."""
        self.legs = [(leg[0] + seconds, leg[1] + seconds) + leg[2:] for leg in self.legs]
        self.t += seconds
        return self

    def state(self, t):
        for t0, t1, p0, p1, a0, a1, g0, g1, trk, hdg in self.legs:
            if t0 <= t <= t1:
                f = 0.0 if t1 <= t0 else (t - t0) / (t1 - t0)
                # the distance flown follows the changing speed
                fd = (g0 * f + (g1 - g0) * f * f / 2.0) / ((g0 + g1) / 2.0) if g0 + g1 > 0 else f
                dlon = p1[1] - p0[1]  # the short way, also across the 180th meridian
                dlon += -360.0 if dlon > 180.0 else 360.0 if dlon < -180.0 else 0.0
                lon = p0[1] + dlon * fd
                lon += -360.0 if lon > 180.0 else 360.0 if lon <= -180.0 else 0.0
                p = (lerp(p0[0], p1[0], fd), lon)
                vs = (a1 - a0) / (t1 - t0) * 60.0 if t1 > t0 else 0.0
                return p, lerp(a0, a1, fd), lerp(g0, g1, f), trk, vs, hdg
        return None


def along(x_nm, off_nm):
    """A point x_nm from the west end of runway 07C/25C along it, off_nm to its north side."""
    return dest(dest(END25C, RWY_HDG - 180.0, x_nm), RWY_HDG - 180.0 - 90.0, off_nm)


RWY_LEN = dist(END25C, THR25C)
STAND_HDG = (RWY_HDG - 180.0 - 90.0) % 360.0            # stands face the terminal, north
STANDS_FILE = Path(__file__).resolve().parents[2] / "data" / "server-sources" / "stands_EDDF.txt"


def sample_stands():
    """The apron row of EDDF where the sample aircraft park and start: the stands that the
    airport's park file holds too (data/server-sources/stands_EDDF.txt, marked "sample")."""
    row = []
    for text in STANDS_FILE.read_text().splitlines():
        fields = [f.strip() for f in text.split(";")]
        if text.startswith("#") or len(fields) < 7 or fields[6] != "sample":
            continue
        row.append((float(fields[1]), float(fields[2])))
    return row


STANDS = sample_stands()  # a row of stands
TAXI_N = [along(0.3 + 0.2 * i, 0.15) for i in range(int((RWY_LEN - 0.3) / 0.2) + 1)]
HOLD25C = along(RWY_LEN, 0.15)                              # holding point of 25C


def taxi_route(frm, to):
    """Taxiway points between two places north of the runway, in the order of travel."""
    i0 = min(range(len(TAXI_N)), key=lambda i: dist(frm, TAXI_N[i]))
    i1 = min(range(len(TAXI_N)), key=lambda i: dist(to, TAXI_N[i]))
    step = 1 if i1 >= i0 else -1
    return [TAXI_N[i] for i in range(i0, i1 + step, step)]


AIRLINES = [
    # callsign prefix, type, registration, category, origin/destination
    ("DLH", "A320", "D-AIZB", "A3", "EDDF", "LEMD"), ("DLH", "A321", "D-AIDA", "A3", "EDDF", "EGLL"),
    ("DLH", "B748", "D-ABYA", "A5", "EDDF", "KJFK"), ("DLH", "A359", "D-AIXA", "A5", "EDDF", "VABB"),
    ("DLH", "A20N", "D-AINA", "A3", "EDDF", "LIRF"), ("CFG", "A320", "D-AICA", "A3", "EDDF", "GCLP"),
    ("UAE", "A388", "A6-EDA", "A5", "OMDB", "EDDF"), ("BAW", "A320", "G-EUUA", "A3", "EGLL", "EDDF"),
    ("AFR", "A319", "F-GRHA", "A3", "LFPG", "EDDF"), ("KLM", "B738", "PH-BXA", "A3", "EHAM", "EDDF"),
    ("THY", "A321", "TC-JRA", "A3", "LTFM", "EDDF"), ("SWR", "BCS3", "HB-JCA", "A3", "LSZH", "EDDF"),
    ("AUA", "E195", "OE-LWA", "A3", "LOWW", "EDDF"), ("LOT", "E75L", "SP-LIA", "A3", "EPWA", "EDDF"),
    ("UAL", "B763", "N671UA", "A5", "KEWR", "EDDF"), ("DAL", "A333", "N801NW", "A5", "KATL", "EDDF"),
    ("ACA", "B77W", "C-FIUA", "A5", "CYYZ", "EDDF"), ("SIA", "A359", "9V-SMA", "A5", "WSSS", "EDDF"),
    ("QTR", "B77W", "A7-BAA", "A5", "OTHH", "EDDF"), ("FDX", "B77L", "N850FD", "A5", "LFPG", "EDDF"),
    ("CLH", "CRJ9", "D-ACNA", "A3", "EDDF", "EDDH"), ("TAP", "A20N", "CS-TVA", "A3", "LPPT", "EDDF"),
    ("IBE", "A321", "EC-JGS", "A3", "LEMD", "EDDF"), ("SAS", "A20N", "SE-ROA", "A3", "EKCH", "EDDF"),
]
OVERFLIGHTS = [
    ("RYR", "B738", "EI-DCL", "A3", "EIDW", "LIRA"), ("EZY", "A320", "G-EZTA", "A3", "EGKK", "LOWW"),
    ("WZZ", "A21N", "HA-LVA", "A3", "LHBP", "EGGW"), ("ETD", "B789", "A6-BLA", "A5", "OMAA", "EGLL"),
    ("CCA", "B77W", "B-2085", "A5", "ZBAA", "LFPG"), ("VLG", "A320", "EC-LVO", "A3", "LEBL", "EPWA"),
    ("AEE", "A21N", "SX-NEA", "A3", "LGAV", "EHAM"), ("DHK", "B752", "G-DHKA", "A4", "EGNX", "LEVT"),
    ("EWG", "A20N", "D-AEWA", "A3", "EDDL", "LEPA"), ("SXS", "B38M", "TC-SOA", "A3", "LTAI", "EDDH"),
]


class Ac:
    serial = 3000000

    def __init__(self, op, typ, reg, cat, org, dst, path, flight=None):
        Ac.serial += rng.randint(3, 900)
        self.hexid = Ac.serial
        self.icao = format(rng.randint(0x300000, 0xAFFFFF), "06x")
        self.cs = f"{op}{flight or rng.randint(10, 999)}"
        self.typ, self.reg, self.cat, self.org, self.dst, self.path = typ, reg, cat, org, dst, path
        self.kind = rng.choice(["adsb_icao", "X_adsb_icao", "adsb_icao", "ID_adsb_icao", "mlat"])
        self.interval = rng.uniform(3.0, 6.0)


def departure(t0, stand, ident):
    p = Track(t0, stand, ELEV, 0.0, STAND_HDG)
    p.hold(rng.uniform(20, 150))
    push = dest(stand, STAND_HDG + 180.0, 0.05)  # pushed back, tail first, onto the taxi lane
    p.to(push, ELEV, 3.0, reverse=True).hold(25)
    for q in taxi_route(push, HOLD25C)[1:]:
        p.to(q, ELEV, 16.0)
    p.to(HOLD25C, ELEV, 10.0).hold(rng.uniform(15, 60))
    p.to(THR25C, ELEV, 5.0).hold(10)
    rot = dest(THR25C, RWY_HDG, 1.1)
    p.to(rot, ELEV, 150.0)
    p.to(dest(rot, RWY_HDG, 3.0), ELEV + 2500, 185.0)
    turn = rng.choice([200.0, 250.0, 290.0, 330.0])
    a = dest(rot, RWY_HDG, 6.0)
    p.to(a, ELEV + 4500, 210.0)
    b = dest(a, turn, 12.0)
    p.to(b, 10000.0, 270.0)
    p.to(dest(b, turn, 30.0), 21000.0, 330.0)
    return Ac(*ident, path=p)


def arrival(t0, stand, ident):
    start = dest(APT, rng.choice([40.0, 70.0, 100.0, 120.0]), 34.0)
    p = Track(t0, start, rng.choice([11000.0, 12000.0, 14000.0]), 300.0)
    fix = dest(THR25C, RWY_HDG - 180.0, 14.0)
    p.to(fix, 5000.0, 220.0)
    p.to(dest(THR25C, RWY_HDG - 180.0, 4.0), ELEV + 1300, 165.0)
    p.to(THR25C, ELEV + 50, 140.0)
    td = dest(THR25C, RWY_HDG, 0.25)
    p.to(td, ELEV, 135.0)
    touch_down = p.t
    exit_pt = dest(td, RWY_HDG, 1.2)
    p.to(exit_pt, ELEV, 25.0)
    lane = taxi_route(exit_pt, stand)
    for q in lane:
        p.to(q, ELEV, 15.0)
    p.to(stand, ELEV, 4.0)
    at_stand = p.t
    p.hold(DURATION)
    ac = Ac(*ident, path=p)
    ac.touch_down, ac.at_stand = touch_down, at_stand
    return ac


def ground_move(t0, frm, to, ident):
    p = Track(t0, frm, ELEV, 0.0, STAND_HDG)
    p.hold(rng.uniform(5, 60))
    p.to(dest(frm, STAND_HDG + 180.0, 0.05), ELEV, 3.0, reverse=True).hold(20)
    for q in taxi_route(frm, to):
        p.to(q, ELEV, 14.0)
    p.to(to, ELEV, 4.0).hold(DURATION)
    return Ac(*ident, path=p)


def parked(stand, ident):
    p = Track(0.0, stand, ELEV, 0.0, STAND_HDG)
    p.hold(DURATION + 60)
    ac = Ac(*ident, path=p)
    ac.interval = rng.uniform(10.0, 20.0)
    return ac


def overflight(t0, ident):
    b = rng.uniform(0, 360)
    entry = dest(APT, b, 38.0)
    exit_ = dest(APT, b + 180.0 + rng.uniform(-35, 35), 38.0)
    alt = rng.choice([30000.0, 33000.0, 35000.0, 36000.0, 37000.0, 38000.0, 39000.0])
    gs = rng.uniform(420, 490)
    p = Track(t0, entry, alt, gs)
    p.to(exit_, alt + rng.choice([0.0, 0.0, -4000.0, 2000.0]), gs)
    return Ac(*ident, path=p)


def line(ac, t, st, qnh=None):
    (lat, lon), alt, gs, trk, vs, hdg = st
    on_ground = abs(alt - ELEV) < 5
    if qnh is not None and not on_ground:
        alt -= (qnh - 1013.0) * 27.0  # the pressure altitude: true altitude less 27 ft per hPa
    if not on_ground:
        hdg = (hdg + rng.uniform(-4, 4)) % 360.0
    if gs < 0.5:
        trk_txt = ""  # no track while standing still
    else:
        trk_txt = f"{trk:.1f}"
    # the reported altitude is the pressure altitude; on the ground it sits near the elevation
    rep_alt = round(alt + (rng.uniform(-20, 10) if on_ground else 0))
    tas = -1 if on_ground or rng.random() < 0.3 else round(gs + rng.uniform(-15, 25))
    ias = 0 if on_ground else round(gs * 0.75)
    roll = 0.0 if on_ground else round(rng.uniform(-2.5, 2.5), 2)
    fields = [
        "RTTFC", str(ac.hexid), f"{lat:.5f}", f"{lon:.5f}", str(rep_alt), str(round(vs)),
        "0" if on_ground else "1", trk_txt, f"{gs:.1f}", ac.cs, ac.typ, ac.reg, ac.org, ac.dst,
        f"{t:.2f}", "X", ac.icao, ac.kind, str(rep_alt + 150), str(round(alt / 1000) * 1000),
        str(tas), str(ias), f"{gs / 660:.3f}" if not on_ground else "0", str(roll),
        f"{(hdg - 3.0) % 360.0:.1f}", f"{hdg:.1f}", str(rng.randint(230, 280)), str(rng.randint(5, 25)),
        ac.cat, "0", "1013.2" if qnh is None else f"{qnh:.1f}", "-1", "-1",
    ]
    return ",".join(fields)


def write_lines(out, acs, duration, qnh):
    lines = []
    for ac in acs:
        t = rng.uniform(0, ac.interval)
        while t <= duration:
            st = ac.path.state(t)
            if st is not None:
                lines.append((t, line(ac, BASE_TIME + t, st, qnh)))
            t += ac.interval * rng.uniform(0.85, 1.15)
    lines.sort(key=lambda x: x[0])
    out.parent.mkdir(parents=True, exist_ok=True)
    with open(out, "w", newline="\n") as f:
        for _, text in lines:
            f.write(text + "\n")
    print(f"{out}: {len(acs)} aircraft, {len(lines)} lines")


def sc_landing(qnh=1013.0):
    """An arrival at the park airport from a 12 nm final to a taxiway, where its reports end."""
    p = Track(0.0, dest(THR25C, RWY_HDG - 180.0, 12.0), ELEV + 4000, 200.0)
    p.to(dest(THR25C, RWY_HDG - 180.0, 4.0), ELEV + 1300, 160.0)
    p.to(THR25C, ELEV + 50, 140.0)
    td = dest(THR25C, RWY_HDG, 0.25)
    p.to(td, ELEV, 135.0)
    exit_pt = dest(td, RWY_HDG, 1.3)
    p.to(exit_pt, ELEV, 25.0)
    for q in taxi_route(exit_pt, TAXI_N[3])[:4]:
        p.to(q, ELEV, 15.0)
    p.hold(15)
    return [Ac("BAW", "A320", "G-EUUA", "A3", "EGLL", "EDDF", p, flight=901)], p.t + 5


def sc_pushbacks():
    """Three aircraft push back from stands of the apron row - one ends straight, one with its
    nose turned clockwise, one counter-clockwise - wait, and taxi off to the east."""
    acs = []
    for i, (turn, ident) in enumerate([
            (0.0, ("DLH", "A320", "D-AIZB", "A3", "EDDF", "LEMD")),
            (1.0, ("DLH", "A321", "D-AIDA", "A3", "EDDF", "EGLL")),
            (-1.0, ("CFG", "A320", "D-AICA", "A3", "EDDF", "GCLP"))]):
        stand = STANDS[2 + 4 * i]
        p = Track(0.0, stand, ELEV, 0.0, STAND_HDG)
        p.hold(45)
        back = (STAND_HDG + 180.0) % 360.0
        push = dest(stand, back, 0.03)
        p.to(push, ELEV, 3.0, reverse=True, nose=STAND_HDG + 15.0 * turn)
        if turn:
            # the tail swings away from the side the nose turns to
            p.to(dest(push, back - 90.0 * turn, 0.012), ELEV, 2.0, reverse=True, nose=STAND_HDG + 90.0 * turn)
        p.hold(25)
        east = dest(p.p, RWY_HDG - 180.0, 0.1)
        p.to(east, ELEV, 12.0)
        p.to(dest(east, RWY_HDG - 180.0, 0.2), ELEV, 14.0).hold(10)
        acs.append(Ac(*ident, path=p, flight=910 + i))
    return acs, max(a.path.t for a in acs) + 5


def sc_taxi_takeoff():
    """A taxiing aircraft rounds two right-angle corners, makes a U-turn at the end of a stub,
    lines up on 25C and takes off."""
    north = RWY_HDG - 180.0 - 90.0  # away from the runway
    p = Track(0.0, TAXI_N[4], ELEV, 15.0, RWY_HDG - 180.0)
    stub0 = TAXI_N[6]
    p.to(TAXI_N[5], ELEV, 15.0).to(stub0, ELEV, 15.0)
    stub1 = dest(stub0, north, 0.12)
    p.to(stub1, ELEV, 12.0)                       # corner to the north
    p.to(dest(stub1, north + 60.0, 0.012), ELEV, 6.0)
    p.to(dest(stub1, north + 150.0, 0.012), ELEV, 6.0)
    p.to(dest(stub0, north - 180.0 + 8.0, 0.004), ELEV, 12.0)  # back down the stub: a U-turn
    for q in taxi_route(TAXI_N[7], HOLD25C):     # corner to the east
        p.to(q, ELEV, 16.0)
    p.to(HOLD25C, ELEV, 10.0).hold(20)
    p.to(THR25C, ELEV, 6.0).hold(8)
    rot = dest(THR25C, RWY_HDG, 1.1)
    p.to(rot, ELEV, 150.0)
    a = dest(rot, RWY_HDG, 3.0)
    p.to(a, ELEV + 2500, 185.0)
    p.to(dest(a, RWY_HDG, 3.0), ELEV + 4500, 210.0)
    return [Ac("DLH", "A20N", "D-AINA", "A3", "EDDF", "LIRF", p, flight=920)], p.t


def sc_go_around():
    """An approach that goes around at 250 ft above the runway and climbs away."""
    p = Track(0.0, dest(THR25C, RWY_HDG - 180.0, 10.0), ELEV + 3300, 190.0)
    p.to(dest(THR25C, RWY_HDG - 180.0, 3.0), ELEV + 1000, 150.0)
    low = dest(THR25C, RWY_HDG - 180.0, 0.8)
    p.to(low, ELEV + 250, 140.0)
    p.to(dest(low, RWY_HDG, 1.5), ELEV + 800, 150.0)
    up = dest(low, RWY_HDG, 4.0)
    p.to(up, ELEV + 2500, 180.0)
    p.to(dest(up, RWY_HDG + 60.0, 4.0), ELEV + 4000, 200.0)
    return [Ac("KLM", "B738", "PH-BXA", "A3", "EHAM", "EDDF", p, flight=930)], p.t


def sc_touch_and_go():
    """A touch-and-go: touch-down, a short roll and a takeoff straight out of it."""
    p = Track(0.0, dest(THR25C, RWY_HDG - 180.0, 8.0), ELEV + 2600, 180.0)
    p.to(dest(THR25C, RWY_HDG - 180.0, 3.0), ELEV + 1000, 150.0)
    p.to(THR25C, ELEV + 50, 135.0)
    td = dest(THR25C, RWY_HDG, 0.25)
    p.to(td, ELEV, 130.0)
    roll = dest(td, RWY_HDG, 0.6)
    p.to(roll, ELEV, 110.0)
    lift = dest(roll, RWY_HDG, 0.5)
    p.to(lift, ELEV, 145.0)
    a = dest(lift, RWY_HDG, 3.0)
    p.to(a, ELEV + 2000, 170.0)
    p.to(dest(a, RWY_HDG, 3.0), ELEV + 3500, 190.0)
    return [Ac("AFR", "A319", "F-GRHA", "A3", "LFPG", "EDDF", p, flight=940)], p.t


def sc_helicopter():
    """A helicopter lifts off south of the airport, hovers at 300 ft and flies off."""
    pad = dest(APT, 160.0, 1.5)
    p = Track(0.0, pad, ELEV, 0.0, 90.0)
    p.hold(20)
    p.to(dest(pad, 90.0, 0.005), ELEV + 300, 5.0, nose=90.0)
    p.hold(40)
    q = dest(pad, 90.0, 0.6)
    p.to(q, ELEV + 600, 60.0)
    p.to(dest(q, 90.0, 2.0), ELEV + 1200, 100.0)
    ac = Ac("CHX", "EC35", "D-HCHX", "A7", "null", "null", p, flight=950)
    ac.interval = 3.0
    return [ac], p.t


def sc_holding_overflight():
    """A taxiing aircraft whose reports end (it holds); an overflight that leaves the range."""
    p = Track(0.0, TAXI_N[4], ELEV, 14.0, RWY_HDG - 180.0)
    p.to(TAXI_N[5], ELEV, 14.0).to(TAXI_N[6], ELEV, 14.0).to(TAXI_N[7], ELEV, 6.0).hold(10)
    taxi = Ac("CLH", "CRJ9", "D-ACNA", "A3", "EDDF", "EDDH", p, flight=960)
    start = dest(APT, 0.0, 28.0)
    q = Track(0.0, start, 35000.0, 460.0)
    q.to(dest(start, 10.0, 20.0), 35000.0, 460.0)
    over = Ac("RYR", "B738", "EI-DCL", "A3", "EIDW", "EKCH", q, flight=961)
    return [taxi, over], max(p.t, q.t)


def sc_antimeridian():
    """An eastbound track across the 180th meridian near Fiji."""
    start = (-17.6, 179.86)
    p = Track(0.0, start, 31000.0, 450.0)
    p.to(dest(start, 88.0, 16.0), 31000.0, 450.0)
    return [Ac("FJI", "A332", "DQ-FJT", "A5", "NFFN", "NSTU", p, flight=970)], p.t


def sc_airborne_two_minutes():
    """Two minutes of airborne traffic around Frankfurt, all of it in range and off the ground:
    two overflights, two arrivals descending, a departure climbing. Registrations of the sample
    database, so that the program-level test finds their liveries."""
    idents = [("KLM", "B738", "PH-BXA", "A3", "EHAM", "LIRF"), ("KLM", "B738", "PH-BXB", "A3", "EHAM", "LIRF"),
              ("TRA", "B738", "PH-HSA", "A3", "LEMD", "EDDF"), ("RYR", "B738", "EI-DCL", "A3", "EIDW", "EDDF"),
              ("AUA", "A320", "OE-LBA", "A3", "EDDF", "LOWW")]
    acs = []
    for i, (b, alt, gs) in enumerate([(250.0, 35000.0, 460.0), (20.0, 31000.0, 440.0)]):
        start = dest(APT, b, 20.0)
        p = Track(0.0, start, alt, gs)
        p.to(dest(start, b + 160.0, 16.0), alt, gs)
        acs.append(Ac(*idents[i], path=p, flight=980 + i))
    for i, b in enumerate([60.0, 110.0]):
        start = dest(APT, b, 25.0)
        p = Track(0.0, start, 12000.0, 290.0)
        p.to(dest(APT, b, 14.0), 8000.0, 250.0)
        acs.append(Ac(*idents[2 + i], path=p, flight=982 + i))
    start = dest(THR25C, RWY_HDG, 6.0)
    p = Track(0.0, start, ELEV + 4000, 220.0)
    p.to(dest(start, 270.0, 9.0), 11000.0, 280.0)
    acs.append(Ac(*idents[4], path=p, flight=984))
    return acs, 120.0


SCENARIOS = [
    # file name, builder, QNH
    ("landing", sc_landing, 1013.0),
    ("landing_qnh_high", lambda: sc_landing(1028.0), 1028.0),
    ("landing_qnh_low", lambda: sc_landing(995.0), 995.0),
    ("pushbacks", sc_pushbacks, 1013.0),
    ("taxi_takeoff", sc_taxi_takeoff, 1013.0),
    ("go_around", sc_go_around, 1013.0),
    ("touch_and_go", sc_touch_and_go, 1013.0),
    ("helicopter", sc_helicopter, 1013.0),
    ("holding_overflight", sc_holding_overflight, 1013.0),
    ("antimeridian", sc_antimeridian, 1013.0),
    ("airborne_two_minutes", sc_airborne_two_minutes, 1013.0),
]


def write_scenarios(folder):
    for i, (name, build, qnh) in enumerate(SCENARIOS):
        rng.seed(7000 + i)
        Ac.serial = 5000000 + 1000 * i
        acs, duration = build()
        write_lines(folder / f"{name}.txt", acs, duration, qnh)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--scenarios":
        root = Path(__file__).resolve().parents[2]
        write_scenarios(Path(sys.argv[2]) if len(sys.argv) > 2 else root / "tests" / "data" / "motion")
        return
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "data" / "sample_traffic.txt"
    acs = []
    departing = [s for s in AIRLINES if s[4] == "EDDF"]
    arriving = [s for s in AIRLINES if s[5] == "EDDF"]
    stands = list(STANDS)
    rng.shuffle(stands)
    for i, ident in enumerate(departing):
        acs.append(departure(rng.uniform(-500, 100) + i * 10, stands.pop(), ident))
    arrivals = [arrival(rng.uniform(-700, 0) + i * 40, stands.pop(), ident) for i, ident in enumerate(arriving[:10])]
    # The first five touch down one a minute from the start of the sample, the longest taxi first,
    # so that each reaches its stand well before the sample ends (the stand learning records them
    # where the airport's park file has no option of theirs); the other five are on their approach.
    early = sorted(arrivals[:5], key=lambda a: a.touch_down - a.at_stand)
    for k, ac in enumerate(early):
        ac.path.shift(10 + 60 * k - ac.touch_down)
    acs.extend(arrivals)
    for ident in arriving[10:14]:
        acs.append(ground_move(rng.uniform(0, 300), stands.pop(), rng.choice(TAXI_N), ident))
    for ident in arriving[14:]:
        acs.append(parked(stands.pop(), ident))
    for ident in OVERFLIGHTS:
        acs.append(overflight(rng.uniform(-300, 300), ident))
    # Lines the program leaves alone: a surface vehicle and a reporter without registration.
    veh = Ac("FOLLOWME", "GRND", "null", "C2", "null", "null", Track(0, TAXI_N[2], ELEV, 0).hold(DURATION))
    veh.cs = "FOLLOW1 VEH"
    acs.append(veh)
    glider = Ac("DGLID", "GLID", "D-1234", "B1", "null", "null",
                Track(0, dest(APT, 200, 12), 3500, 55).to(dest(APT, 230, 14), 3900, 55))
    acs.append(glider)

    lines = []
    for ac in acs:
        t = rng.uniform(0, ac.interval)
        while t <= DURATION:
            st = ac.path.state(t)
            if st is not None:
                lines.append((t, line(ac, BASE_TIME + t, st)))
            t += ac.interval * rng.uniform(0.85, 1.15)
    lines.sort(key=lambda x: x[0])
    out.parent.mkdir(parents=True, exist_ok=True)
    with open(out, "w", newline="\n") as f:
        for _, text in lines:
            f.write(text + "\n")
    print(f"{out}: {len(acs)} aircraft, {len(lines)} lines")


if __name__ == "__main__":
    main()
