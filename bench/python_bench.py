#!/usr/bin/env python3
"""Figures of the Python module (a benchmark, not a test: it prints, it does not judge).

1. Call overhead: CALLS calls minimising the README's 4-input example from
   Python, beside the same calls through the C++ library (brevot_call_bench).
2. Threads: the shared benchmark's functions minimised by one Python thread,
   then by two, wall clock.

Each figure is the smallest of --repeat runs, the two sides interleaved.

    bench/python_bench.py [--build build] [--calls 10000] [--algorithm best]
                          [--threads-algorithm all] [--problems DIR] [--repeat 5]
"""

import argparse
import concurrent.futures
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"), help="the CMake build folder")
    parser.add_argument("--calls", type=int, default=10000)
    parser.add_argument("--algorithm", default="best", help="algorithm of the call-overhead figure")
    parser.add_argument("--threads-algorithm", default="all", help="algorithm of the threads figure")
    parser.add_argument("--problems", default=os.path.join(HERE, "..", "..", "shared", "bench", "problems"))
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()

    sys.path.insert(0, os.path.join(args.build, "python"))
    import brevot

    # 1. Call overhead.
    call_bench = os.path.join(args.build, "bench", "brevot_call_bench")
    on, dc = ["0X0X", "110X", "0111"], ["1111", "0011"]
    cpp, python, cpp_cpu, python_cpu = [], [], [], []
    for _ in range(args.repeat):
        run = subprocess.run([call_bench, str(args.calls), args.algorithm], capture_output=True, text=True, check=True)
        cpp.append(float(run.stdout.split()[0]))
        cpp_cpu.append(float(run.stdout.split()[1]))
        start, cpu = time.perf_counter(), time.process_time()
        for _ in range(args.calls):
            brevot.minimise(on, dc, algorithm=args.algorithm)
        python.append(time.perf_counter() - start)
        python_cpu.append(time.process_time() - cpu)
    print(f"{args.calls} calls minimising a 4-input function, algorithm {args.algorithm} (smallest of {args.repeat}):")
    print("               wall s   us per call   CPU s   us per call")
    for side, wall, cpu in (("C++ library", cpp, cpp_cpu), ("Python", python, python_cpu)):
        print(f"  {side:12} {min(wall):7.3f}  {min(wall) / args.calls * 1e6:9.1f}   {min(cpu):7.3f}  {min(cpu) / args.calls * 1e6:9.1f}")
    print(f"  Python / C++ {min(python) / min(cpp):7.2f}  {'':9}   {min(python_cpu) / min(cpp_cpu):7.2f}")

    # 2. Threads.
    paths = sorted(os.path.join(args.problems, f) for f in os.listdir(args.problems) if f.endswith(".dat"))
    functions = [brevot.read_problem(p) for p in paths]
    algorithm = args.threads_algorithm

    spans = []  # (start, end) of every call, for the time both threads spent inside the library

    def cover(function):
        start = time.perf_counter()
        cubes = function.minimise(algorithm=algorithm).cubes
        spans.append((start, time.perf_counter()))
        return cubes

    def together_seconds():
        # Time covered by two calls at once: a call holding the GIL would never overlap another.
        events = sorted([(a, 1) for a, _ in spans] + [(b, -1) for _, b in spans])
        inside, last, total = 0, 0.0, 0.0
        for t, step in events:
            if inside >= 2:
                total += t - last
            inside, last = inside + step, t
        return total

    one, two, one_cpu, two_cpu, overlap = [], [], [], [], []
    for _ in range(args.repeat):
        start, cpu = time.perf_counter(), time.process_time()
        alone = [cover(f) for f in functions]
        one.append(time.perf_counter() - start)
        one_cpu.append(time.process_time() - cpu)
        spans.clear()
        start, cpu = time.perf_counter(), time.process_time()
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            # Largest first, so that neither thread is left with a long one at the end.
            order = sorted(range(len(functions)), key=lambda k: -len(functions[k].on) - len(functions[k].dc))
            together = dict(zip(order, pool.map(lambda k: cover(functions[k]), order)))
        two.append(time.perf_counter() - start)
        two_cpu.append(time.process_time() - cpu)
        overlap.append(together_seconds() / two[-1])
        if [together[k] for k in range(len(functions))] != alone:
            print("two threads gave other covers than one", file=sys.stderr)
            return 1
    print(f"{len(functions)} functions of {args.problems}, algorithm {algorithm}, wall clock (smallest of {args.repeat}):")
    print(f"  one thread   {min(one):8.3f} s   (CPU {min(one_cpu):.3f} s)")
    print(f"  two threads  {min(two):8.3f} s   (CPU {min(two_cpu):.3f} s)")
    print(f"  two / one    {min(two) / min(one):8.2f}   (same covers)")
    print(f"  both threads inside the library at once {max(overlap):.0%} of the two threads' time")
    # Other work on the machine bounds what two threads can gain.
    print(f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    return 0


if __name__ == "__main__":
    sys.exit(main())
