#!/usr/bin/env python3
"""Prints one table from the JSON output of the benchmark executables.

A figure is a benchmark with a `ratio` counter; `min` and `max`, when present, are its target.
Every other counter is shown beside it. With repetitions only the medians are shown.
"""
import re
import json
import sys

TARGET_COUNTERS = ("ratio", "min", "max")


def rows(paths):
    for path in paths:
        try:
            with open(path) as file:
                report = json.load(file)
        except (OSError, ValueError) as error:
            print(f"skipping {path}: {error}", file=sys.stderr)
            continue
        medians = {b["run_name"] for b in report["benchmarks"] if b.get("aggregate_name") == "median"}
        ordered = sorted(report["benchmarks"],
                         key=lambda b: (b.get("family_index", 0), b.get("per_family_instance_index", 0)))
        for benchmark in ordered:
            if benchmark["run_name"] in medians and benchmark.get("aggregate_name") != "median":
                continue
            if "ratio" not in benchmark:
                continue
            yield benchmark


def number(value):
    if value == 0:
        return "0"
    if abs(value) >= 100:
        return f"{value:.0f}"
    if abs(value) >= 10:
        return f"{value:.1f}"
    if abs(value) >= 0.1:
        return f"{value:.3f}"
    return f"{value:.3g}"


def target(benchmark):
    low, high = benchmark.get("min"), benchmark.get("max")
    if low is not None and high is not None:
        return f"{low:g}..{high:g}", low <= benchmark["ratio"] <= high
    if high is not None:
        return f"<= {high:g}", benchmark["ratio"] <= high
    if low is not None:
        return f">= {low:g}", benchmark["ratio"] >= low
    return "", None


def main(paths):
    table = [("figure", "measured", "ratio", "target", "")]
    for benchmark in rows(paths):
        name = benchmark["run_name"]
        # Drop what Google Benchmark adds to a name: the timing kind and fixed counts.
        name = re.sub(r"/(manual_time|iterations:\d+|repeats:\d+)", "", name)
        shown = [key for key in benchmark if isinstance(benchmark[key], (int, float))
                 and key not in TARGET_COUNTERS and key not in (
                     "family_index", "per_family_instance_index", "repetitions", "repetition_index",
                     "threads", "iterations", "real_time", "cpu_time")]
        measured = ", ".join(f"{key}={number(benchmark[key])}" for key in shown)
        goal, met = target(benchmark)
        verdict = "" if met is None else ("ok" if met else "OVER")
        table.append((name, measured, number(benchmark["ratio"]), goal, verdict))
    widths = [max(len(row[i]) for row in table) for i in range(len(table[0]))]
    for index, row in enumerate(table):
        print("| " + " | ".join(cell.ljust(width) for cell, width in zip(row, widths)) + " |")
        if index == 0:
            print("|" + "|".join("-" * (width + 2) for width in widths) + "|")


if __name__ == "__main__":
    main(sys.argv[1:])
