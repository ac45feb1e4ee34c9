# Generates a 2 MB model and runs skein-undobench on it once: it must end on
# the values it read and print every figure it promises.
include(${CMAKE_CURRENT_LIST_DIR}/smallrun.cmake)
run_small_bench(skein-undobench out ${UNDOBENCH} ${WORK}/model.obj --repeat 1)
expect_small_rows(skein-undobench "${out}" "Flip \\(nothing kept\\)" "Flip as a step" "Undo" "Redo" "memory of the step")
file(REMOVE_RECURSE ${WORK})
