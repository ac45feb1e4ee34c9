# Generates a 2 MB model and runs skein-peerbench on it once, and its start-up
# comparison, checking that every row it promises is printed.
include(${CMAKE_CURRENT_LIST_DIR}/smallrun.cmake)
run_small_bench(skein-peerbench out ${PEERBENCH} ${WORK}/model.obj --cli ${CLI} --runs 1)
set(rows "skeinwright-cli FILE --info +1.00" "floor \\(read \\+ count lines\\) +[0-9.]+ .* 1.00 ")
foreach(peer ${PEERS})
  list(APPEND rows "${peer} \\(Debian\\) +[0-9.]+")
endforeach()
# And on one core: the same rows.
run_small_bench("skein-peerbench --cores 1" oneCore ${PEERBENCH} ${WORK}/model.obj --cli ${CLI} --runs 1 --cores 1)
expect_small_rows("skein-peerbench --cores 1" "${oneCore}" "1 core, " ${rows})
# Two cores and every core against one, where this test may use two at least.
run_small_bench("skein-peerbench --scaling" scaling ${PEERBENCH} ${WORK}/model.obj --cli ${CLI} --runs 2 --scaling)
if(NOT scaling MATCHES "may use one core only")
  expect_small_rows("skein-peerbench --scaling" "${scaling}" "median of 2 rounds" "one core +1.00 " "two cores +[0-9.]+ "
                    "fastest run: one core [0-9.]+ s, two cores [0-9.]+ s \\(x 1 core [0-9.]+\\)")
endif()
run_small_bench("skein-peerbench --start" start ${PEERBENCH} --start --cli ${CLI} --runs 2)
string(APPEND out "${start}")
list(APPEND rows "skeinwright-cli --version +[0-9.]+" "plain C program +1.00")
expect_small_rows(skein-peerbench "${out}" ${rows})
file(REMOVE_RECURSE ${WORK})
