// A FIFO that nobody is meant to read: should a reader open it after all,
// it is let go with an empty file, so that the test fails instead of hanging.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

class FifoRelease {
 public:
  // Until destroyed, opens the FIFO at path for writing now and then without
  // waiting; that succeeds only while a reader has it open, and closing it
  // again gives that reader the end of the file.
  explicit FifoRelease(std::string path)
      : path_(std::move(path)), thread_([this] {
          while (!stop_) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
              released_ = true;
              ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        }) {}
  ~FifoRelease() {
    stop_ = true;
    thread_.join();
  }
  FifoRelease(const FifoRelease&) = delete;
  FifoRelease& operator=(const FifoRelease&) = delete;

  // Whether a reader had it open.
  bool Released() const { return released_; }

 private:
  std::string path_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> released_{false};
  std::thread thread_;
};
