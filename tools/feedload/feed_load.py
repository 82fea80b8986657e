#!/usr/bin/env python3
"""Sends a busy feed of airborne traffic to the program on this machine, for trying the traffic
intake at high rates: AIRCRAFT aircraft circling inside a circle of RADIUS nautical miles around a
centre (Frankfurt by default), each sending one RealTraffic traffic line every EVERY seconds. Each
aircraft flies its own circle at a steady speed, altitude and turn rate (light aircraft a circle of
2 to 5 nm radius, airliners one of 5 to 12 nm), so that its positions, tracks and time stamps (field
14, taken from the clock, as RealTraffic sends them) agree from one line to the next.

It sends to 127.0.0.1 only (the traffic port, 49005 by default), stops by itself after SECONDS or
once it has sent the count that makes (aircraft x seconds / every), and prints what it sent.
The rate is bounded (at most 5,000 lines a second, at most 15 minutes); the aircraft numbers
(7000000 and up) lie apart from RealTraffic's and the sample's. Their registrations are unknown to
the model database, so the program takes them for private aircraft: only the light ones (one in
eight, Cessna 172s low and slow) find a livery and enter the simulator, the others are buffered
and dropped when their first report comes due. With --types C172 every aircraft is a light one
and all of them enter the simulator (the embedded simulator holds at most 1,000 AI objects).
With --registrations FILE (lines "registration;airline;type;operator;flags", as the demo's
data/server-sources/registrations.txt) the aircraft take those registrations in turn, with their
types and a callsign of their operating airline: airliners the model database knows, which find
their airline's livery (many aircraft share one registration then).

Usage: feed_load.py [--aircraft 1000] [--every 2] [--seconds 180] [--radius 38] [--types A320,C172]
                    [--registrations FILE] [--centre 50.0379,8.5622] [--port 49005]
"""
import argparse
import math
import random
import socket
import sys
import time

R_NM = 3437.746770784939  # earth radius in nautical miles
MAX_RATE = 5000  # lines a second
MAX_SECONDS = 900
TYPES = ["A320", "A321", "A20N", "A359", "C172", "A333", "B763", "B738"]
AIRLINES = ["DLH", "IBE", "EZY", "SAS", "EWG", "THY", "TAP", "SIA", "DAL", "UAL", "VLG"]


def destination(lat, lon, bearing_deg, distance_nm):
    """The point at that bearing and great-circle distance."""
    p1, l1, b, d = math.radians(lat), math.radians(lon), math.radians(bearing_deg), distance_nm / R_NM
    p2 = math.asin(math.sin(p1) * math.cos(d) + math.cos(p1) * math.sin(d) * math.cos(b))
    l2 = l1 + math.atan2(math.sin(b) * math.sin(d) * math.cos(p1), math.cos(d) - math.sin(p1) * math.sin(p2))
    return math.degrees(p2), math.degrees(l2)


def read_registrations(path):
    """(registration, airline, type) of each line "registration;airline;type;operator;flags";
    the operator, when given, is the airline."""
    fleet = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            cells = [c.strip() for c in line.split(";")]
            if line.startswith("#") or len(cells) < 3 or not all(cells[:3]):
                continue
            airline = cells[3] if len(cells) > 3 and cells[3] else cells[1]
            fleet.append((cells[0], airline, cells[2]))
    return fleet


class Aircraft:
    def __init__(self, n, centre, radius, rng, types, registrations):
        self.hexid = 7000000 + n
        if registrations:
            self.registration, airline, self.type = registrations[n % len(registrations)]
        else:
            airline, self.type, self.registration = AIRLINES[n % len(AIRLINES)], types[n % len(types)], f"D-L{n:05d}"
        self.callsign = f"{airline[:3]}{n % 10000:04d}"
        light = self.type == "C172"
        self.speed = rng.uniform(90, 120) if light else rng.uniform(140, 320)  # knots
        self.altitude = rng.choice(range(2000, 5000, 500) if light else range(3000, 36000, 1000))
        # Its own circle: a centre, a radius, the bearing of the aircraft from that centre and the
        # sense of the turn (+1 clockwise).
        self.circle = min(rng.uniform(2, 5) if light else rng.uniform(5, 12), radius / 2)
        self.middle = destination(centre[0], centre[1], rng.uniform(0, 360),
                                  (radius - self.circle) * math.sqrt(rng.random()))
        self.angle = rng.uniform(0, 360)
        self.sense = rng.choice((1, -1))
        self.last = None  # time of the last move
        self.place()

    def place(self):
        self.lat, self.lon = destination(self.middle[0], self.middle[1], self.angle, self.circle)
        self.track = (self.angle + 90 * self.sense) % 360

    def move(self, now):
        if self.last is not None:  # the arc flown at its speed since the last move
            arc_nm = self.speed * (now - self.last) / 3600
            self.angle = (self.angle + self.sense * math.degrees(arc_nm / self.circle)) % 360
            self.place()
        self.last = now

    def line(self, now):
        t = f"{self.track:.1f}"
        return (f"RTTFC,{self.hexid},{self.lat:.5f},{self.lon:.5f},{self.altitude},0,1,{t},{self.speed:.1f},"
                f"{self.callsign},{self.type},{self.registration},EDDM,EDDF,{now:.2f},X,{self.hexid:06x},adsb_icao,"
                f"{self.altitude + 150},{self.altitude},-1,0,0,0.0,{t},{t},250,10,A3,0,1013.2,-1,-1")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--aircraft", type=int, default=1000)
    ap.add_argument("--every", type=float, default=2.0, help="seconds between two lines of one aircraft")
    ap.add_argument("--seconds", type=float, default=180.0)
    ap.add_argument("--radius", type=float, default=38.0, help="nautical miles")
    ap.add_argument("--centre", default="50.0379,8.5622", help="latitude,longitude")
    ap.add_argument("--port", type=int, default=49005)
    ap.add_argument("--types", default=",".join(TYPES), help="aircraft types, taken in turn (comma list)")
    ap.add_argument("--registrations", help="registrations with their airline and type, taken in turn (file)")
    a = ap.parse_args()
    rate = a.aircraft / a.every if a.every > 0 else math.inf
    if a.aircraft < 1 or rate > MAX_RATE:
        sys.exit(f"feed_load: at most {MAX_RATE} lines a second (aircraft / every)")
    if not 0 < a.seconds <= MAX_SECONDS:
        sys.exit(f"feed_load: 0 < seconds <= {MAX_SECONDS}")
    if not 0 < a.port < 65536:
        sys.exit("feed_load: a port of 1..65535")
    centre = tuple(float(v) for v in a.centre.split(","))
    types = [t for t in a.types.split(",") if t]
    if not types or any(not (t.isascii() and t.isalnum() and len(t) <= 4) for t in types):
        sys.exit("feed_load: types are type codes of up to 4 letters and digits, e.g. A320,C172")
    registrations = read_registrations(a.registrations) if a.registrations else []
    if a.registrations and not registrations:
        sys.exit(f"feed_load: no registration;airline;type line in {a.registrations}")
    if not a.radius > 4:
        sys.exit("feed_load: a radius of more than 4 nm")
    rng = random.Random(1)
    fleet = [Aircraft(n, centre, a.radius, rng, types, registrations) for n in range(a.aircraft)]
    total = int(rate * a.seconds)
    target = ("127.0.0.1", a.port)
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)

    start = time.monotonic()
    sent = 0
    # Aircraft n sends at start + (n / aircraft + k) x every, k = 0, 1, ...
    while sent < total:
        elapsed = time.monotonic() - start
        if elapsed >= a.seconds:
            break
        due = min(total, int(elapsed / a.every * a.aircraft) + 1)
        now = time.time()
        while sent < due:
            ac = fleet[sent % a.aircraft]
            ac.move(now)
            sock.sendto(ac.line(now).encode(), target)
            sent += 1
        time.sleep(0.01)
    sock.close()
    took = time.monotonic() - start
    print(f"feed_load: {sent} lines to 127.0.0.1:{a.port} in {took:.1f} s ({sent / took:.0f} a second)")


if __name__ == "__main__":
    main()
