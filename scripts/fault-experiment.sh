#!/usr/bin/env bash
# The fault experiment: puts each deliberate fault of faults/*.toml into a private copy of
# the tree, builds it, runs the tests that can see it, puts it back, and prints whether a
# test caught it, then a summary by area (faults/run_faults.py; its --help lists the
# options). Not part of scripts/test.sh: a whole run takes a while.
# Usage: scripts/fault-experiment.sh [--jobs N] [--build-jobs N] [--all-tests] [SELECTOR...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
exec python3 faults/run_faults.py "$@"
