#!/usr/bin/env python3
"""Prints the random polynomial table of solverTest.cpp: polynomials of degree 2 to 4 built from
well-separated real roots (so single precision can resolve them), with the real roots numpy finds.
Run it again and paste the output to change the table."""
import numpy as np

rng = np.random.default_rng(20261214)
print("// degree, coefficients (highest first, zero-padded to 5), count, roots ascending")
for degree in (2, 3, 4):
    made = 0
    while made < 8:
        roots = np.sort(rng.uniform(-6.0, 6.0, degree).round(2))
        if np.min(np.diff(roots)) < 0.75:
            continue
        lead = float(rng.choice([1.0, -2.0, 0.5, 3.0]))
        coeffs = (lead * np.poly(roots)).astype(np.float32).astype(np.float64)
        found = np.roots(coeffs)
        real = np.sort(found[np.abs(found.imag) < 1e-9].real)
        padded = list(coeffs) + [0.0] * (5 - len(coeffs))
        cells = ", ".join("%.9g" % c for c in padded)
        expect = ", ".join("%.9g" % r for r in real)
        print("   {%d, {%s}, %d, {%s}}," % (degree, cells, len(real), expect))
        made += 1
