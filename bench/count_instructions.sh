#!/usr/bin/env bash
# Instructions per operation under callgrind: a count that, unlike time, does not depend on what else the
# machine is doing (it leaves out the kernel's share: file writes, locks). Uses the stores ledger_bench uses.
#   bench/count_instructions.sh build-release/bench/ledger_bench
set -euo pipefail

bench=${1:?usage: $0 path/to/ledger_bench}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# name, function whose calls are counted, number of calls the run makes
# (ledger sales: 200 warm-up + 1 clearing + 2000 measured; bare: 1 check + 2000 measured;
#  stock reads: 2000 warm-up + 200000 measured)
runs=(
  "sale/2m/no-flush|DatabaseHelper::saveSaleTransaction(SaleModel const&, std::vector<SaleItemModel, std::allocator<SaleItemModel> > const&)|2201"
  "sale/5y/no-flush|DatabaseHelper::saveSaleTransaction(SaleModel const&, std::vector<SaleItemModel, std::allocator<SaleItemModel> > const&)|2201"
  "bare-sale/2m/no-flush|BareSale::sell(std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&)|2001"
  "bare-sale/5y/no-flush|BareSale::sell(std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&)|2001"
  "stock/2m|DatabaseHelper::getAvailableStockQuantity(long)|202000"
  "stock/5y|DatabaseHelper::getAvailableStockQuantity(long)|202000"
)

for run in "${runs[@]}"; do
  IFS='|' read -r name function calls <<<"$run"
  file="$out/$(echo "$name" | tr '/' '_')"
  valgrind --tool=callgrind --callgrind-out-file="$file.out" --toggle-collect="$function" \
    "$bench" --benchmark_repetitions=1 --benchmark_filter="^$name/" >"$file.log" 2>&1
  total=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$file.log")
  printf '%-24s %10d instructions per call\n' "$name" $((total / calls))
done
