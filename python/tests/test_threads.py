"""Several Python threads minimising at once give the covers of one thread
working alone."""

import concurrent.futures
import random
import unittest

import brevot
import support


class Threads(unittest.TestCase):
    def test_threads_give_the_covers_of_one(self):
        # The shared benchmark's smaller functions and seeded random ones.
        functions = [brevot.read_problem(p) for p in support.shared_problems()]
        functions = [f for f in functions if len(f.on) + len(f.dc) <= 4000][:12]
        rng = random.Random(7)
        for k in range(12):
            on, dc = support.random_function(rng, 10 + k % 4, 40, 8, free=0.4)
            functions.append(brevot.Function(10 + k % 4, on, dc))
        jobs = [(f, a) for f in functions for a in ("C", "all", "best")]

        def run(job):
            function, algorithm = job
            r = function.minimise(algorithm=algorithm)
            return r.cubes, r.algorithm, r.lower_bound, [(x.algorithm, x.cubes, x.literals) for x in r.runs]

        alone = [run(job) for job in jobs]
        for threads in (2, 4):
            with self.subTest(threads=threads):
                with concurrent.futures.ThreadPoolExecutor(threads) as pool:
                    # Each thread takes jobs in a different order.
                    order = list(range(len(jobs)))
                    random.Random(threads).shuffle(order)
                    got = dict(zip(order, pool.map(lambda k: run(jobs[k]), order)))
                self.assertEqual([got[k] for k in range(len(jobs))], alone)


if __name__ == "__main__":
    unittest.main()
