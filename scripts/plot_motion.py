#!/usr/bin/env python3
"""Draws the demo's motion log as a picture.

Reads the motion log the demo application writes on USER (`motion.csv`: a header line
`t_ms;phase;X1;X2`, then one line every 100 ms with the simulated time, the name of the
demo's phase and both axes' positions) and writes `motion.svg` beside it: X1 and X2 over
time, each phase shaded and named. Called by scripts/demo.sh after the run; needs
matplotlib (Debian's python3-matplotlib, installed by scripts/install-deps.sh).

Usage: plot_motion.py <motion.csv> [<motion.svg>]
"""
import sys

import matplotlib

matplotlib.use("svg")
import matplotlib.pyplot as plt  # noqa: E402  (the back end is chosen first)


def read_log(path):
    """Returns (times in s, phases, X1, X2) of the log; lines that do not parse are skipped."""
    times, phases, x1, x2 = [], [], [], []
    with open(path, encoding="utf-8") as log:
        header = log.readline().strip().split(";")
        if header[:4] != ["t_ms", "phase", "X1", "X2"]:
            raise ValueError(f"{path}: not a motion log (header {header!r})")
        for line in log:
            fields = line.strip().split(";")
            if len(fields) < 4:
                continue
            try:
                t, a, b = float(fields[0]) / 1000.0, float(fields[2]), float(fields[3])
            except ValueError:
                continue
            times.append(t)
            phases.append(fields[1])
            x1.append(a)
            x2.append(b)
    return times, phases, x1, x2


def phase_spans(times, phases):
    """Yields (name, start, end) for each run of equal phase names, in order."""
    start = 0
    for i in range(1, len(phases) + 1):
        if i == len(phases) or phases[i] != phases[start]:
            end = times[i] if i < len(phases) else times[-1]
            yield phases[start], times[start], end
            start = i


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    source = argv[1]
    target = argv[2] if len(argv) == 3 else source.rsplit(".", 1)[0] + ".svg"
    times, phases, x1, x2 = read_log(source)
    if not times:
        print(f"{source}: no samples", file=sys.stderr)
        return 1
    fig, ax = plt.subplots(figsize=(10, 5))
    shades = ["#eef3fb", "#fbf3e9"]
    for n, (name, start, end) in enumerate(phase_spans(times, phases)):
        ax.axvspan(start, end, color=shades[n % 2], zorder=0)
        ax.text((start + end) / 2, 1.0, name, transform=ax.get_xaxis_transform(),
                ha="center", va="bottom", fontsize=9)
    ax.plot(times, x1, label="X1", linewidth=1.5)
    ax.plot(times, x2, label="X2", linewidth=1.5)
    ax.set_xlabel("simulated time [s]")
    ax.set_ylabel("position [units]")
    ax.legend(loc="upper left")
    ax.grid(True, linewidth=0.3)
    fig.tight_layout()
    fig.savefig(target)
    print(f"wrote {target}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
