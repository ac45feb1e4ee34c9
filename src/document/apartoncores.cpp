/*
 * Saves the caller's core mask, splits it between the two threads, and restores it at the end if
 * the caller was pinned.
 */
#include "document/apartoncores.h"

#include <pthread.h>

ApartOnCores::ApartOnCores(std::thread& other) {
  CPU_ZERO(&allowed_);
  if (!other.joinable() || ::sched_getaffinity(0, sizeof allowed_, &allowed_) != 0 || CPU_COUNT(&allowed_) < 2) return;
  const int here = ::sched_getcpu();
  if (here < 0 || here >= CPU_SETSIZE || !CPU_ISSET(here, &allowed_)) return;
  cpu_set_t rest = allowed_;
  CPU_CLR(here, &rest);
  // With cores 0 to 2 allowed and the caller on 1, other gets 0 and 2; a refusal here leaves both
  // threads unchanged.
  if (::pthread_setaffinity_np(other.native_handle(), sizeof rest, &rest) != 0) return;
  cpu_set_t mine;
  CPU_ZERO(&mine);
  CPU_SET(here, &mine);
  // Where the caller cannot be held, `other` still keeps off its core.
  apart_ = ::sched_setaffinity(0, sizeof mine, &mine) == 0;
}

ApartOnCores::~ApartOnCores() {
  if (apart_) ::sched_setaffinity(0, sizeof allowed_, &allowed_);
}
