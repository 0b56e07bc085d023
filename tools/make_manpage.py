#!/usr/bin/env python3
"""Writes the manual page wildkin.6 (and wildkin.6.gz, as Debian keeps manual pages) from the
program's own --help, so the options, their examples and the exit codes cannot drift from what
the program accepts. The name, the description, FILES, ENVIRONMENT and EXAMPLES are written
here; every option an example uses must be one --help lists.

The build runs it (the wildkin-manual target):
    python3 tools/make_manpage.py build/wildkin build/wildkin.6
Standard library only.
"""
import datetime
import gzip
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHANGELOG = os.path.join(ROOT, "packaging", "changelog")

NAME = "a wild-animal family game in an open 3D world"
DESCRIPTION = """\
Wildkin is a single-player wild-animal family game: you are a young predator that walks, runs,
swims and fights in an open world, follows a chain of quests, hunts, eats and drinks, and raises
a clan, a pet and a kid.

{summary} Started without options it opens a window at the main menu; --headless runs the
same game without a window, for scripted runs, checks and the bot.

Controls in the levels: WASD or the arrows move, Shift or R sprints, M or Tab opens the map,
Space jumps, J or the left mouse button claws, K or the right button casts, 1-3 choose the skill,
hold V (or Left Alt) for the senses view, Escape pauses. F11 or Alt+Enter toggles full screen."""

# (path, what it is). $DATA is the data folder.
FILES = [
    ("/usr/share/wildkin/content",
     "The game's content: scenes, prefabs, textures, sounds, texts and input bindings. The program "
     "looks for it at ../share/wildkin/content beside itself; --content or WILDKIN_CONTENT "
     "names another folder."),
    ("$DATA", "The data folder: $XDG_DATA_HOME/wildkin, or ~/.local/share/wildkin when "
     "XDG_DATA_HOME is not set; --data-dir names another. Apart from the files named with "
     "--screenshot, --trace-out and --dump-store, the game writes nowhere else."),
    ("$DATA/progress.db", "The saved progress and the coin balance (SQLite)."),
    ("$DATA/settings.json", "Volumes, full screen, look, key bindings, text size and language."),
    ("$DATA/wildkin.log", "The log of the last runs."),
    ("$DATA/analytics.jsonl", "Analytics events, one JSON object a line; they stay on this computer."),
    ("$DATA/promo", "Promotion pictures downloaded with the ad document (see --ads-base)."),
]

ENVIRONMENT = [
    ("XDG_DATA_HOME", "Where the data folder is made (an absolute path; a relative one is ignored)."),
    ("HOME", "The data folder is ~/.local/share/wildkin when XDG_DATA_HOME is not set."),
    ("WILDKIN_CONTENT", "The content folder, when --content is not given."),
    ("SDL_VIDEODRIVER", "The SDL video driver to use (for instance x11 or wayland)."),
]

# Each works on an installed game; the fixture scenes of the source tree are not installed.
EXAMPLES = [
    ("Play in a window from the main menu:", "wildkin"),
    ("Play full screen:", "wildkin --fullscreen"),
    ("Check that the installed content loads:", "wildkin --check-content"),
    ("Run 30 frames without a window, with a fresh data folder:",
     "wildkin --headless --frames 30 --data-dir /tmp/wildkin-try"),
    ("Let the bot play the quest chain headless, one log line a decision:",
     "wildkin --headless --autoplay --seed 3 --fps 30 --log-level debug"),
    ("Save a picture of the main menu after one second:", "wildkin --frames 60 --screenshot menu.png"),
]


def roff(text):
    """Escapes plain text for roff: backslashes, hyphens and lines that start with a control
    character."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\n".join("\\&" + line if line[:1] in (".", "'") else line for line in text.split("\n"))


def bold_options(text):
    return re.sub(r"(\\-\\-[a-z]+(?:\\-[a-z]+)*)", r"\\fB\1\\fR", text)


def parse_help(help_text):
    """Splits --help into the usage line, the summary, the options (name, arguments,
    description lines, example lines), the input-script paragraph and the exit codes."""
    lines = help_text.rstrip("\n").split("\n")
    usage = lines[0]
    if not usage.startswith("usage: wildkin"):
        sys.exit("make_manpage: --help does not start with the usage line")
    i = 1
    while i < len(lines) and not lines[i].strip():
        i += 1
    summary = []
    while i < len(lines) and lines[i].strip():
        summary.append(lines[i].strip())
        i += 1
    while i < len(lines) and not lines[i].strip():
        i += 1
    # An option's line: the option and its arguments, then its description from column 22;
    # further description lines start at column 22 too, examples at column 24.
    options = []
    rest = []
    for line in lines[i:]:
        if rest or (options and not line.strip()):
            rest.append(line)
        elif line.startswith("  --"):
            if len(line) > 22 and line[21] != " ":
                sys.exit(f"make_manpage: the option's description must start at column 22: {line!r}")
            name, _, args = line[:22].strip().partition(" ")
            options.append({"name": name, "args": args.strip(), "body": []})
            if line[22:].strip():
                options[-1]["body"].append(("text", line[22:].strip()))
        elif options and line.startswith(" " * 24) and line.strip().startswith("wildkin"):
            options[-1]["body"].append(("example", line.strip()))
        elif options and line.startswith(" " * 22):
            options[-1]["body"].append(("text", line.strip()))
        else:
            sys.exit(f"make_manpage: cannot read this line of --help: {line!r}")
    text = "\n".join(rest).strip("\n")
    if "Exit status:" not in text:
        sys.exit("make_manpage: --help has no \"Exit status:\" part")
    script, exits = text.split("Exit status:", 1)
    codes = []
    for line in exits.strip("\n").split("\n"):
        m = re.match(r"^  (\d+)  (.*)$", line)
        if m:
            codes.append([m.group(1), m.group(2).strip()])
        elif codes and line.strip():
            codes[-1][1] += " " + line.strip()
    if not options or not codes:
        sys.exit("make_manpage: found no options or no exit codes in --help")
    return usage, " ".join(summary), options, script.strip("\n"), codes


def latest_release():
    """Version and date of the newest entry of packaging/changelog (Debian's format)."""
    with open(CHANGELOG, encoding="utf-8") as f:
        text = f.read()
    version = re.match(r"^wildkin \(([^)]+)\)", text).group(1)
    stamp = re.search(r"^ -- .*>  (.*)$", text, re.M).group(1)
    date = datetime.datetime.strptime(stamp, "%a, %d %b %Y %H:%M:%S %z").strftime("%Y-%m-%d")
    return version, date


def manpage(help_text):
    usage, summary, options, script, codes = parse_help(help_text)
    known = {o["name"] for o in options} | {"--help", "--version"}
    for _, example in EXAMPLES:
        for opt in re.findall(r"--[a-z][a-z-]*", example):
            if opt not in known:
                sys.exit(f"make_manpage: the example \"{example}\" uses {opt}, which --help does not list")
    version, date = latest_release()
    out = [
        f'.TH WILDKIN 6 "{date}" "wildkin {version}" "Games"',
        ".SH NAME",
        "wildkin \\- " + roff(NAME),
        ".SH SYNOPSIS",
        ".B wildkin",
        bold_options(roff(usage[len("usage: wildkin "):])),
        ".SH DESCRIPTION",
    ]
    for para in DESCRIPTION.format(summary=summary).split("\n\n"):
        out += [".PP", bold_options(roff(para))]
    out.append(".SH OPTIONS")
    for o in options:
        head = "\\fB" + roff(o["name"]) + "\\fR"
        if o["args"]:
            head += " \\fI" + roff(o["args"]) + "\\fR"
        out += [".TP", head]
        for n, (kind, line) in enumerate(o["body"]):
            if kind == "text":
                # A description line after an example starts a new paragraph.
                if n and o["body"][n - 1][0] == "example":
                    out.append(".IP")
                out.append(bold_options(roff(line)))
            else:
                out += [".RS", ".nf", roff(line), ".fi", ".RE"]
    out += [".SH INPUT SCRIPTS"]
    first, _, lines = script.partition("\n")
    while not first.rstrip().endswith(":") and lines:
        more, _, lines = lines.partition("\n")
        first += " " + more.strip()
    out += [".PP", roff(first.strip()), ".PP", ".nf", roff("\n".join(l.rstrip() for l in lines.split("\n"))), ".fi"]
    out.append(".SH EXIT STATUS")
    for code, text in codes:
        out += [".TP", "\\fB" + code + "\\fR", bold_options(roff(text))]
    out.append(".SH ENVIRONMENT")
    for name, text in ENVIRONMENT:
        out += [".TP", ".B " + name, roff(text)]
    out.append(".SH FILES")
    for path, text in FILES:
        out += [".TP", "\\fI" + roff(path) + "\\fR", bold_options(roff(text))]
    out.append(".SH EXAMPLES")
    for text, example in EXAMPLES:
        out += [".PP", roff(text), ".RS", ".nf", roff(example), ".fi", ".RE"]
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_manpage.py PROGRAM OUT.6")
    program, target = sys.argv[1], sys.argv[2]
    help_text = subprocess.run([program, "--help"], check=True, capture_output=True, text=True).stdout
    page = manpage(help_text).encode("utf-8")
    with open(target, "wb") as f:
        f.write(page)
    # gzip -9n: best compression, no name or time in the header, so the bytes are the same on
    # every build.
    with open(target + ".gz", "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw, mtime=0) as z:
            z.write(page)
    return 0


if __name__ == "__main__":
    sys.exit(main())
