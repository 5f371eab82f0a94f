#!/usr/bin/env bash
# Runs the benchmarks of a build folder: scripts/run-bench.sh <builddir> [Google Benchmark options]
# First the in-process ones (dovra_bench, when Google Benchmark was found), then the
# whole-process figures of dovrapos traduzir (dovra_process_bench), then dovrapos servir under
# load (dovra_bench_servico).
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "uso: $0 <pasta de build> [opcoes do benchmark]" >&2
  exit 2
fi
build_dir=$1
shift

if [ -x "$build_dir/bench/dovra_bench" ]; then
  echo "== dovra_bench"
  "$build_dir/bench/dovra_bench" "$@"
else
  echo "dovra_bench não foi gerado (Google Benchmark instalado?)" >&2
fi

if [ ! -x "$build_dir/bench/dovra_process_bench" ]; then
  echo "nenhum dovra_process_bench em $build_dir/bench" >&2
  exit 1
fi
echo "== dovra_process_bench"
"$build_dir/bench/dovra_process_bench" --dovrapos "$build_dir/cli/dovrapos" \
  --piso "$build_dir/bench/dovra_floor"

if [ -x "$build_dir/bench/dovra_bench_servico" ]; then
  echo "== dovra_bench_servico"
  "$build_dir/bench/dovra_bench_servico"
fi
