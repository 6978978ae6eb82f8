#!/usr/bin/env python3
"""biohost today, info over a span of days and info --ics, through the Linux
wrapper, against a model of the module's calendar and curves written here from
its rules (every February 28 days, a leap day after February of a year divisible
by 4 and not by 100, the count to a month's start), the real calendar of Python's
datetime, and the month form's own output. The iCalendar file is read back with
a real parser (python3-icalendar).

usage: day_span_test.py BUILD_DIR"""
import csv
import datetime
import io
import json
import math
import os
import re
import shutil
import sys
import tempfile
import unittest

import icalendar

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from biohost_run import BIOHOST, run_collected  # noqa: E402
BUILD = sys.argv[1]
HOME = tempfile.mkdtemp(prefix="biohost-span-")

CYCLES = (("physical", 23), ("emotional", 28), ("intellectual", 33))
MODULE_MONTH_DAYS = (0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31)
# A printed value has one decimal; the model's sine may differ in the last bits.
TOLERANCE = 0.05 + 1e-6
# Below this (in percent) the sign of a value is a matter of the last bits.
ON_THE_LINE = 1e-9


def module_leap(year):
    return year % 4 == 0 and year % 100 != 0


def module_count(birth, year, month):
    """Days from the birth date to the start of the month, as the module counts."""
    by, bm, bd = birth
    n = MODULE_MONTH_DAYS[bm] - bd + 2
    if year != by:
        n += sum(MODULE_MONTH_DAYS[m] for m in range(bm + 1, 13))
        n += sum(365 + module_leap(y) for y in range(by + 1, year))
        n += sum(MODULE_MONTH_DAYS[m] for m in range(1, month))
    n += module_leap(by) and bm <= 2
    n += module_leap(year) and month >= 4
    return n


def phase(n, length):
    """The remainder with the sign of n, as C's % gives it."""
    return int(math.fmod(n, length))


def percent(n, length, t):
    return math.sin((phase(n, length) + t) * 2 * math.pi / length) * 100


class ModelDay:
    """A day as its month's chart shows it: t = day - 1 in the month's curve,
    continued past the module's month end (February 29)."""

    def __init__(self, birth, date):
        self.date = date
        n = module_count(birth, date.year, date.month)
        self.day_count = n + date.day - 1
        self.gregorian = (date - datetime.date(*birth)).days
        self.values, self.after, self.critical, self.rising = {}, {}, {}, {}
        for name, length in CYCLES:
            now = percent(n, length, date.day - 1)
            after = percent(n, length, date.day)
            self.values[name], self.after[name] = now, after
            self.critical[name] = now == 0 or (now < 0) != (after < 0)
            self.rising[name] = after > now

    def certain(self, name):
        """Whether the model's critical mark cannot hang on the last bits."""
        return self.values[name] == 0 or (abs(self.values[name]) > ON_THE_LINE and
                                          abs(self.after[name]) > ON_THE_LINE)


def next_critical(birth, date, name):
    for i in range(1, 400):
        day = date + datetime.timedelta(days=i)
        if ModelDay(birth, day).critical[name]:
            return day
    return None


def environment(**extra):
    env = dict(os.environ, BIOHOST_BUILD=BUILD, XDG_CONFIG_HOME=HOME, **extra)
    env.pop("BIOHOST_PREFIX", None)
    return env


def biohost(*arguments, **extra):
    run = run_collected([BIOHOST, *arguments], environment(**extra))
    run.out = run.stdout.decode("utf-8")
    run.err = run.stderr.decode("utf-8")
    return run


def dates(first, count):
    return [first + datetime.timedelta(days=i) for i in range(count)]


class Today(unittest.TestCase):
    # Dates whose weekday is known, around month ends, leap days and the birth year.
    CASES = (
        ((1985, 2, 28), datetime.date(2027, 1, 1), "Fri"),
        ((1970, 7, 6), datetime.date(2000, 2, 29), "Tue"),
        ((1970, 7, 6), datetime.date(1970, 7, 6), "Mon"),
        ((1996, 1, 15), datetime.date(1996, 5, 3), "Fri"),
        ((1999, 12, 31), datetime.date(2004, 2, 29), "Sun"),
        ((2000, 2, 29), datetime.date(2000, 12, 31), "Sun"),
        # Critical days: the intellectual curve starts June 2000 on the line
        # and crosses it on the 17th; the next crossing comes after the day.
        ((1970, 7, 6), datetime.date(2000, 6, 1), "Thu"),
        ((1970, 7, 6), datetime.date(2000, 6, 17), "Sat"),
    )

    def test_reading_of_known_days(self):
        for birth, date, weekday in self.CASES:
            with self.subTest(birth=birth, date=date):
                run = biohost("today", "--json", "--birth", "%04d-%02d-%02d" % birth, "--date",
                              date.isoformat())
                self.assertEqual(0, run.returncode, run.err)
                reading = json.loads(run.out)
                model = ModelDay(birth, date)
                self.assertEqual(date.isoformat(), reading["date"])
                self.assertEqual(weekday, reading["weekday"])
                self.assertEqual(model.day_count, reading["dayCount"])
                self.assertEqual(model.gregorian, reading["gregorianDayCount"])
                for name, _ in CYCLES:
                    cycle = reading["cycles"][name]
                    self.assertAlmostEqual(model.values[name], cycle["percent"],
                                           delta=TOLERANCE, msg=name)
                    self.assertEqual("rising" if model.rising[name] else "falling",
                                     cycle["trend"], name)
                    if model.certain(name):
                        self.assertEqual(model.critical[name], cycle["critical"], name)
                    self.assertEqual(next_critical(birth, date, name).isoformat(),
                                     cycle["nextCritical"], name)
                self.assertEqual(any(c["critical"] for c in reading["cycles"].values()),
                                 reading["critical"])
                self.assertEqual(any(model.critical.values()), reading["critical"])

    def test_table_gives_the_same_reading_and_the_calendar_note(self):
        run = biohost("today", "--birth", "1996-01-15", "--date", "1996-05-03")
        self.assertEqual(0, run.returncode, run.err)
        model = ModelDay((1996, 1, 15), datetime.date(1996, 5, 3))
        lines = run.out.splitlines()
        self.assertEqual("1996-05-03 Fri: birth date 1996-01-15, day count %d" % model.day_count,
                         lines[0])
        for line, (name, _) in zip(lines[1:4], CYCLES):
            fields = line.split()
            self.assertEqual(name, fields[0])
            self.assertAlmostEqual(model.values[name], float(fields[1]), delta=TOLERANCE)
            self.assertEqual("rising" if model.rising[name] else "falling", fields[3])
            self.assertIn(next_critical((1996, 1, 15), model.date, name).isoformat(), line)
        notes = [line for line in lines if line.startswith("calendar:")]
        self.assertEqual(1, len(notes), run.out)
        # The module counts 22 days (it ignores the months of the birth year),
        # the real calendar 109.
        self.assertIn("counts 22 days from the birth date to 1996-05-03", notes[0])
        self.assertIn("Gregorian calendar 109 (87 fewer)", notes[0])
        self.assertEqual("", run.err)

    def test_no_note_where_the_counts_agree_and_a_warning_for_a_later_birth(self):
        run = biohost("today", "--birth", "1970-07-06", "--date", "2000-06-13")
        self.assertEqual(0, run.returncode, run.err)
        self.assertNotIn("calendar:", run.out)
        self.assertEqual("", run.err)
        run = biohost("today", "--birth", "2001-01-01", "--date", "2000-12-31")
        self.assertEqual(0, run.returncode, run.err)
        self.assertRegex(run.err, r"^biohost: warning: the birth date 2001-01-01 is after the "
                                  r"day read 2000-12-31[^\n]*\n$")

    def test_default_day_is_today(self):
        before = datetime.date.today()
        run = biohost("today", "--json", "--birth", "1985-02-28")
        after = datetime.date.today()
        self.assertEqual(0, run.returncode, run.err)
        self.assertIn(json.loads(run.out)["date"], {before.isoformat(), after.isoformat()})


class Span(unittest.TestCase):
    BIRTH = "1970-07-06"

    def csv_rows(self, *arguments):
        run = biohost("info", "--csv", "--birth", self.BIRTH, *arguments)
        self.assertEqual(0, run.returncode, run.err)
        lines = run.out.splitlines()
        self.assertEqual("day,date,weekday,physical,emotional,intellectual,critical", lines[0])
        return lines[1:]

    def test_a_span_across_months_is_its_months_rows(self):
        june = self.csv_rows("--month", "2000-06")
        july = self.csv_rows("--month", "2000-07")
        self.assertEqual(june[19:] + july[:5], self.csv_rows("--from", "2000-06-20", "--days",
                                                             "16"))
        # Across a year, and February's 28 days with the real 29th after them.
        december = self.csv_rows("--month", "2003-12")
        january = self.csv_rows("--month", "2004-01")
        self.assertEqual(december[-3:] + january[:2],
                         self.csv_rows("--from", "2003-12-29", "--days", "5"))
        february = self.csv_rows("--month", "2004-02")
        span = self.csv_rows("--from", "2004-02-27", "--days", "3")
        self.assertEqual(february[-2:], span[:2])
        self.assertTrue(span[2].startswith("29,2004-02-29,Sun,"), span[2])

    def test_json_days_against_the_model(self):
        birth = (1985, 2, 28)
        first, count = datetime.date(1985, 1, 20), 120
        run = biohost("info", "--json", "--birth", "1985-02-28", "--from", first.isoformat(),
                      "--days", str(count))
        self.assertEqual(0, run.returncode, run.err)
        # A birth inside the span is not after the last day shown.
        self.assertEqual("", run.err)
        report = json.loads(run.out)
        self.assertEqual((first.isoformat(), (first + datetime.timedelta(count - 1)).isoformat()),
                         (report["from"], report["to"]))
        self.assertEqual(count, len(report["days"]))
        for day, date in zip(report["days"], dates(first, count)):
            model = ModelDay(birth, date)
            self.assertEqual(date.isoformat(), day["date"])
            self.assertEqual(date.day, day["day"])
            self.assertEqual(date.strftime("%a"), day["weekday"])
            self.assertEqual(model.day_count, day["dayCount"], date)
            self.assertEqual(model.gregorian, day["gregorianDayCount"], date)
            for name, _ in CYCLES:
                self.assertAlmostEqual(model.values[name], day[name], delta=TOLERANCE,
                                       msg="%s %s" % (date, name))
                if model.certain(name):
                    self.assertEqual(model.critical[name], name in day["critical"],
                                     "%s %s" % (date, name))
        for name, _ in CYCLES:
            self.assertEqual([d["date"] for d in report["days"] if name in d["critical"]],
                             report["critical"][name])

    def test_default_length_and_mistakes(self):
        self.assertEqual(31, len(self.csv_rows("--from", "2000-06-01")))
        self.assertEqual("31,3000-12-31,Wed", ",".join(
            self.csv_rows("--from", "3000-12-01")[-1].split(",")[:3]))
        self.assertEqual(3660, len(self.csv_rows("--from", "1990-01-01", "--days", "3660")))
        cases = (
            (("--days", "10"), "--from"),
            (("--from", "2000-06-01", "--month", "2000-06"), "--month"),
            (("--from", "2000-06-01", "--days", "0"), "1 to 3660"),
            (("--from", "2000-06-01", "--days", "3661"), "1 to 3660"),
            (("--from", "3000-12-02", "--days", "31"), "3001"),
            (("--from", "2001-02-29"), "28 days"),
        )
        for arguments, mentions in cases:
            with self.subTest(arguments=arguments):
                run = biohost("info", *arguments)
                self.assertEqual(2, run.returncode, run.err)
                self.assertEqual("", run.out)
                self.assertEqual(1, run.err.count("\n"), run.err)
                self.assertIn(mentions, run.err)

    def test_table_note_and_warning(self):
        run = biohost("info", "--birth", "1996-01-15", "--month", "1996-05")
        notes = [line for line in run.out.splitlines() if line.startswith("calendar:")]
        self.assertEqual(1, len(notes), run.out)
        self.assertIn("counts 20 days from the birth date to 1996-05-01", notes[0])
        self.assertIn("Gregorian calendar 107 (87 fewer)", notes[0])
        self.assertEqual("", run.err)
        # The first year after the birth year: the module counts one day more.
        run = biohost("info", "--birth", "1985-02-28", "--from", "1986-02-25", "--days", "10")
        notes = [line for line in run.out.splitlines() if line.startswith("calendar:")]
        self.assertEqual(1, len(notes), run.out)
        model = [ModelDay((1985, 2, 28), d) for d in dates(datetime.date(1986, 2, 25), 10)]
        differences = [m.day_count - m.gregorian for m in model if m.day_count != m.gregorian]
        self.assertIn("on %d of the 10 days" % len(differences), notes[0])
        self.assertIn("by %+d to %+d days" % (min(differences), max(differences)), notes[0])
        for arguments in (("--month", "2000-06"), ("--from", "2000-06-01", "--days", "60")):
            run = biohost("info", "--birth", self.BIRTH, *arguments)
            self.assertNotIn("calendar:", run.out, arguments)
        for arguments, last in ((("--month", "1990-01"), "the month shown 1990-01"),
                                (("--from", "1990-01-01", "--days", "3"),
                                 "the last day shown 1990-01-03")):
            for form in ((), ("--json",), ("--csv",)):
                run = biohost("info", "--birth", "2000-05-10", *arguments, *form)
                self.assertEqual(0, run.returncode, run.err)
                self.assertRegex(run.err, r"^biohost: warning: the birth date 2000-05-10 is after "
                                          + re.escape(last) + r"[^\n]*\n$")

    def plot_rows(self, columns, *arguments):
        run = biohost("info", "--plot", "--birth", self.BIRTH, *arguments, COLUMNS=str(columns))
        self.assertEqual(0, run.returncode, run.err)
        return run.out.splitlines()

    def test_plot_of_a_span_is_its_months_plots(self):
        # 68 columns give every month and the span two columns a day.
        columns, per_day = 68, 2
        june = self.plot_rows(columns, "--month", "2000-06")
        july = self.plot_rows(columns, "--month", "2000-07")
        span = self.plot_rows(columns, "--from", "2000-06-16", "--days", "30")
        self.assertEqual("birth date 1970-07-06, days 2000-06-16 to 2000-07-15", span[0])
        self.assertEqual(june[-2:], span[-2:])  # the legend
        # The curve rows and the critical marks (the day numbers differ).
        for row in range(1, 19):
            self.assertEqual(june[row][:6], span[row][:6])
            expected = june[row][6 + 15 * per_day:6 + 30 * per_day] + july[row][6:6 + 15 * per_day]
            self.assertEqual(expected, span[row][6:], "row %d" % row)
        # A whole month as a span is that month's plot.
        whole = self.plot_rows(80, "--from", "2000-06-01", "--days", "30")
        self.assertEqual(self.plot_rows(80, "--month", "2000-06")[1:], whole[1:])

    def test_plot_of_a_long_span_in_bands_of_the_width(self):
        rows = self.plot_rows(80, "--from", "2000-01-01", "--days", "366")
        bands = [i for i, line in enumerate(rows) if line.startswith("+100 |")]
        # 74 days a band after the axis: four full bands and one of 70 days.
        self.assertEqual(5, len(bands), "\n".join(rows))
        for start in bands[:-1]:
            self.assertEqual(80, len(rows[start]))
        self.assertEqual(6 + 70, len(rows[bands[-1]]))
        self.assertTrue(all(len(line) <= 80 for line in rows), "\n".join(rows))


def read_bytes(path):
    with open(path, "rb") as file:
        return file.read()


def event_uids(path):
    return {str(e["UID"]) for e in icalendar.Calendar.from_ical(read_bytes(path)).walk("VEVENT")}


class Calendar(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="biohost-ics-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def write(self, name, *arguments):
        path = os.path.join(self.dir, name)
        run = biohost("info", "--birth", "1985-02-28", *arguments, "--ics", path)
        return run, path

    def check_file(self, path, report):
        data = read_bytes(path)
        data.decode("utf-8")  # UTF-8 throughout
        self.assertFalse(data.startswith(b"\xef\xbb\xbf"), "no byte order mark")
        self.assertTrue(data.endswith(b"\r\n"))
        self.assertNotIn(b"\n", data.replace(b"\r\n", b""), "a line end other than CR LF")
        lines = data.split(b"\r\n")[:-1]
        for line in lines:
            self.assertLessEqual(len(line), 75, line)
        # The descriptions are long enough that folding is needed, and a
        # continuation line starts with one space.
        self.assertTrue(any(line.startswith(b" ") for line in lines))
        calendar = icalendar.Calendar.from_ical(data)
        self.assertEqual("2.0", str(calendar["VERSION"]))
        self.assertTrue(str(calendar["PRODID"]))
        events = calendar.walk("VEVENT")
        expected = [d for d in report["days"] if d["critical"]]
        self.assertEqual([d["date"] for d in expected],
                         [e.decoded("DTSTART").isoformat() for e in events])
        uids = set()
        for event, day in zip(events, expected):
            start = event.decoded("DTSTART")
            self.assertIs(datetime.date, type(start))  # an all-day event
            self.assertEqual(start + datetime.timedelta(days=1), event.decoded("DTEND"))
            self.assertEqual("Critical day: " + ", ".join(day["critical"]),
                             str(event["SUMMARY"]))
            for name, _ in CYCLES:
                self.assertIn("%s %.1f %%" % (name, day[name]), str(event["DESCRIPTION"]))
            stamp = event.decoded("DTSTAMP")
            self.assertEqual(datetime.timedelta(0), stamp.utcoffset())
            self.assertLess(abs(datetime.datetime.now(datetime.timezone.utc) - stamp),
                            datetime.timedelta(minutes=10))
            uids.add(str(event["UID"]))
        self.assertEqual(len(expected), len(uids), "UIDs unique")
        return data, uids

    def test_span_file_against_the_json_report(self):
        span = ("--from", "2026-11-20", "--days", "90")
        report = json.loads(biohost("info", "--json", "--birth", "1985-02-28", *span).out)
        run, path = self.write("year.ics", *span)
        self.assertEqual(0, run.returncode, run.err)
        count = sum(1 for d in report["days"] if d["critical"])
        self.assertGreater(count, 10)
        self.assertEqual("wrote %s (%d events)\n" % (path, count), run.out)
        _, uids = self.check_file(path, report)
        # The same days again give the same UIDs; another birth date other ones.
        run, again = self.write("again.ics", *span)
        self.assertEqual(uids, event_uids(again))
        other = os.path.join(self.dir, "other.ics")
        biohost("info", "--birth", "1985-03-01", *span, "--ics", other)
        self.assertFalse(uids & event_uids(other))
        self.assertEqual(sorted(["year.ics", "again.ics", "other.ics"]), sorted(os.listdir(self.dir)))

    def test_names_outside_ascii_under_two_code_pages(self):
        folder = os.path.join(self.dir, "달력 😀")
        os.mkdir(folder)
        for locale in ("ko_KR.UTF-8", "C.UTF-8"):
            with self.subTest(locale=locale):
                path = os.path.join(folder, "임계일 %s.ics" % locale)
                run = biohost("info", "--birth", "1985-02-28", "--month", "2027-01", "--ics", path,
                              BIO_WINE_LOCALE=locale)
                self.assertEqual(0, run.returncode, run.err)
                self.assertRegex(run.out, r"^wrote %s \(\d+ events\)\n$" % re.escape(path))
                self.assertTrue(read_bytes(path).startswith(b"BEGIN:VCALENDAR\r\n"))
        self.assertEqual(2, len(os.listdir(folder)))

    def test_month_file_and_failures(self):
        report_run = biohost("info", "--from", "2010-12-01", "--days", "31", "--json",
                             "--birth", "1985-02-28")
        run, path = self.write("month.ics", "--month", "2010-12")
        self.assertEqual(0, run.returncode, run.err)
        self.check_file(path, json.loads(report_run.out))
        # A file in the way is replaced whole; a folder that is missing or a
        # folder named as the file leave nothing behind.
        with open(path, "wb") as file:
            file.write(b"old")
        run, _ = self.write("month.ics", "--month", "2011-01")
        self.assertEqual(0, run.returncode, run.err)
        self.assertTrue(read_bytes(path).startswith(b"BEGIN:VCALENDAR\r\n"))
        os.mkdir(os.path.join(self.dir, "folder.ics"))
        for name, mentions in (("missing/x.ics", "cannot be written"), ("folder.ics", "folder")):
            with self.subTest(name=name):
                run, _ = self.write(name, "--month", "2011-01")
                self.assertEqual(1, run.returncode)
                self.assertEqual("", run.out)
                self.assertEqual(1, run.err.count("\n"), run.err)
                self.assertIn(mentions, run.err)
        self.assertEqual(sorted(["month.ics", "folder.ics"]), sorted(os.listdir(self.dir)))
        self.assertEqual([], os.listdir(os.path.join(self.dir, "folder.ics")))


if __name__ == "__main__":
    try:
        unittest.main(argv=sys.argv[:1], verbosity=2)
    finally:
        shutil.rmtree(HOME, ignore_errors=True)
