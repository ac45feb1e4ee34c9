// Work spread over the cores with plain std::thread. The threads are kept
// from one call to the next; a call returns only once every part is done,
// so no part outlives the data it uses.
#pragma once

#include <cstddef>
#include <functional>

// The number of threads parallel work may use: one per core, unless limited.
unsigned WorkerThreads();
// Limits WorkerThreads to n; 0 gives every core again. For benchmarks and
// tests that compare thread counts.
void LimitWorkerThreads(unsigned n);

// Calls task(part) exactly once for every part in [0, parts), on up to
// `threads` threads (the calling thread is one of them), and returns when
// all are done. Parts are handed out in increasing order as threads come
// free. When a task throws, no further parts start and the first exception
// is rethrown here after every thread has stopped. A thread the system
// cannot start leaves its share to the others.
void ForEachPart(size_t parts, unsigned threads, const std::function<void(size_t)>& task);
