BUILD_DIR ?= build
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test build deps configure clean bench

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j$$(nproc)

run: build
	$(BUILD_DIR)/ledgerbay

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$$(nproc)

# Every benchmark in an optimised build of its own; the generated stores are kept in
# $(BENCH_BUILD_DIR)/bench-stores (the five-year one takes a minute or two the first time).
BENCH_BUILD_DIR ?= build-release
BENCH_FLAGS ?=

bench: deps
	cmake -S . -B $(BENCH_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DLEDGERBAY_BUILD_TESTS=OFF -DLEDGERBAY_ASSERTIONS=OFF
	cmake --build $(BENCH_BUILD_DIR) -j$$(nproc) --target ledger_bench dashboard_bench upgrade_bench master_data_bench print_bench ledger_screens_bench party_statement_bench insights_bench cloud_backfill_bench sync_bench ledgerbay-seed
	$(BENCH_BUILD_DIR)/bench/ledger_bench $(BENCH_FLAGS)
	$(BENCH_BUILD_DIR)/bench/dashboard_bench $(BENCH_FLAGS)
	$(BENCH_BUILD_DIR)/bench/upgrade_bench $(BENCH_FLAGS)
	$(BENCH_BUILD_DIR)/bench/master_data_bench $(BENCH_FLAGS)
	$(BENCH_BUILD_DIR)/bench/print_bench $(BENCH_FLAGS)
	$(BENCH_BUILD_DIR)/bench/ledger_screens_bench $(BENCH_FLAGS)
	$(BENCH_BUILD_DIR)/bench/party_statement_bench $(BENCH_FLAGS)
	$(BENCH_BUILD_DIR)/bench/insights_bench $(BENCH_FLAGS)
	$(BENCH_BUILD_DIR)/bench/cloud_backfill_bench $(BENCH_FLAGS)
	$(BENCH_BUILD_DIR)/bench/sync_bench $(BENCH_FLAGS)

clean:
	rm -rf $(BUILD_DIR)
