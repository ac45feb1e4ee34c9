# Generates a 2 MB model and runs skein-docbench on it once, checking that
# every figure it promises is printed.
include(${CMAKE_CURRENT_LIST_DIR}/smallrun.cmake)
run_small_bench(skein-docbench out ${DOCBENCH} ${WORK}/model.obj --repeat 1)
expect_small_rows(skein-docbench "${out}" "floor \\(read\\+memchr\\)" "Load" "Load with progress" "SaveToFile, progress"
                  "Store\\+Save" "Flip \\(whole map\\)" "GetBounds \\(whole map\\)" "VmHWM [0-9.]+ MB" " 0 load problems")
file(GLOB left ${WORK}/*.tmp)
if(left)
  message(FATAL_ERROR "skein-docbench left ${left} behind")
endif()
file(REMOVE_RECURSE ${WORK})
