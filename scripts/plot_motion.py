#!/usr/bin/env python3
"""Draws the demo's motion log as a picture.

Reads the motion log the demo application writes on USER (`motion.csv`: a header line
`t_ms;phase;X1;X2;V1;V2`, then one line every 100 ms with the simulated time, the name of
the demo's phase, both axes' positions and both axes' velocities) and draws two panels,
each phase shaded and named: the positions of X1 and X2 over time above, their
velocities below (a cam shows there as the slave's velocity rising and falling with the
master's travel while the master runs at constant speed). Writes each picture named on
the command line, in the format its extension names (`.svg`, `.png`); without one,
`motion.svg` beside the log. Called by scripts/demo.sh after the run; needs matplotlib
(Debian's python3-matplotlib, installed by scripts/install-deps.sh). A log of an older
demo without the velocity columns is drawn with the positions only.

Usage: plot_motion.py <motion.csv> [<picture.svg|.png> ...]
"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  (the back end is chosen first)


def read_log(path):
    """Returns (times in s, phases, X1, X2, V1, V2) of the log (V1, V2 empty without the
    velocity columns); lines that do not parse are skipped."""
    times, phases, x1, x2, v1, v2 = [], [], [], [], [], []
    with open(path, encoding="utf-8") as log:
        header = log.readline().strip().split(";")
        if header[:4] != ["t_ms", "phase", "X1", "X2"]:
            raise ValueError(f"{path}: not a motion log (header {header!r})")
        velocities = header[4:6] == ["V1", "V2"]
        for line in log:
            fields = line.strip().split(";")
            if len(fields) < (6 if velocities else 4):
                continue
            try:
                t, a, b = float(fields[0]) / 1000.0, float(fields[2]), float(fields[3])
                va, vb = (float(fields[4]), float(fields[5])) if velocities else (0.0, 0.0)
            except ValueError:
                continue
            times.append(t)
            phases.append(fields[1])
            x1.append(a)
            x2.append(b)
            if velocities:
                v1.append(va)
                v2.append(vb)
    return times, phases, x1, x2, v1, v2


def phase_spans(times, phases):
    """Yields (name, start, end) for each run of equal phase names, in order."""
    start = 0
    for i in range(1, len(phases) + 1):
        if i == len(phases) or phases[i] != phases[start]:
            end = times[i] if i < len(phases) else times[-1]
            yield phases[start], times[start], end
            start = i


def shade(ax, times, phases, names):
    shades = ["#eef3fb", "#fbf3e9"]
    for n, (name, start, end) in enumerate(phase_spans(times, phases)):
        ax.axvspan(start, end, color=shades[n % 2], zorder=0)
        if names:
            ax.text((start + end) / 2, 1.0, name, transform=ax.get_xaxis_transform(),
                    ha="center", va="bottom", fontsize=9)


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    source = argv[1]
    targets = argv[2:] or [source.rsplit(".", 1)[0] + ".svg"]
    for target in targets:
        if not target.endswith((".svg", ".png")):
            print(f"{target}: the picture's name ends with .svg or .png", file=sys.stderr)
            return 2
    times, phases, x1, x2, v1, v2 = read_log(source)
    if not times:
        print(f"{source}: no samples", file=sys.stderr)
        return 1
    panels = 2 if v1 else 1
    fig, axes = plt.subplots(panels, 1, figsize=(10, 4 + 3 * (panels - 1)), sharex=True, squeeze=False)
    pos = axes[0][0]
    shade(pos, times, phases, True)
    pos.plot(times, x1, label="X1", linewidth=1.5)
    pos.plot(times, x2, label="X2", linewidth=1.5)
    pos.set_ylabel("position [units]")
    pos.legend(loc="upper left")
    pos.grid(True, linewidth=0.3)
    if panels == 2:
        vel = axes[1][0]
        shade(vel, times, phases, False)
        vel.plot(times, v1, label="X1", linewidth=1.5)
        vel.plot(times, v2, label="X2", linewidth=1.5)
        vel.set_ylabel("velocity [units/s]")
        vel.legend(loc="upper left")
        vel.grid(True, linewidth=0.3)
    axes[-1][0].set_xlabel("simulated time [s]")
    fig.tight_layout()
    for target in targets:
        fig.savefig(target, dpi=100)
        print(f"wrote {target}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
